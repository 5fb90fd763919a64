#include "ui/window_placement.h"

namespace linkloom {

QPoint CentredCorner(const QRect& screen, const QSize& outer) {
  return {screen.x() + (screen.width() - outer.width()) / 2,
          screen.y() + (screen.height() - outer.height()) / 2};
}

QPoint WindowCentring::Centre(const QRect& screen, const QSize& outer) {
  watching_ = true;
  outer_ = outer;
  corner_ = CentredCorner(screen, outer);
  return corner_;
}

std::optional<QPoint> WindowCentring::FrameKnown(const QRect& screen, const QRect& inner,
                                                 const QRect& outer) {
  if (!watching_ || outer.size() == outer_) return std::nullopt;
  watching_ = false;
  // Placed without a frame, the window starts at the corner asked for; a
  // window manager that keeps the frame's corner there moves the inside.
  if (inner.topLeft() != corner_ && outer.topLeft() != corner_) return std::nullopt;
  return CentredCorner(screen, outer.size());
}

}  // namespace linkloom
