#pragma once

// Centring the window on its screen by its outer size, frame included. A
// window manager adds the frame only once the window is shown, so the first
// centring goes by the size without it and is put right when it is known.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace linkloom {

// The outer top-left corner that centres a window of `outer` size on
// `screen`: left = (screen width - outer width) / 2, top likewise.
QPoint CentredCorner(const QRect& screen, const QSize& outer);

// Centres a window, then once more when its outer size changes (its frame
// has come), unless it has been moved away from where it was put.
class WindowCentring {
 public:
  // Where to put the outer corner of a window of `outer` size now.
  QPoint Centre(const QRect& screen, const QSize& outer);

  // Given the window's geometry as it is now, inside and with its frame:
  // where to put its outer corner, the first time the outer size differs
  // from the one it was centred by, if the window or its frame still starts
  // where it was put. Nothing otherwise, and nothing after that first time.
  std::optional<QPoint> FrameKnown(const QRect& screen, const QRect& inner, const QRect& outer);

 private:
  bool watching_ = false;
  QSize outer_;
  QPoint corner_;
};

}  // namespace linkloom
