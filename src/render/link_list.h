#pragma once

// The link list: parallel 1-based lists of targets and titles, made from the
// catalog and read by the page writer. Each entry is of the kind it was made
// as, whatever its text: a link (from a shortcut file; its target is the
// address, which may be empty) or a section (from a folder; its target is
// the folder's name).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "walk/catalog.h"

namespace linkloom {

class LinkList {
 public:
  LinkList();

  // The number of entries; index 0 is never used.
  std::size_t iURLCount() const;
  // An entry's texts.
  std::string_view strURLList(std::size_t index) const;
  std::string_view strNameList(std::size_t index) const;
  EntryKind Kind(std::size_t index) const;
  bool IsLinkEntry(std::size_t index) const { return Kind(index) == EntryKind::kLink; }

  // Appends an entry and returns its index. The texts are not copied: whoever
  // fills the list keeps them, unchanged, until it is cleared or gone.
  std::size_t Append(EntryKind kind, std::string_view title, std::string_view target);
  // Makes the list the one of `catalog`'s entries after the scanned folder
  // (see ListLinks), read from the catalog as it is asked for: a large
  // tree's list takes no memory of its own.
  void View(const Catalog& catalog);
  void Clear();

 private:
  struct Entry {
    std::string_view target;
    std::string_view title;
    EntryKind kind = EntryKind::kLink;
  };
  std::deque<Entry> entries_;
  const Catalog* catalog_ = nullptr;  // the catalog viewed, if any
};

// The link list of the page: one entry per catalog entry after the scanned
// folder, in the same order. A shortcut is a link titled with its title and
// targeting its address; a folder is a section targeting its name. The list
// reads them from the catalog: it must not outlive the catalog's next Start
// or Clear.
void ListLinks(const Catalog& catalog, LinkList* links);

}  // namespace linkloom
