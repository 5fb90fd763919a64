#include "ui/clickable_image.h"

#include <QMouseEvent>

namespace linkloom {

ClickableImage::ClickableImage(QWidget* parent) : QLabel(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignCenter);
}

void ClickableImage::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A click ends over the picture; a press dragged off it is no click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit Click();
  }
}

}  // namespace linkloom
