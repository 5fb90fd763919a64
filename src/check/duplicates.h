#pragma once

// Duplicate shortcuts: the same page saved more than once, found by comparing
// addresses after the changes that never alter which page a browser opens.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "walk/catalog.h"

namespace linkloom {

// An address normalised for finding duplicates: scheme and host in lower case, default
// port dropped, empty path as "/", fragment dropped, utm_*, fbclid and gclid query
// parameters dropped (others kept in their order). An address that does not parse as
// scheme://host... (mailto:, a bare name) is compared as written, trimmed, with only its
// scheme in lower case. A user name and password are kept.
std::string NormalizedAddress(std::string_view address);

// The normalised address shared by a group, its user information hidden
// (HideCredentials), and the group's shortcuts.
struct DuplicateGroup {
  std::string address;
  std::vector<std::size_t> entries;  // catalog indexes, in page order
};

// Groups of two or more shortcuts (catalog entries of kind kLink with a non-empty address)
// whose normalised addresses are equal, in the order of each group's first shortcut.
std::vector<DuplicateGroup> FindDuplicates(const Catalog& catalog);

}  // namespace linkloom
