#include "render/link_list.h"

#include "walk/catalog.h"

namespace linkloom {

LinkList::LinkList() { Clear(); }

// A viewed catalog's entry i is entry i of the list: a shortcut as a link
// titled with its title and targeting its address, a folder as a section
// titled " " and targeting its name.
std::size_t LinkList::iURLCount() const {
  return catalog_ != nullptr ? catalog_->size() - 1 : entries_.size() - 1;
}

std::string_view LinkList::strURLList(std::size_t index) const {
  if (catalog_ == nullptr) return entries_.at(index).target;
  const Catalog::Entry& entry = (*catalog_)[index];
  return entry.kind == EntryKind::kLink ? entry.address : entry.title;
}

std::string_view LinkList::strNameList(std::size_t index) const {
  if (catalog_ == nullptr) return entries_.at(index).title;
  const Catalog::Entry& entry = (*catalog_)[index];
  return entry.kind == EntryKind::kLink ? entry.title : std::string_view(" ");
}

EntryKind LinkList::Kind(std::size_t index) const {
  return catalog_ != nullptr ? (*catalog_)[index].kind : entries_.at(index).kind;
}

std::size_t LinkList::Append(EntryKind kind, std::string_view title, std::string_view target) {
  entries_.push_back(Entry{target, title, kind});
  return iURLCount();
}

void LinkList::View(const Catalog& catalog) {
  Clear();
  catalog_ = &catalog;
}

void LinkList::Clear() {
  entries_.assign(1, Entry{});
  catalog_ = nullptr;
}

void ListLinks(const Catalog& catalog, LinkList* links) { links->View(catalog); }

}  // namespace linkloom
