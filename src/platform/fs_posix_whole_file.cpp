#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/file_descriptor_posix.h"
#include "platform/file_system.h"
#include "platform/posix_walk_folder.h"
#include "platform/whole_file.h"

namespace linkloom {
namespace {

// Reads `fd` to its end into *bytes, refusing more than `most_bytes` bytes;
// `expected` is the size the file had when opened.
Status ReadAll(int fd, std::size_t expected, std::size_t most_bytes, std::string* bytes) {
  return ReadToEnd(
      expected, most_bytes,
      [fd](char* into, std::size_t size, std::size_t* read) {
        ssize_t n;
        do {
          n = ::read(fd, into, size);
        } while (n < 0 && errno == EINTR);
        if (n < 0) return Status::FromErrno(errno);
        *read = static_cast<std::size_t>(n);
        return Status();
      },
      bytes);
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
  if (static_cast<std::uintmax_t>(info.st_size) > most_bytes)
    return FileTooLargeToReadWhole(most_bytes);
  const Status status =
      ReadAll(file.get(), static_cast<std::size_t>(info.st_size), most_bytes, bytes);
  if (!status.ok()) bytes->clear();
  return status;
}

}  // namespace linkloom
