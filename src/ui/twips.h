#pragma once

// The window is laid out in twips, 15 to a pixel at 96 dots per inch. Qt
// works in device-independent pixels and scales them on dense screens.

#include <QRect>

#include "form/frm_url_layout.h"

namespace linkloom {

inline constexpr int kTwipsPerPixel = 15;

// Twips to pixels, to the nearest pixel.
constexpr int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// A control's place and size from its left, top, width and height in twips.
inline QRect Twips(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

inline QRect Twips(const TwipsRect& box) { return Twips(box.left, box.top, box.width, box.height); }

}  // namespace linkloom
