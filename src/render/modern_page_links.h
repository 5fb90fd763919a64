#pragma once

// The modern page's body: the links, the sections around them and the
// contents. Used by the page writer (modern_page.cpp) alone.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/link_marks.h"
#include "render/modern_page_out.h"
#include "render/page_lines.h"
#include "walk/catalog.h"

namespace linkloom::modern_page {

// What the page shows of its links beyond their addresses and titles: each
// link's host (the text under its title, and the letter of its tile) and
// its icon, as classes whose rules the page's style holds once each, so
// that ten thousand links on a few hundred hosts add a few hundred rules.
// A host whose links all have one icon gives it to them by its own class;
// only the links of a host whose links differ carry an icon's class.
class LinkLooks {
 public:
  LinkLooks(const Catalog& catalog, const LinkMarks* marks);
  // The rules of every host and icon a link of the page has: a host's text
  // (--h) and tile letter (--l); an icon's image (--i), with no letter, for
  // the hosts that have it and its own class.
  std::string Rules() const;
  bool has_icons() const { return !icons_.empty(); }
  // The value of the class attribute of the link at catalog index `entry`:
  // its host's class, its icon's unless its host gives it, "d" when dead and
  // "m" when moved.
  std::string Classes(std::size_t entry) const;

 private:
  static constexpr std::size_t kNoIcon = static_cast<std::size_t>(-1);
  static constexpr std::size_t kIconsDiffer = static_cast<std::size_t>(-2);
  static constexpr std::size_t kNoLinkYet = static_cast<std::size_t>(-3);

  // The number of the icon of the link at `entry`, or kNoIcon.
  std::size_t IconOf(std::size_t entry) const;

  const LinkMarks* marks_;
  std::vector<std::string> hosts_;                        // shown, by number
  std::unordered_map<std::string, std::size_t> numbers_;  // host -> number
  std::vector<std::size_t> host_of_;                      // by catalog index
  std::vector<std::size_t> host_icon_;  // by host: its links' one icon, kNoIcon or kIconsDiffer
  std::vector<std::size_t> icons_;      // icon numbers used
  std::vector<bool> icon_class_used_;   // by icon number: some link carries its class
};

// What the body is written from.
struct Body {
  const PageOptions& options;
  const Catalog& catalog;
  const std::vector<std::string>& anchors;  // of each section, in page order
  const LinkLooks& looks;
  const LinkMarks* marks;
  std::string_view main_class;  // the columns' class; empty for none
};

// The nested list of sections, each line a link to its section, in a
// "Contents" section that the script opens on a wide screen.
void WriteIndex(const Body& body, PageOut& out);

// The catalog in page order: each folder a foldable section holding its
// links (in lists of at most kLinksPerList) and its subfolders.
void WriteEntries(const Body& body, PageOut& out);

}  // namespace linkloom::modern_page
