#include "gen/link_list.h"

#include <array>

namespace linkloom {

bool IsLinkTarget(std::string_view target) {
  constexpr std::array<std::string_view, 4> kPrefixes = {"http:", "https", "ftp:", "gopher:"};
  for (const std::string_view prefix : kPrefixes) {
    if (target.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

LinkList::LinkList() { Clear(); }

std::size_t LinkList::Append() {
  strURLList_.emplace_back();
  strNameList_.emplace_back();
  return iURLCount();
}

void LinkList::Clear() {
  strURLList_.assign(1, std::string());
  strNameList_.assign(1, std::string());
}

}  // namespace linkloom
