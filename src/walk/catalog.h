#pragma once

// The catalog: what one walk of a shortcut folder found, as a tree of
// folders and shortcuts in page order. The scanner fills it; the page and
// every other output are written from it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "read/shortcut_kinds.h"
#include "walk/text_blocks.h"

namespace linkloom {

// What an entry is: a shortcut (a link) or a folder (a section).
enum class EntryKind : std::uint8_t { kLink, kSection };

class Catalog {
 public:
  // Entry 0 is the scanned folder itself. The entries after it come in page
  // order: a folder's shortcuts, then each subfolder followed by what lies
  // below it. Texts are views into the catalog, valid until Clear.
  // The members are ordered so that the small ones share what would be
  // padding: a large tree holds many entries.
  struct Entry {
    std::string_view name;                 // the file or folder name, as its bytes stand
    std::string_view title;                // a shortcut's title, a folder's name, as text
    std::string_view address;              // a shortcut's address, as text; empty for a folder
    std::string_view icon_file;            // a shortcut's IconFile value, as text
    FileTime modified;                     // unknown when it could not be read
    std::uint32_t parent = 0;              // the index of the folder holding it
    std::uint32_t depth = 0;               // 0 for the scanned folder, 1 for its entries
    EntryKind kind = EntryKind::kSection;  // kLink: a shortcut; kSection: a folder
    ShortcutKind shortcut_kind = ShortcutKind::kInternetShortcut;  // the file it was read from
    bool entered = false;  // a folder whose contents were walked
  };

  // Starts the catalog afresh with the scanned folder at `path`, not yet
  // marked as entered.
  void Start(std::string_view path);
  // Appends a folder found in the folder `parent` and returns its index.
  std::size_t AddFolder(std::size_t parent, std::string_view name, std::string_view title);
  // Appends a shortcut of the folder `parent`, read from a file of `kind`,
  // and returns its index.
  std::size_t AddShortcut(std::size_t parent, std::string_view name, std::string_view title,
                          std::string_view address, std::string_view icon_file, FileTime modified,
                          ShortcutKind kind = ShortcutKind::kInternetShortcut);
  // Records that the folder `index` was walked, last modified at `modified`.
  void MarkEntered(std::size_t index, FileTime modified);
  void Clear();

  // Orders each run of shortcuts that follow one another in the catalog
  // (a folder's own, which come before its subfolders) by `before`,
  // stably: shortcuts it holds equal keep their order. Nothing leaves its
  // run, so the folders and every parent index stay as they are.
  void SortLinks(const std::function<bool(const Entry&, const Entry&)>& before);

  // The number of entries, the scanned folder included (0 before Start).
  std::size_t size() const { return entries_.size(); }
  const Entry& operator[](std::size_t index) const { return entries_.at(index); }
  // An entry's whole path: the scanned folder's path and the names down to it.
  std::string PathOf(std::size_t index) const;

 private:
  Entry& Add(EntryKind kind, std::size_t parent, std::string_view name, std::string_view title);
  std::string_view StoreWithin(std::string_view stored, std::string_view text);

  // Only the scanned folder's path is kept: a deep tree's paths would take
  // room in the square of its depth.
  std::string root_path_;
  std::deque<Entry> entries_;  // grows without moving what it holds
  TextBlocks texts_;
};

}  // namespace linkloom
