#pragma once

// A site's icon as the pages and exports embed it: checked to be an image
// by its first bytes, small enough, and, for SVG, free of anything that
// would run or reach out when it is shown; then written as a data: address,
// so that a page shows it without a request to anyone.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace linkloom {

// The largest icon that is embedded; a larger one is not used.
inline constexpr std::size_t kMostIconBytes = 64 * 1024;

enum class IconImageType { kIco, kPng, kGif, kJpeg, kWebp, kSvg };

// What the bytes are by their first bytes (ICO, PNG, GIF, JPEG, WebP), or
// by their text for SVG: an <svg> element, after at most an XML declaration,
// comments and white space; nothing for anything else.
std::optional<IconImageType> ImageTypeOf(std::string_view bytes);

// The media type of `type`: "image/png", "image/svg+xml", ...
std::string_view MediaTypeOf(IconImageType type);

// Whether an SVG document holds nothing that runs or reaches outside itself:
// no script element or event attribute, no javascript: address, no foreign
// object, no entity declaration or style-sheet import, and no reference
// (href, xlink:href, src, url()) to anything but a fragment of the
// document itself or a data: image. It errs on the side of refusing.
bool IsSelfContainedSvg(std::string_view svg);

// `bytes` as a data: address ("data:image/png;base64,..."), when they are an
// image of at most kMostIconBytes bytes (a self-contained one, for SVG);
// nothing otherwise.
std::optional<std::string> IconDataAddress(std::string_view bytes);

}  // namespace linkloom
