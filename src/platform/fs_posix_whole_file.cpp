#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/file_descriptor_posix.h"
#include "platform/file_system.h"
#include "platform/posix_walk_folder.h"

namespace linkloom {
namespace {

Status TooLarge(std::size_t most_bytes) {
  return Status::Error("File too large to read whole (more than " + std::to_string(most_bytes) +
                       " bytes)");
}

// Reads `fd` to its end into *bytes, refusing more than `most_bytes` bytes;
// `expected` is the size the file had when opened.
Status ReadAll(int fd, std::size_t expected, std::size_t most_bytes, std::string* bytes) {
  // One byte more than expected lets the read that finds the end, or a file
  // that grew meanwhile, show itself.
  bytes->resize(expected + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == bytes->size()) {
      if (have > most_bytes) return TooLarge(most_bytes);
      bytes->resize(std::min(have * 2, most_bytes + 1));
    }
    const ssize_t n = ::read(fd, bytes->data() + have, bytes->size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::FromErrno(errno);
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  bytes->resize(have);
  return Status();
}

}  // namespace

Status PosixFileSystem::ReadFileIn(const WalkFolder& folder, const std::string& path,
                                   std::size_t most_bytes, std::string* bytes, FileTime* modified) {
  bytes->clear();
  // Non-blocking, so that a FIFO put in a file's place cannot stall the scan.
  const FileDescriptor file(::openat(static_cast<const PosixWalkFolder&>(folder).fd(),
                                     LastComponent(path).data(),
                                     O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return Status::FromErrno(errno);
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return Status::FromErrno(errno);
  if (!S_ISREG(info.st_mode)) return Status::Error("Not a regular file");
  if (modified != nullptr) *modified = ModifiedTime(info);
  if (static_cast<std::uintmax_t>(info.st_size) > most_bytes) return TooLarge(most_bytes);
  const Status status =
      ReadAll(file.get(), static_cast<std::size_t>(info.st_size), most_bytes, bytes);
  if (!status.ok()) bytes->clear();
  return status;
}

}  // namespace linkloom
