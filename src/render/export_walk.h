#pragma once

// The catalog as a tree of bookmarks, for the writers of every export
// format: each folder and each shortcut that has an address, in catalog
// order, and the end of each folder after everything below it. Shortcuts
// without an address are left out: a bookmark must lead somewhere.

#include <cstddef>

#include "walk/catalog.h"

namespace linkloom {

class BookmarkVisitor {
 public:
  virtual ~BookmarkVisitor() = default;
  virtual void StartFolder(const Catalog::Entry& folder) = 0;
  virtual void EndFolder(const Catalog::Entry& folder) = 0;
  // `index` is the link's catalog index.
  virtual void Link(std::size_t index, const Catalog::Entry& link) = 0;
};

// Visits the entries below the scanned folder. Keeps no stack per level, so
// any depth of nesting is walked in constant stack space.
void WalkBookmarks(const Catalog& catalog, BookmarkVisitor& visitor);

struct BookmarkCounts {
  std::size_t links = 0;    // shortcuts with an address
  std::size_t folders = 0;  // folders below the scanned one
};
BookmarkCounts CountBookmarks(const Catalog& catalog);

}  // namespace linkloom
