/*
 * Reads a regular file line by line and hands the lines to the caller's handler. A file is reached
 * either by its path, through AtPath, or by its name in a folder that is already open; both ways
 * meet in ReadLinesAt. That opens and checks the file, then lets ReadLinesFrom draw its bytes
 * through DescriptorBytes.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/at_path_posix.h"
#include "platform/file_descriptor_posix.h"
#include "platform/file_system.h"
#include "platform/posix_walk_folder.h"
#include "platform/text_lines.h"

namespace linkloom {

namespace {

// An open file's bytes, read by read(2).
class DescriptorBytes : public FileBytesSource {
 public:
  // Borrows `fd`: it must stay open while this object reads, and is not closed here.
  explicit DescriptorBytes(int fd) : fd_(fd) {}

  // Returns the bytes read, 0 at the end, or a negative number with `*error` set. A read
  // interrupted by a signal is tried again.
  std::ptrdiff_t ReadSome(char* to, std::size_t capacity, Status* error) override {
    for (;;) {
      const ssize_t n = ::read(fd_, to, capacity);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) *error = Status::FromErrno(errno);
      return n;
    }
  }

 private:
  int fd_;
};

}  // namespace

Status PosixFileSystem::ReadLines(const std::string& path, const LineHandler& on_line) {
  const AtPath at(path);
  if (at.error() != 0) return Status::FromErrno(at.error());
  return ReadLinesAt(at.folder(), at.rest(), on_line, nullptr);
}

Status PosixFileSystem::ReadLinesIn(const WalkFolder& folder, const std::string& path,
                                    const LineHandler& on_line, FileTime* modified) {
  // The name ends `path`, so it ends where the path's text does.
  return ReadLinesAt(static_cast<const PosixWalkFolder&>(folder).fd(), LastComponent(path).data(),
                     on_line, modified);
}

Status PosixFileSystem::ReadLinesAt(int folder_fd, const char* name, const LineHandler& on_line,
                                    FileTime* modified) {
  // Non-blocking, so that a FIFO put in a file's place cannot stall the scan.
  FileDescriptor file(::openat(folder_fd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return Status::FromErrno(errno);
  struct stat info;
  // Asks the open descriptor, not the name, so the file checked is the one read even if the name
  // is replaced meanwhile.
  if (::fstat(file.get(), &info) != 0) return Status::FromErrno(errno);
  if (!S_ISREG(info.st_mode)) return Status::Error("Not a regular file");
  if (modified != nullptr) *modified = ModifiedTime(info);

  DescriptorBytes bytes(file.get());
  return ReadLinesFrom(bytes, static_cast<std::size_t>(info.st_size), on_line);
}
}  // namespace linkloom
