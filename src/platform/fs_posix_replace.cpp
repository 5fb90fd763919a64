#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/file_descriptor.h"
#include "platform/file_system.h"

namespace linkloom {
namespace {

mode_t FileMask() {
  static const mode_t mask = [] {
    const mode_t current = ::umask(0);
    ::umask(current);
    return current;
  }();
  return mask;
}

class PosixReplacementFile : public ReplacementFile {
 public:
  PosixReplacementFile(std::string target, std::string temp, int fd)
      : target_(std::move(target)), temp_(std::move(temp)), file_(fd) {}

  ~PosixReplacementFile() override {
    if (!committed_) ::unlink(temp_.c_str());  // abandoned, or already gone after a failed commit
  }

  void Write(std::string_view bytes) override {
    if (pending_.size() + bytes.size() > kBufferSize) Flush();
    if (bytes.size() >= kBufferSize) {
      WriteAll(bytes);
    } else {
      pending_.append(bytes);
    }
  }

  Status Commit() override {
    Flush();
    if (status_.ok() && ::fdatasync(file_.get()) != 0) status_ = Status::FromErrno(errno);
    if (!file_.Close() && status_.ok()) status_ = Status::FromErrno(errno);
    if (status_.ok() && ::rename(temp_.c_str(), target_.c_str()) != 0) {
      status_ = Status::FromErrno(errno);
    }
    committed_ = status_.ok();
    if (!committed_) ::unlink(temp_.c_str());
    return status_;
  }

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  void Flush() {
    WriteAll(pending_);
    pending_.clear();
  }

  void WriteAll(std::string_view bytes) {
    while (status_.ok() && !bytes.empty()) {
      const ssize_t n = ::write(file_.get(), bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        status_ = Status::FromErrno(errno);
        return;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  std::string target_;
  std::string temp_;
  FileDescriptor file_;
  std::string pending_;
  Status status_;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<ReplacementFile> PosixFileSystem::BeginReplace(const std::string& path,
                                                               Status* status) {
  mode_t mode = 0666 & ~FileMask();
  struct stat old;
  if (::lstat(path.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) {
      *status = Status::FromErrno(EISDIR);
      return nullptr;
    }
    if (S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
  }
  const std::size_t slash = path.rfind('/');
  std::string temp =
      (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/.linkloom-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    *status = Status::FromErrno(errno);
    return nullptr;
  }
  if (::fchmod(fd, mode) != 0) {
    *status = Status::FromErrno(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return nullptr;
  }
  *status = Status();
  return std::make_unique<PosixReplacementFile>(path, std::move(temp), fd);
}

}  // namespace linkloom
