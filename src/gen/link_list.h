#pragma once

// The link list: parallel 1-based lists of targets and titles, filled by the
// scanner and read by the page writer. An entry whose target begins with a
// link prefix is a link entry; every other entry is a section entry.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace linkloom {

// Whether `target` begins, in exact case, with "http:", "https", "ftp:" or
// "gopher:".
bool IsLinkTarget(std::string_view target);

class LinkList {
 public:
  LinkList();

  // The number of entries; index 0 is never used.
  std::size_t iURLCount() const { return strURLList_.size() - 1; }
  const std::string& strURLList(std::size_t index) const { return strURLList_.at(index); }
  const std::string& strNameList(std::size_t index) const { return strNameList_.at(index); }
  bool IsLinkEntry(std::size_t index) const { return IsLinkTarget(strURLList(index)); }

  // Appends an entry with an empty target and title and returns its index.
  std::size_t Append();
  void SetTarget(std::size_t index, std::string target) { strURLList_.at(index) = std::move(target); }
  void SetTitle(std::size_t index, std::string title) { strNameList_.at(index) = std::move(title); }
  void Clear();

 private:
  std::vector<std::string> strURLList_;
  std::vector<std::string> strNameList_;
};

}  // namespace linkloom
