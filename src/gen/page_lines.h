#pragma once

// The lines of the link page, from its options and the link list. Text from
// outside the window (titles, addresses, folder names) is escaped; what the
// user typed (title, picture, colours) is written as typed.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "gen/link_list.h"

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

// `text` with <, > and " replaced by their character references.
std::string EscapeMarkup(std::string_view text);

// Names the sections' anchors, one section at a time in page order, so that
// every page style gives a section the same anchor: its escaped name, or,
// when that is already an anchor ("top" is one), the name followed by "-2",
// "-3", ..., the first number not yet used as an anchor. The anchor is
// written into an attribute as it is.
class SectionAnchors {
 public:
  std::string Next(std::string_view name);

 private:
  std::unordered_set<std::string> used_ = {"top"};
  // Per name, the number to try first: every number below it is used.
  std::unordered_map<std::string, std::size_t> next_number_;
};

// Whether any byte the page will hold is 0x80 or above, so that the page
// must start with a byte-order mark to be read as UTF-8.
bool PageNeedsByteOrderMark(const PageOptions& options, const LinkList& links,
                            std::string_view created);

// Writes the page's lines, each ending in CR LF, through `write`; `created`
// is the time stamp's text. Writes no byte-order mark. Entries are written as
// their kind says. Each section's anchor is unique in the page: its escaped
// name, or when that is taken ("top" is), the name followed by "-2", "-3",
// ... (the first number free); the index links to that anchor.
void WritePageLines(const PageOptions& options, const LinkList& links, std::string_view created,
                    const std::function<void(std::string_view bytes)>& write);

}  // namespace linkloom
