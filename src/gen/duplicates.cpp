#include "gen/duplicates.h"

#include <map>

namespace linkloom {

// Groups by the address exactly as written, until the grouping by the
// normalised address replaces it.
std::vector<DuplicateGroup> FindDuplicates(const Catalog& catalog) {
  std::vector<DuplicateGroup> groups;
  std::map<std::string_view, std::size_t> group_of;
  for (std::size_t index = 1; index < catalog.size(); ++index) {
    const Catalog::Entry& entry = catalog[index];
    if (entry.kind != EntryKind::kLink || entry.address.empty()) continue;
    const auto [found, added] = group_of.emplace(entry.address, groups.size());
    if (added) groups.push_back(DuplicateGroup{std::string(entry.address), {}});
    groups[found->second].entries.push_back(index);
  }
  std::erase_if(groups, [](const DuplicateGroup& group) { return group.entries.size() < 2; });
  return groups;
}

}  // namespace linkloom
