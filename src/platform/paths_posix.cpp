#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace linkloom {

std::string AbsolutePath(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  // Normalizing works on the text alone: "/a/b/../c" becomes "/a/c" even where b is a link.
  return (absolute.empty() ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

bool PathExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

Status MakePrivateFolders(const std::string& folder) {
  struct stat info;
  if (::stat(folder.c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode) ? Status() : Status::FromErrno(ENOTDIR);
  }
  if (errno != ENOENT) return Status::FromErrno(errno);
  const std::string parent = std::filesystem::path(folder).parent_path().string();
  if (parent != folder && !parent.empty()) {
    if (const Status made = MakePrivateFolders(parent); !made.ok()) return made;
  }
  if (::mkdir(folder.c_str(), 0700) != 0)
    return errno == EEXIST ? Status() : Status::FromErrno(errno);
  return ::chmod(folder.c_str(), 0700) == 0 ? Status() : Status::FromErrno(errno);
}

bool PathIsMissing(const std::string& path) {
  struct stat info;
  // Only ENOENT counts, so a path below a plain file (ENOTDIR) is not called missing.
  return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

Status CheckWritable(const std::string& path) {
  return ::access(path.c_str(), W_OK) == 0 ? Status() : Status::FromErrno(errno);
}

bool IsDeviceOrPipe(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
}

Status MakeTemporaryFolder(std::string_view prefix, std::string* folder) {
  folder->clear();
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return Status::Error(error.message());
  std::string path = (temporary / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp replaces the six X in place, so path holds the real name afterwards.
  if (::mkdtemp(path.data()) == nullptr) return Status::FromErrno(errno);
  *folder = std::move(path);
  return Status();
}

}  // namespace linkloom
