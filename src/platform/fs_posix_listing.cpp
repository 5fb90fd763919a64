#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "platform/at_path_posix.h"
#include "platform/file_descriptor_posix.h"
#include "platform/file_system.h"
#include "platform/posix_walk_folder.h"

namespace linkloom {
namespace {

enum class DirentKind { kOther, kFile, kFolder };

DirentKind KindOf(int folder_fd, const dirent64& entry) {
  if (entry.d_type == DT_REG) return DirentKind::kFile;
  if (entry.d_type == DT_DIR) return DirentKind::kFolder;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return DirentKind::kOther;
  struct stat info;  // a link counts as what it points at; a dangling one as nothing
  if (::fstatat(folder_fd, entry.d_name, &info, 0) != 0) return DirentKind::kOther;
  if (S_ISREG(info.st_mode)) return DirentKind::kFile;
  if (S_ISDIR(info.st_mode)) return DirentKind::kFolder;
  return DirentKind::kOther;
}

// Calls on_entry(name, kind) for each visible entry of the open folder
// `folder_fd`, in reading order, from where its reading stands. The entries
// are taken straight from the kernel in large batches, with no directory
// stream to set up for each folder.
template <typename OnEntry>
Status ReadEntries(int folder_fd, OnEntry on_entry) {
  alignas(dirent64) char buffer[32 * 1024];
  for (;;) {
    const ssize_t size = ::getdents64(folder_fd, buffer, sizeof buffer);
    if (size < 0 && errno == EINTR) continue;
    // A folder removed while open has no entries; Linux may say so with ENOENT.
    if (size == 0 || (size < 0 && errno == ENOENT)) return Status();
    if (size < 0) return Status::FromErrno(errno);
    for (ssize_t at = 0; at < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      if (entry->d_name[0] == '.') continue;
      on_entry(std::string_view(entry->d_name), KindOf(folder_fd, *entry));
    }
  }
}

void SortNames(std::vector<std::string>* names) {
  std::sort(names->begin(), names->end(),
            [](const std::string& a, const std::string& b) { return NameLess(a, b); });
}

// The magic numbers (statfs f_type) of file systems that show the kernel's
// state rather than stored files. tmpfs is storage; devtmpfs shares its
// number and is told apart by the mount table.
constexpr std::array<std::uint32_t, 21> kPseudoTypes = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x1cd1,      // devpts
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0xcafe4a11,  // bpf
    0x6165676c,  // pstore
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x958458f6,  // hugetlbfs
    0x0187,      // autofs
    0x42494e4d,  // binfmt_misc
    0xde5e81e4,  // efivarfs
    0x6e736673,  // nsfs
    0xf97cff8c,  // selinuxfs
    0x43415d53,  // smackfs
    0x67596969,  // rpc_pipefs
};
constexpr std::uint32_t kTmpfsType = 0x01021994;

// Whether a mount of `device` in this process's mount table is devtmpfs.
bool IsDevtmpfs(dev_t device) {
  std::ifstream table("/proc/self/mountinfo");
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::string line;
  while (std::getline(table, line)) {
    // "id parent major:minor root mount-point options [fields] - type source ..."
    std::size_t start = 0;
    for (int field = 0; field < 2 && start != std::string::npos; ++field) {
      start = line.find(' ', start);
      if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || line.compare(start, wanted.size() + 1, wanted + " ") != 0) {
      continue;
    }
    const std::size_t dash = line.find(" - ");
    if (dash != std::string::npos && line.compare(dash + 3, 9, "devtmpfs ") == 0) return true;
  }
  return false;
}

bool IsPseudoFileSystem(int fd, dev_t device) {
  struct statfs info;
  if (::fstatfs(fd, &info) != 0) return false;
  const auto type = static_cast<std::uint32_t>(info.f_type);
  if (type == kTmpfsType) return IsDevtmpfs(device);
  return std::find(kPseudoTypes.begin(), kPseudoTypes.end(), type) != kPseudoTypes.end();
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Takes the open folder `fd` as a walk folder. A folder on the device of
// `neighbour` (its parent or child, or null) shares its kind of file system,
// which saves asking.
Status MakeWalkFolder(int fd, const PosixWalkFolder* neighbour,
                      std::unique_ptr<WalkFolder>* folder) {
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const Status status = Status::FromErrno(errno);
    ::close(fd);
    return status;
  }
  const bool pseudo = neighbour != nullptr && neighbour->id().volume == FolderIdOf(info).volume
                          ? neighbour->pseudo()
                          : IsPseudoFileSystem(fd, info.st_dev);
  *folder = std::make_unique<PosixWalkFolder>(fd, FolderIdOf(info), pseudo, ModifiedTime(info));
  return Status();
}

}  // namespace

Status PosixFileSystem::OpenFolder(const std::string& path, const WalkFolder* parent,
                                   std::unique_ptr<WalkFolder>* folder_out) {
  folder_out->reset();
  const auto* posix_parent = static_cast<const PosixWalkFolder*>(parent);
  std::optional<AtPath> at;
  int folder = 0;
  const char* name = nullptr;
  if (posix_parent != nullptr) {
    folder = posix_parent->fd();
    name = path.c_str() + (path.size() - LastComponent(path).size());
  } else {
    at.emplace(path);
    if (at->error() != 0) return Status::FromErrno(at->error());
    folder = at->folder();
    name = at->rest();
  }
  const int fd = ::openat(folder, name, kFolderFlags);
  if (fd < 0) return Status::FromErrno(errno);
  // Listing needs read permission, entering needs search permission.
  if (::faccessat(folder, name, X_OK, 0) != 0) {
    const Status status = Status::FromErrno(errno);
    ::close(fd);
    return status;
  }
  return MakeWalkFolder(fd, posix_parent, folder_out);
}

Status PosixFileSystem::ListFolder(WalkFolder& folder, const std::string&,
                                   const std::vector<std::string>& endings,
                                   FolderListing* listing) {
  listing->shortcut_files.clear();
  listing->subfolders.clear();
  auto& posix_folder = static_cast<PosixWalkFolder&>(folder);
  if (Status rewound = posix_folder.Rewind(); !rewound.ok()) return rewound;
  const Status status = ReadEntries(posix_folder.fd(), [&](std::string_view name, DirentKind kind) {
    if (kind == DirentKind::kFolder) {
      listing->subfolders.emplace_back(name);
    } else if (kind == DirentKind::kFile && EndsInAny(name, endings)) {
      listing->shortcut_files.emplace_back(name);
    }
  });
  SortNames(&listing->shortcut_files);
  SortNames(&listing->subfolders);
  return status;
}

std::unique_ptr<WalkFolder> PosixFileSystem::OpenParentAgain(const WalkFolder& child, FolderId id) {
  const auto& posix_child = static_cast<const PosixWalkFolder&>(child);
  const int fd = ::openat(posix_child.fd(), "..", kFolderFlags);
  if (fd < 0) return nullptr;
  std::unique_ptr<WalkFolder> parent;
  if (!MakeWalkFolder(fd, &posix_child, &parent).ok() || parent->id() != id) return nullptr;
  return parent;
}

Status PosixFileSystem::ListSubfolders(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  const AtPath at(folder);
  if (at.error() != 0) return Status::FromErrno(at.error());
  const FileDescriptor fd(::openat(at.folder(), at.rest(), kFolderFlags));
  if (fd.get() < 0) return Status::FromErrno(errno);
  const Status status = ReadEntries(fd.get(), [&](std::string_view name, DirentKind kind) {
    if (kind == DirentKind::kFolder) names->emplace_back(name);
  });
  SortNames(names);
  return status;
}

Status PosixFileSystem::EnterableFolder(const std::string& path, FolderId* id) {
  struct stat info;
  const AtPath at(path);
  if (at.error() != 0) return Status::FromErrno(at.error());
  if (::fstatat(at.folder(), at.rest(), &info, 0) != 0) return Status::FromErrno(errno);
  if (!S_ISDIR(info.st_mode)) return Status::FromErrno(ENOTDIR);
  if (::faccessat(at.folder(), at.rest(), X_OK, 0) != 0) return Status::FromErrno(errno);
  *id = FolderIdOf(info);
  return Status();
}

Status IdentityOf(const std::string& path, FolderId* id) {
  struct stat info;
  const AtPath at(path);
  if (at.error() != 0) return Status::FromErrno(at.error());
  if (::fstatat(at.folder(), at.rest(), &info, 0) != 0) return Status::FromErrno(errno);
  *id = FolderIdOf(info);
  return Status();
}

}  // namespace linkloom
