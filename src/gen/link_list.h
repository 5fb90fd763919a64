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

namespace linkloom {

enum class EntryKind : std::uint8_t { kLink, kSection };

class LinkList {
 public:
  LinkList();

  // The number of entries; index 0 is never used.
  std::size_t iURLCount() const { return entries_.size() - 1; }
  // An entry's texts.
  std::string_view strURLList(std::size_t index) const { return entries_.at(index).target(); }
  std::string_view strNameList(std::size_t index) const { return entries_.at(index).title(); }
  EntryKind Kind(std::size_t index) const { return entries_.at(index).kind; }
  bool IsLinkEntry(std::size_t index) const { return Kind(index) == EntryKind::kLink; }

  // Appends an entry and returns its index. The texts are not copied: whoever
  // fills the list keeps them, unchanged, until it is cleared or gone.
  std::size_t Append(EntryKind kind, std::string_view title, std::string_view target);
  void Clear();

 private:
  // Views kept as pointers and lengths apart, so that the kind fits in
  // what would be padding: a large tree has many entries. A text is taken
  // to be shorter than 4 GiB.
  struct Entry {
    Entry() = default;
    Entry(std::string_view target_text, std::string_view title_text, EntryKind entry_kind)
        : target_data(target_text.data()),
          title_data(title_text.data()),
          target_size(static_cast<std::uint32_t>(target_text.size())),
          title_size(static_cast<std::uint32_t>(title_text.size())),
          kind(entry_kind) {}
    std::string_view target() const { return {target_data, target_size}; }
    std::string_view title() const { return {title_data, title_size}; }

    const char* target_data = nullptr;
    const char* title_data = nullptr;
    std::uint32_t target_size = 0, title_size = 0;
    EntryKind kind = EntryKind::kLink;
  };
  std::deque<Entry> entries_;
};

}  // namespace linkloom
