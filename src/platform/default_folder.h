#pragma once

#include <string>

namespace linkloom {

// The user's home folder: $HOME when it is an absolute path, else the one
// the password database gives, else "/".
std::string HomeFolder();

// The folder both folder settings start at: ~/Favorites when it is a folder,
// otherwise the home folder.
std::string DefaultFolder();

// Where the program keeps what it fetched and may fetch again:
// $XDG_CACHE_HOME/linkloom when XDG_CACHE_HOME is an absolute path, else
// ~/.cache/linkloom (on Windows, the user's local application data folder's
// linkloom). The folder may not exist yet.
std::string CacheFolder();

}  // namespace linkloom
