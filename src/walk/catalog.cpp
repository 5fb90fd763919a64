/*
 * Keeps one walk's tree as a flat list in which each entry refers to its parent by index, and
 * rebuilds whole paths from it on demand. Start has to come first: it creates entry 0, from which
 * the depths and paths of the others are reckoned. Names and titles are views into the text store,
 * so Clear drops entries and texts together.
 */
#include "walk/catalog.h"

#include <algorithm>
#include <vector>

namespace linkloom {

// `text` as a view into `stored` when it occurs there, as a title does in
// its file name mostly; else a copy of its own.
std::string_view Catalog::StoreWithin(std::string_view stored, std::string_view text) {
  // The title "Alpha" is found at 0 in "Alpha.url" and so takes no room of its own.
  const std::size_t at = stored.find(text);
  return at == std::string_view::npos ? texts_.Store(text) : stored.substr(at, text.size());
}

void Catalog::Start(std::string_view path) {
  Clear();
  root_path_ = path;
  Entry& root = entries_.emplace_back();
  root.name = root.title = texts_.Store(LastComponent(path));
}

Catalog::Entry& Catalog::Add(EntryKind kind, std::size_t parent, std::string_view name,
                             std::string_view title) {
  Entry& entry = entries_.emplace_back();
  entry.kind = kind;
  entry.parent = static_cast<std::uint32_t>(parent);
  // The parent must already be in the catalog; an entry of a first-level folder gets 1 + 1 = 2.
  entry.depth = entries_.at(parent).depth + 1;
  entry.name = texts_.Store(name);
  entry.title = StoreWithin(entry.name, title);
  return entry;
}

std::size_t Catalog::AddFolder(std::size_t parent, std::string_view name, std::string_view title) {
  Add(EntryKind::kSection, parent, name, title);
  return entries_.size() - 1;
}

std::size_t Catalog::AddShortcut(std::size_t parent, std::string_view name, std::string_view title,
                                 std::string_view address, std::string_view icon_file,
                                 FileTime modified, ShortcutKind kind) {
  Entry& shortcut = Add(EntryKind::kLink, parent, name, title);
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

void Catalog::SortLinks(const std::function<bool(const Entry&, const Entry&)>& before) {
  auto is_link = [](const Entry& entry) { return entry.kind == EntryKind::kLink; };
  for (auto run = std::find_if(entries_.begin(), entries_.end(), is_link); run != entries_.end();
       run = std::find_if(run, entries_.end(), is_link)) {
    const auto end = std::find_if_not(run, entries_.end(), is_link);
    // Parent indexes refer to folders, which stay put, but an index AddShortcut returned may now
    // lead to another shortcut.
    std::stable_sort(run, end, before);
    run = end;
  }
}

void Catalog::Clear() {
  root_path_.clear();
  entries_.clear();
  texts_.Clear();
}

std::string Catalog::PathOf(std::size_t index) const {
  std::vector<std::string_view> names;
  // Climbs towards entry 0, so names are gathered deepest first and joined in reverse; index 0
  // gives the root path unchanged.
  for (; index != 0; index = entries_.at(index).parent) names.push_back(entries_.at(index).name);
  std::string path = root_path_;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    EndWithSeparator(path);
    path += *name;
  }
  return path;
}

}  // namespace linkloom
