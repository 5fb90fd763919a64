#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_system.h"

namespace linkloom {
namespace {

enum class EntryKind { kOther, kFile, kFolder };

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports whether the system kept every byte.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

EntryKind KindOf(int folder_fd, const dirent& entry) {
  if (entry.d_type == DT_REG) return EntryKind::kFile;
  if (entry.d_type == DT_DIR) return EntryKind::kFolder;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return EntryKind::kOther;
  struct stat info;  // a link counts as what it points at; a dangling one as nothing
  if (::fstatat(folder_fd, entry.d_name, &info, 0) != 0) return EntryKind::kOther;
  if (S_ISREG(info.st_mode)) return EntryKind::kFile;
  if (S_ISDIR(info.st_mode)) return EntryKind::kFolder;
  return EntryKind::kOther;
}

bool EndsWithUrl(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'u' && (ext[2] | 0x20) == 'r' && (ext[3] | 0x20) == 'l';
}

// Lists the visible entries of `folder` of the wanted kind that `accept`
// takes, sorted in listing order.
template <typename Accept>
Status ListEntries(const std::string& folder, EntryKind wanted, Accept accept,
                   std::vector<std::string>* names) {
  names->clear();
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return Status::FromErrno(errno);
  Status status;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) status = Status::FromErrno(errno);
      break;
    }
    const std::string_view name = entry->d_name;
    if (name.front() == '.' || !accept(name)) continue;
    if (KindOf(::dirfd(dir), *entry) == wanted) names->emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names->begin(), names->end(),
            [](const std::string& a, const std::string& b) { return NameLess(a, b); });
  return status;
}

mode_t FileMask() {
  static const mode_t mask = [] {
    const mode_t current = ::umask(0);
    ::umask(current);
    return current;
  }();
  return mask;
}

}  // namespace

Status PosixFileSystem::ListShortcutFiles(const std::string& folder,
                                          std::vector<std::string>* names) {
  return ListEntries(folder, EntryKind::kFile, EndsWithUrl, names);
}

Status PosixFileSystem::ListSubfolders(const std::string& folder,
                                       std::vector<std::string>* names) {
  return ListEntries(folder, EntryKind::kFolder, [](std::string_view) { return true; }, names);
}

Status PosixFileSystem::EnterableFolder(const std::string& path, FolderId* id) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return Status::FromErrno(errno);
  if (!S_ISDIR(info.st_mode)) return Status::FromErrno(ENOTDIR);
  if (::access(path.c_str(), X_OK) != 0) return Status::FromErrno(errno);
  *id = FolderId{info.st_dev, info.st_ino};
  return Status();
}

namespace {

// Splits what a file descriptor delivers into lines, holding no more than the
// longest line (rounded up to the buffer's growth step) at a time.
class LineSplitter {
 public:
  LineSplitter(int fd, std::string& buffer) : fd_(fd), buffer_(buffer) {
    constexpr std::size_t kChunk = 64 * 1024;
    if (buffer_.size() < kChunk) buffer_.resize(kChunk);
  }

  // The next line, or false at the end of the file or at a read error.
  bool Next(std::string_view* line) {
    for (;;) {
      const char* data = buffer_.data();
      std::size_t i = scan_;
      while (i < end_ && data[i] != '\r' && data[i] != '\n') ++i;
      if (i < end_) {
        const bool crlf_undecided = data[i] == '\r' && i + 1 == end_ && !eof_;
        if (!crlf_undecided) {
          *line = std::string_view(data + begin_, i - begin_);
          const bool crlf = data[i] == '\r' && i + 1 < end_ && data[i + 1] == '\n';
          begin_ = scan_ = i + (crlf ? 2 : 1);
          return true;
        }
      }
      scan_ = i;
      if (eof_) {
        if (begin_ == end_) return false;
        *line = std::string_view(data + begin_, end_ - begin_);
        begin_ = scan_ = end_;
        return true;
      }
      Fill();
    }
  }

  const Status& status() const { return status_; }

 private:
  // Reads more bytes after those not yet passed on; makes room first.
  void Fill() {
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      scan_ -= begin_;
      begin_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    for (;;) {
      const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
      if (n > 0) {
        end_ += static_cast<std::size_t>(n);
        return;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        status_ = Status::FromErrno(errno);
        end_ = begin_;  // a line cut short by the error is not passed on
      }
      eof_ = true;
      return;
    }
  }

  int fd_;
  std::string& buffer_;
  std::size_t begin_ = 0, scan_ = 0, end_ = 0;
  bool eof_ = false;
  Status status_;
};

}  // namespace

Status PosixFileSystem::ReadLines(const std::string& path,
                                  const std::function<void(std::string_view line)>& on_line) {
  // Non-blocking, so that a FIFO put in a file's place cannot stall the scan.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return Status::FromErrno(errno);
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return Status::FromErrno(errno);
  if (!S_ISREG(info.st_mode)) return Status::Error("Not a regular file");

  LineSplitter lines(file.get(), read_buffer_);
  std::string_view line;
  while (lines.Next(&line)) on_line(line);
  const Status status = lines.status();
  constexpr std::size_t kKeptCapacity = 1024 * 1024;
  if (read_buffer_.size() > kKeptCapacity) std::string().swap(read_buffer_);
  return status;
}

namespace {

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
  std::string temp = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) +
                     "/.linkloom-XXXXXX";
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
