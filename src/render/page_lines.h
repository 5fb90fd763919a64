#pragma once

// The lines of the link page, from its options and the link list. Text from
// outside the window (titles, addresses, folder names) is escaped, and so are
// the picture and the colours, which stand in attribute values; the title the
// user typed is written as typed (HTML in it is the user's own choice).

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "render/link_list.h"

namespace linkloom {

// The page options as the writer uses them: a text option is present when
// its field was not empty, and then holds the field's trimmed text.
struct PageOptions {
  std::optional<std::string> title;
  std::optional<std::string> picture;
  std::optional<std::string> background_color;
  std::optional<std::string> text_color;
  std::optional<std::string> link_color;
  std::optional<std::string> visited_link_color;
  bool target = false;  // TARGET="_top" on every link
  bool index = false;   // index of sections at the top
  bool table = false;   // links in a two-column table
};

// The ids and anchor names the pages give their own elements: the classic
// page's top anchor, the modern page's filter box and its count. Every id a
// page writes for itself is one of kPageOwnIds, and no section's anchor is.
inline constexpr std::string_view kTopAnchor = "top";
inline constexpr std::string_view kFilterBoxId = "filter";
inline constexpr std::string_view kFilterCountId = "filter-count";
inline constexpr std::array<std::string_view, 3> kPageOwnIds = {kTopAnchor, kFilterBoxId,
                                                                kFilterCountId};

// Names the sections' anchors, one section at a time in page order, so that
// every page style gives a section the same anchor: its name as shown
// (ReadableText), escaped; or, when that is already an anchor or one of
// kPageOwnIds, or empty, the name followed by "-2", "-3", ..., the first
// number not yet used as an anchor. The anchor is written into an attribute
// as it is.
class SectionAnchors {
 public:
  SectionAnchors();
  std::string Next(std::string_view name);

 private:
  std::unordered_set<std::string> used_;
  // Per name, the number to try first: every number below it is used.
  std::unordered_map<std::string, std::size_t> next_number_;
};

// Whether any byte the page will hold is 0x80 or above, so that the page
// must start with a byte-order mark to be read as UTF-8.
bool PageNeedsByteOrderMark(const PageOptions& options, const LinkList& links,
                            std::string_view created);

// Writes the page's lines, each ending in CR LF, through `write`; `created`
// is the time stamp's text. Writes no byte-order mark. Entries are written as
// their kind says: titles and names as shown (ReadableText), addresses with
// their control and bidirectional formatting characters percent-encoded,
// both escaped. Each section's anchor is unique in the page (SectionAnchors);
// the index links to that anchor.
void WritePageLines(const PageOptions& options, const LinkList& links, std::string_view created,
                    const std::function<void(std::string_view bytes)>& write);

}  // namespace linkloom
