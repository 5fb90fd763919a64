#pragma once

// The modern page: one self-contained HTML5 file of the catalog, with a
// responsive grid of links, foldable sections, a filter box, light and dark
// schemes, and a Content-Security-Policy that allows only its own inline
// style and script (and the background picture, when one is set).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "render/link_marks.h"
#include "render/page_lines.h"
#include "walk/catalog.h"

namespace linkloom {

// The look of the page a run writes: the classic page or the modern one.
enum class PageStyle { kClassic, kModern };

// The style named `name` ("classic" or "modern", in any letter case), or
// nothing.
std::optional<PageStyle> PageStyleNamed(std::string_view name);
std::string_view PageStyleName(PageStyle style);

// The colour `text` as a CSS value when it is a plain colour token: "#" and
// 3, 4, 6 or 8 hex digits, 3 or 6 hex digits alone (given a "#"), or a
// name of letters; nothing for anything else.
std::optional<std::string> CssColour(std::string_view text);

// What a link shows under its title: the host of a scheme://host address
// (without any user name or password), else the scheme, else the text up
// to its first "/"; empty for an empty address.
std::string AddressHost(std::string_view address);

// How many columns of links the modern page lays out: as many as the
// screen's width allows, or a fixed number (one on a phone, whatever is
// chosen).
enum class PageColumns : std::uint8_t { kAuto, kOne, kTwo, kThree, kFour };

// The columns named `name` ("auto", "1", "2", "3" or "4"), or nothing.
std::optional<PageColumns> PageColumnsNamed(std::string_view name);
std::string_view PageColumnsName(PageColumns columns);

// What the modern page takes beyond the page's options; the defaults give
// the page as it is without them.
struct ModernPageExtras {
  PageColumns columns = PageColumns::kAuto;
  // The user's own style sheet, added after the page's own; empty for none.
  std::string css;
  // Each link's icon and what a saved check found of it; none when null.
  const LinkMarks* marks = nullptr;
};

// Writes the modern page of `catalog` (every entry after the scanned folder,
// in page order) through `write`: UTF-8 without a byte-order mark, lines
// ending in LF; `created` is the time stamp's text. Every text from outside
// and what the user typed is escaped for where it stands, titles and names
// as shown (ReadableText), addresses with their control and bidirectional
// formatting characters percent-encoded; a script address is never a link.
// Sections get the anchors the classic page gives them, none of which is an
// id of the page's own (kPageOwnIds).
void WriteModernPage(const PageOptions& options, const Catalog& catalog, std::string_view created,
                     const std::function<void(std::string_view bytes)>& write,
                     const ModernPageExtras& extras = {});

}  // namespace linkloom
