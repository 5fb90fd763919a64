#pragma once

#include <string>

namespace linkloom {

// The user's home folder: $HOME when it is an absolute path, else the one
// the password database gives, else "/".
std::string HomeFolder();

// The folder both folder settings start at: ~/Favorites when it is a folder,
// otherwise the home folder.
std::string DefaultFolder();

}  // namespace linkloom
