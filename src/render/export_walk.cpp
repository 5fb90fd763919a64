#include "render/export_walk.h"

namespace linkloom {

void WalkBookmarks(const Catalog& catalog, BookmarkVisitor& visitor) {
  // The catalog lists every folder before what lies below it, so the folders
  // started and not yet ended are always the parents of the innermost one.
  std::size_t open = 0;
  for (std::size_t i = 1; i < catalog.size(); ++i) {
    const Catalog::Entry& entry = catalog[i];
    for (; open != entry.parent && open != 0; open = catalog[open].parent) {
      visitor.EndFolder(catalog[open]);
    }
    if (entry.kind == EntryKind::kSection) {
      visitor.StartFolder(entry);
      open = i;
    } else if (!entry.address.empty()) {
      visitor.Link(i, entry);
    }
  }
  for (; open != 0; open = catalog[open].parent) visitor.EndFolder(catalog[open]);
}

BookmarkCounts CountBookmarks(const Catalog& catalog) {
  BookmarkCounts counts;
  for (std::size_t i = 1; i < catalog.size(); ++i) {
    const Catalog::Entry& entry = catalog[i];
    if (entry.kind == EntryKind::kSection) {
      ++counts.folders;
    } else if (!entry.address.empty()) {
      ++counts.links;
    }
  }
  return counts;
}

}  // namespace linkloom
