#pragma once

// The link list: parallel 1-based lists of targets and titles, filled by the
// scanner and read by the page writer. Each entry is of the kind it was made
// as, whatever its text: a link (from a shortcut file; its target is the
// address, which may be empty) or a section (from a folder; its target is
// the folder's name).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace linkloom {

enum class EntryKind : std::uint8_t { kLink, kSection };

// Copies of texts, packed into large blocks that never move: a view of a
// stored text stays valid until Clear. Far fewer allocations and pages than
// one string each.
class TextBlocks {
 public:
  std::string_view Store(std::string_view text);
  void Clear();

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused end of the newest block
  std::size_t free_size_ = 0;
};

class LinkList {
 public:
  LinkList();

  // The number of entries; index 0 is never used.
  std::size_t iURLCount() const { return entries_.size() - 1; }
  // An entry's texts, valid until the entry is set again or the list is cleared.
  std::string_view strURLList(std::size_t index) const { return entries_.at(index).target; }
  std::string_view strNameList(std::size_t index) const { return entries_.at(index).title; }
  EntryKind Kind(std::size_t index) const { return entries_.at(index).kind; }
  bool IsLinkEntry(std::size_t index) const { return Kind(index) == EntryKind::kLink; }

  // Appends an entry of `kind` with an empty target and title and returns
  // its index.
  std::size_t Append(EntryKind kind);
  void SetTarget(std::size_t index, std::string_view target) {
    entries_.at(index).target = texts_.Store(target);
  }
  void SetTitle(std::size_t index, std::string_view title) {
    entries_.at(index).title = texts_.Store(title);
  }
  void Clear();

 private:
  struct Entry {
    std::string_view target;
    std::string_view title;
    EntryKind kind = EntryKind::kLink;
  };
  std::deque<Entry> entries_;  // grows without moving what it holds
  TextBlocks texts_;
};

}  // namespace linkloom
