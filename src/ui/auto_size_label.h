#pragma once

// A label that takes the size of its caption whenever its font changes, as
// an auto-size label does. A left-aligned label keeps its left edge, a
// right-aligned one its right edge, so that it stays beside its field.

#include <QLabel>

namespace linkloom {

class AutoSizeLabel : public QLabel {
  Q_OBJECT

 public:
  // `box` is the label's place before it fits its caption.
  AutoSizeLabel(const QString& caption, const QRect& box, Qt::Alignment alignment, QWidget* parent);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void FitToCaption();

  QRect box_;
};

}  // namespace linkloom
