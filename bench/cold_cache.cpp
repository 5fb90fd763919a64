/*
 * Both functions open the same kernel file: CanDropCaches only opens and closes it, changing
 * nothing, while DropCaches syncs first, because the kernel discards only clean pages, and then
 * writes to it.
 */
#include "cold_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace linkloom::bench {
namespace {

constexpr const char* kDropCaches = "/proc/sys/vm/drop_caches";

// drop_caches opened for writing, or -1 with errno set.
int OpenDropCaches() { return ::open(kDropCaches, O_WRONLY | O_CLOEXEC); }

}  // namespace

bool CanDropCaches(std::string* reason) {
  if (::geteuid() != 0) {
    *reason = "not root";
    return false;
  }
  const int fd = OpenDropCaches();
  if (fd < 0) {
    *reason = std::string("cannot write ") + kDropCaches + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  return true;
}

bool DropCaches(std::string* error) {
  ::sync();
  const int fd = OpenDropCaches();
  const bool written = fd >= 0 && ::write(fd, "3\n", 2) == 2;
  // The message is built before the close below, which could overwrite errno.
  if (!written) *error = std::string("cannot drop the page cache: ") + std::strerror(errno);
  if (fd >= 0) ::close(fd);
  return written;
}

}  // namespace linkloom::bench
