#pragma once

// The POSIX file system's folder held open for a walk, shared by its listing
// and its line reading.

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_descriptor_posix.h"
#include "platform/file_system.h"

namespace linkloom {

class PosixWalkFolder : public WalkFolder {
 public:
  PosixWalkFolder(int fd, FolderId id, bool pseudo, FileTime modified)
      : fd_(fd), id_(id), pseudo_(pseudo), modified_(modified) {}

  FolderId id() const override { return id_; }
  bool pseudo() const override { return pseudo_; }
  FileTime modified() const override { return modified_; }
  int fd() const { return fd_.get(); }

  // Makes its reading start from the first entry, also when it was read before.
  Status Rewind() {
    if (read_ && ::lseek(fd_.get(), 0, SEEK_SET) != 0) return Status::FromErrno(errno);
    read_ = true;
    return Status();
  }

 private:
  FileDescriptor fd_;
  FolderId id_;
  bool pseudo_;
  FileTime modified_;
  bool read_ = false;
};

// The identity of the file or folder `info` tells of.
inline FolderId FolderIdOf(const struct stat& info) {
  return FolderId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The modification time `info` holds.
inline FileTime ModifiedTime(const struct stat& info) {
  return FileTime{static_cast<std::int64_t>(info.st_mtim.tv_sec),
                  static_cast<std::int32_t>(info.st_mtim.tv_nsec)};
}

}  // namespace linkloom
