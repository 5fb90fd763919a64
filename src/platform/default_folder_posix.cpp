/*
 * Takes the home folder from the environment or the password database and derives the start and
 * cache folders from it, creating none of them.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/default_folder.h"
#include "platform/file_system.h"

namespace linkloom {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const passwd* user = ::getpwuid(::getuid());
  if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') return user->pw_dir;
  return "/";
}

std::string DefaultFolder() {
  const std::string home = HomeFolder();
  const std::string favorites = JoinPath(home, "Favorites");
  struct stat info;
  // stat follows symbolic links, so a link to a folder counts as one.
  if (::stat(favorites.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return favorites;
  return home;
}

std::string CacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // An empty value fails the '/' test, just as a relative one does.
  const std::string base =
      cache != nullptr && cache[0] == '/' ? cache : JoinPath(HomeFolder(), ".cache");
  return JoinPath(base, "linkloom");
}

}  // namespace linkloom
