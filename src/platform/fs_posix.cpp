#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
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

enum class EntryKind { kOther, kFile, kFolder };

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

// The visible entries of a folder and what each is, their names kept one
// after another in one string so that reading a folder allocates little.
class FolderEntries {
 public:
  void Clear() {
    names_.clear();
    entries_.clear();
  }
  void Add(std::string_view name, EntryKind kind) {
    entries_.push_back({names_.size(), name.size(), kind});
    names_.append(name);
  }
  // Calls on_entry(name, kind) for each entry, in reading order.
  template <typename OnEntry>
  void ForEach(OnEntry on_entry) const {
    for (const Entry& entry : entries_) {
      on_entry(std::string_view(names_).substr(entry.begin, entry.size), entry.kind);
    }
  }

 private:
  struct Entry {
    std::size_t begin, size;
    EntryKind kind;
  };
  std::string names_;
  std::vector<Entry> entries_;
};

// Reads the visible entries of the folder at `at`. `before` gets the
// folder's status from before its entries were read; `plain` tells whether
// it could be taken and no entry's kind was found by following a link.
Status ReadFolder(const AtPath& at, FolderEntries* entries, struct stat* before, bool* plain) {
  entries->Clear();
  const int fd = ::openat(at.folder(), at.rest(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    return Status::FromErrno(error);
  }
  *plain = ::fstat(fd, before) == 0;
  Status status;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) status = Status::FromErrno(errno);
      break;
    }
    if (entry->d_name[0] == '.') continue;
    *plain = *plain && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN;
    entries->Add(entry->d_name, KindOf(::dirfd(dir), *entry));
  }
  ::closedir(dir);
  return status;
}

// `folder` without a "/" at its end, as the listings' callers write it both ways.
std::string_view WithoutEndSlash(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return folder;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether no change to the folder can still come with the times it had
// before the reading at `read_at`: both are older by more than the coarsest
// step in which file systems keep them (two seconds) and the clock moves.
bool Settled(const struct stat& before, const timespec& read_at) {
  constexpr time_t kSettledSeconds = 3;
  return before.st_mtim.tv_sec + kSettledSeconds < read_at.tv_sec &&
         before.st_ctim.tv_sec + kSettledSeconds < read_at.tv_sec;
}

}  // namespace

// The last folder read and its entries. They answer a listing of the same
// folder while it shows no change since: the same identity and the same
// change and modification times, which were settled when it was read, so
// that any change since would show. A folder whose entries include links is
// always read again, as what a link points to may change unseen.
class FolderMemo {
 public:
  // The entries of `folder` as last read, or null when it must be read again.
  const FolderEntries* Find(const std::string& folder, const AtPath& at) const {
    struct stat now;
    if (folder_.empty() || WithoutEndSlash(folder) != folder_ ||
        ::fstatat(at.folder(), at.rest(), &now, 0) != 0) {
      return nullptr;
    }
    const bool same = now.st_dev == before_.st_dev && now.st_ino == before_.st_ino &&
                      SameTime(now.st_mtim, before_.st_mtim) &&
                      SameTime(now.st_ctim, before_.st_ctim);
    return same ? &entries_ : nullptr;
  }

  // Reads `folder` afresh; its entries are then in entries().
  Status Read(const std::string& folder, const AtPath& at) {
    folder_.clear();
    timespec read_at{};
    ::clock_gettime(CLOCK_REALTIME, &read_at);
    bool plain = false;
    const Status status = ReadFolder(at, &entries_, &before_, &plain);
    if (status.ok() && plain && Settled(before_, read_at)) folder_ = WithoutEndSlash(folder);
    return status;
  }

  const FolderEntries& entries() const { return entries_; }

 private:
  std::string folder_;  // empty when nothing may be reused
  struct stat before_ {};
  FolderEntries entries_;
};

namespace {

// Lists the visible entries of `folder` of the wanted kind that `accept`
// takes, sorted in listing order.
template <typename Accept>
Status ListEntries(const std::string& folder, EntryKind wanted, Accept accept, FolderMemo& memo,
                   std::vector<std::string>* names) {
  names->clear();
  const AtPath at(folder);
  if (at.error() != 0) return Status::FromErrno(at.error());
  Status status;
  const FolderEntries* entries = memo.Find(folder, at);
  if (entries == nullptr) {
    status = memo.Read(folder, at);
    entries = &memo.entries();
  }
  entries->ForEach([&](std::string_view name, EntryKind kind) {
    if (kind == wanted && accept(name)) names->emplace_back(name);
  });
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

PosixFileSystem::PosixFileSystem() : last_folder_(std::make_unique<FolderMemo>()) {}

PosixFileSystem::~PosixFileSystem() = default;

Status PosixFileSystem::ListShortcutFiles(const std::string& folder,
                                          std::vector<std::string>* names) {
  return ListEntries(folder, EntryKind::kFile, EndsWithUrl, *last_folder_, names);
}

Status PosixFileSystem::ListSubfolders(const std::string& folder,
                                       std::vector<std::string>* names) {
  return ListEntries(folder, EntryKind::kFolder, [](std::string_view) { return true; },
                     *last_folder_, names);
}

Status PosixFileSystem::EnterableFolder(const std::string& path, FolderId* id) {
  struct stat info;
  const AtPath at(path);
  if (at.error() != 0) return Status::FromErrno(at.error());
  if (::fstatat(at.folder(), at.rest(), &info, 0) != 0) return Status::FromErrno(errno);
  if (!S_ISDIR(info.st_mode)) return Status::FromErrno(ENOTDIR);
  if (::faccessat(at.folder(), at.rest(), X_OK, 0) != 0) return Status::FromErrno(errno);
  *id = FolderId{info.st_dev, info.st_ino};
  return Status();
}

namespace {

// The first CR or LF in [p, end), or end. Runs of other bytes, the usual
// case, are passed over eight bytes at a time.
const char* FindLineEnd(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t cr = word ^ (kOnes * '\r'), lf = word ^ (kOnes * '\n');
    // (x - kOnes) & ~x & kHighs marks the zero bytes of x: the lowest mark
    // is exact, those above it may not be.
    const std::uint64_t marks = ((cr - kOnes) & ~cr & kHighs) | ((lf - kOnes) & ~lf & kHighs);
    if (marks == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      return p + std::countr_zero(marks) / 8;
    }
    break;
  }
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

// Splits what a file descriptor delivers into lines, holding no more than the
// longest line (rounded up to the buffer's growth step, which stops at the
// file's size) at a time.
class LineSplitter {
 public:
  LineSplitter(int fd, std::string& buffer, std::size_t file_size)
      : fd_(fd), buffer_(buffer), file_size_(file_size) {
    constexpr std::size_t kChunk = 64 * 1024;
    if (buffer_.size() < kChunk) buffer_.resize(kChunk);
  }

  // The next line, or false at the end of the file or at a read error.
  bool Next(std::string_view* line) {
    for (;;) {
      const char* data = buffer_.data();
      const std::size_t i = FindLineEnd(data + scan_, data + end_) - data;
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
    if (end_ == buffer_.size()) {
      // Room for the whole file and the read that finds its end is enough.
      std::size_t grown = buffer_.size() * 2;
      if (buffer_.size() <= file_size_ && file_size_ < grown) grown = file_size_ + 1;
      buffer_.resize(grown);
    }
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
  std::size_t file_size_;  // when reading began
  std::size_t begin_ = 0, scan_ = 0, end_ = 0;
  bool eof_ = false;
  Status status_;
};

}  // namespace

Status PosixFileSystem::ReadLines(const std::string& path,
                                  const std::function<void(std::string_view line)>& on_line) {
  const AtPath at(path);
  if (at.error() != 0) return Status::FromErrno(at.error());
  // Non-blocking, so that a FIFO put in a file's place cannot stall the scan.
  FileDescriptor file(
      ::openat(at.folder(), at.rest(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return Status::FromErrno(errno);
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return Status::FromErrno(errno);
  if (!S_ISREG(info.st_mode)) return Status::Error("Not a regular file");

  LineSplitter lines(file.get(), read_buffer_, static_cast<std::size_t>(info.st_size));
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
