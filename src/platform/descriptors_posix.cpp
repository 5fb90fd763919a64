#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/descriptors.h"

namespace linkloom {
namespace {

// The descriptors open below `limit`, read from /proc/self/fd (less the one
// that reads it); nothing when that folder cannot be read.
bool CountFromProc(std::size_t limit, std::size_t* open) {
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return false;
  const int own = ::dirfd(folder);
  *open = 0;
  while (const dirent* entry = ::readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == own) continue;
    if (fd >= 0 && static_cast<std::size_t>(fd) < limit) ++*open;
  }
  ::closedir(folder);
  return true;
}

// The same, asked of each number in turn: for a process that holds all the
// descriptors it may, or has no /proc.
std::size_t CountByAsking(std::size_t limit) {
  std::size_t open = 0;
  for (std::size_t fd = 0; fd < limit; ++fd) {
    if (::fcntl(static_cast<int>(fd), F_GETFD) != -1) ++open;
  }
  return open;
}

}  // namespace

std::optional<std::size_t> DescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > SIZE_MAX) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(limit.rlim_cur);
}

std::size_t DescriptorsLeft() {
  const std::optional<std::size_t> limit = DescriptorLimit();
  if (!limit) return SIZE_MAX;
  std::size_t open = 0;
  if (!CountFromProc(*limit, &open)) open = CountByAsking(*limit);
  return open < *limit ? *limit - open : 0;
}

int OpenSocket(int family, int type, int protocol, int* error) {
  const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
  *error = fd < 0 ? errno : 0;
  return fd;
}

}  // namespace linkloom
