#pragma once

// A real browser as the test client of a bookmark file: Debian's firefox-esr,
// headless and kept off the network, imports a Netscape bookmark file into a
// fresh profile, and the tree it stored is read back from the profile's
// places.sqlite.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/status.h"

namespace linkloom::testing {

// One entry of a bookmark tree as a browser stores it.
struct Bookmark {
  enum class Kind { kFolder, kLink, kSeparator };

  static Bookmark Folder(std::string title, std::vector<Bookmark> children = {}) {
    return {Kind::kFolder, std::move(title), "", 0, std::move(children)};
  }
  static Bookmark Link(std::string title, std::string url, std::int64_t added) {
    return {Kind::kLink, std::move(title), std::move(url), added, {}};
  }

  bool operator==(const Bookmark&) const = default;

  Kind kind = Kind::kLink;
  std::string title;
  std::string url;                 // links only
  std::int64_t added = 0;          // links only: when added, in seconds since 1970
  std::vector<Bookmark> children;  // folders only, in position order
};

// What a profile holds under its three bookmark roots, each in position order.
struct FirefoxBookmarks {
  bool operator==(const FirefoxBookmarks&) const = default;

  std::vector<Bookmark> menu;
  std::vector<Bookmark> toolbar;
  std::vector<Bookmark> unfiled;
};

// The firefox-esr program on PATH, or "" when it is not installed.
std::string FindFirefox();

// Runs `firefox` headless on a fresh profile made in `scratch` (an empty
// folder) whose preferences import `bookmark_file` at the first start and
// keep Firefox off the network; waits until the profile's bookmarks hold the
// import and read the same twice in a row, stops Firefox and its children,
// and fills `imported`. Fails when Firefox ends early or the import does not
// show within `time_limit`; the reason then ends with Firefox's output.
Status ImportIntoFirefox(const std::string& firefox, const std::string& bookmark_file,
                         const std::string& scratch, std::chrono::seconds time_limit,
                         FirefoxBookmarks* imported);

// `tree` as text, one entry a line, indented by depth: for failure messages.
std::string Describe(const std::vector<Bookmark>& tree);

}  // namespace linkloom::testing
