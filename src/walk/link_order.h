#pragma once

// The order of each folder's shortcuts on the modern page and in the
// exports (--sort): by name, as the walk lists them, or by the time each
// shortcut file was last modified.

#include <cstdint>
#include <optional>
#include <string_view>

#include "walk/catalog.h"

namespace linkloom {

enum class LinkOrder : std::uint8_t {
  kName,    // listing order (see NameLess): the catalog as the walk made it
  kNewest,  // the most recently modified first
  kOldest,  // the least recently modified first
};

// The order named `name` ("name", "newest" or "oldest", in any letter
// case), or nothing.
std::optional<LinkOrder> LinkOrderNamed(std::string_view name);
std::string_view LinkOrderName(LinkOrder order);

// Puts each folder's shortcuts in `catalog` into `order`. Shortcuts whose
// times are equal keep their order, and those whose time is unknown come
// last in theirs; the folders, and every entry's parent index, stay as they
// are. kName leaves the catalog as the walk made it.
void OrderLinks(LinkOrder order, Catalog* catalog);

}  // namespace linkloom
