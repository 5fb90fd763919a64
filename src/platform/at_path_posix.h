#pragma once

// Paths of any length for the *at() system calls.

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace linkloom {

// `path` as a folder and a rest for the *at() calls. A path shorter than the
// system's limit (PATH_MAX) is used as it is; a longer one, as a deep tree
// gives, has the folders leading to it opened a piece at a time, each piece
// ending at a "/" and shorter than the limit.
class AtPath {
 public:
  explicit AtPath(const std::string& path) : rest_(path.c_str()) {
    std::size_t start = 0;
    while (path.size() - start >= PATH_MAX) {
      const std::size_t slash = path.rfind('/', start + PATH_MAX - 2);
      if (slash == std::string::npos || slash < start) {
        error_ = ENAMETOOLONG;  // a name longer than any file system allows
        return;
      }
      const std::string piece = path.substr(start, slash + 1 - start);
      const int next = ::openat(folder(), piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (next < 0) {
        error_ = errno;
        return;
      }
      if (folder_ >= 0) ::close(folder_);
      folder_ = next;
      start = path.find_first_not_of('/', slash);
      rest_ = start == std::string::npos ? "." : path.c_str() + start;
      if (start == std::string::npos) break;
    }
  }
  AtPath(const AtPath&) = delete;
  AtPath& operator=(const AtPath&) = delete;
  ~AtPath() {
    if (folder_ >= 0) ::close(folder_);
  }

  // 0, or the errno value of the failure to open the leading folders.
  int error() const { return error_; }
  int folder() const { return folder_ >= 0 ? folder_ : AT_FDCWD; }
  const char* rest() const { return rest_; }

 private:
  int folder_ = -1;
  const char* rest_;
  int error_ = 0;
};

}  // namespace linkloom
