/*
 * Builds a folder tree as one array in which an entry refers to its parent by index, then turns it
 * into paths or a flat link list. Start comes first and creates the root at index 0; the index
 * AddFolder returns serves as parent for later additions. Clear drops entries and their stored
 * texts together.
 */
#include "gen/catalog.h"

#include <vector>

namespace linkloom {

void Catalog::Start(std::string_view path) {
  Clear();
  root_path_ = path;
  Entry& root = entries_.emplace_back();
  root.name = root.title = texts_.Store(LastComponent(path));
}

std::size_t Catalog::AddFolder(std::size_t parent, std::string_view name, std::string_view title) {
  Entry& folder = entries_.emplace_back();
  folder.kind = EntryKind::kSection;
  folder.parent = static_cast<std::uint32_t>(parent);
  folder.depth = entries_.at(parent).depth + 1;
  folder.name = texts_.Store(name);
  // An equal title reuses the text already stored for the name instead of storing it twice.
  folder.title = name == title ? folder.name : texts_.Store(title);
  return entries_.size() - 1;
}

std::size_t Catalog::AddShortcut(std::size_t parent, std::string_view name, std::string_view title,
                                 std::string_view address, std::string_view icon_file,
                                 FileTime modified, ShortcutKind kind) {
  Entry& shortcut = entries_.emplace_back();
  shortcut.kind = EntryKind::kLink;
  shortcut.parent = static_cast<std::uint32_t>(parent);
  shortcut.depth = entries_.at(parent).depth + 1;
  shortcut.name = texts_.Store(name);
  shortcut.title = texts_.Store(title);
  shortcut.address = texts_.Store(address);
  shortcut.icon_file = texts_.Store(icon_file);
  shortcut.modified = modified;
  shortcut.shortcut_kind = kind;
  return entries_.size() - 1;
}

void Catalog::MarkEntered(std::size_t index, FileTime modified) {
  Entry& folder = entries_.at(index);
  folder.entered = true;
  folder.modified = modified;
}

void Catalog::Clear() {
  root_path_.clear();
  entries_.clear();
  texts_.Clear();
}

std::string Catalog::PathOf(std::size_t index) const {
  std::vector<std::string_view> names;
  // Climbs to the root, collecting names from the innermost outward; the root's own name is left
  // out because root_path_ stands for it.
  for (; index != 0; index = entries_.at(index).parent) names.push_back(entries_.at(index).name);
  std::string path = root_path_;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    // A root of "/" already ends in a slash, so a folder "x" gives "/x", not "//x".
    if (path.empty() || path.back() != '/') path += '/';
    path += *name;
  }
  return path;
}

void ListLinks(const Catalog& catalog, LinkList* links) {
  links->Clear();
  // Starts at 1 to leave out the root.
  for (std::size_t i = 1; i < catalog.size(); ++i) {
    const Catalog::Entry& entry = catalog[i];
    const std::size_t index = links->Append(entry.kind);
    if (entry.kind == EntryKind::kLink) {
      links->SetTitle(index, entry.title);
      links->SetTarget(index, entry.address);
    } else {
      // A section has no address, so its title travels in the target and a single space fills the
      // title.
      links->SetTitle(index, " ");
      links->SetTarget(index, entry.title);
    }
  }
}

}  // namespace linkloom
