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

#include "platform/at_path.h"
#include "platform/file_descriptor.h"
#include "platform/file_system.h"

namespace linkloom {
namespace {

enum class EntryKind { kOther, kFile, kFolder };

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
  return ext[0] == '.' && (ext[1] | 0x20) == 'u' && (ext[2] | 0x20) == 'r' &&
         (ext[3] | 0x20) == 'l';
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

}  // namespace

PosixFileSystem::PosixFileSystem() : last_folder_(std::make_unique<FolderMemo>()) {}

PosixFileSystem::~PosixFileSystem() = default;

Status PosixFileSystem::ListShortcutFiles(const std::string& folder,
                                          std::vector<std::string>* names) {
  return ListEntries(folder, EntryKind::kFile, EndsWithUrl, *last_folder_, names);
}

Status PosixFileSystem::ListSubfolders(const std::string& folder, std::vector<std::string>* names) {
  return ListEntries(
      folder, EntryKind::kFolder, [](std::string_view) { return true; }, *last_folder_, names);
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

}  // namespace linkloom
