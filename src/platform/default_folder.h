#pragma once

#include <string>

namespace linkloom {

// The folder both folder settings start at: ~/Favorites when it is a folder,
// otherwise the home folder.
std::string DefaultFolder();

}  // namespace linkloom
