/*
 * Fits a label to its size hint at construction and after each font change, working from the
 * stored box so that repeated fits do not drift.
 */
#include "ui/auto_size_label.h"

#include <QEvent>

namespace linkloom {

AutoSizeLabel::AutoSizeLabel(const QString& caption, const QRect& box, Qt::Alignment alignment,
                             QWidget* parent)
    : QLabel(caption, parent), box_(box) {
  setAlignment(alignment | Qt::AlignVCenter);
  FitToCaption();
}

void AutoSizeLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitToCaption();
}

void AutoSizeLabel::FitToCaption() {
  const QSize size = sizeHint();
  // QRect's right() is left + width - 1: a box at 10, 50 wide, puts a 30-wide caption at 59 + 1 -
  // 30 = 30.
  const int left = alignment() & Qt::AlignRight ? box_.right() + 1 - size.width() : box_.left();
  setGeometry(left, box_.top(), size.width(), size.height());
}

}  // namespace linkloom
