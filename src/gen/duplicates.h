#pragma once

// Shortcuts of a catalog that lead to the same page.

#include <cstddef>
#include <string>
#include <vector>

#include "gen/catalog.h"

namespace linkloom {

struct DuplicateGroup {
  std::string address;               // the address the group shares
  std::vector<std::size_t> entries;  // catalog indexes, two or more, in catalog order
};

// The groups of shortcuts that share an address, in the order of each
// group's first shortcut. Shortcuts without an address are in none.
std::vector<DuplicateGroup> FindDuplicates(const Catalog& catalog);

}  // namespace linkloom
