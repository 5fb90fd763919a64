/*
 * Gives tests a way to drop root's rights, measure peak memory, and build and remove very deep
 * folder trees. The tree functions hold a descriptor of the current folder and name only its
 * direct entries, so no path grows with the depth. Building throws on a failed system call other
 * than a write, while removal goes as far as it can and reports nothing.
 */
#include "testing/fault_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace linkloom::testing {
namespace {

constexpr uid_t kNobody = 65534;

void WriteAllTo(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // May write less than asked, so the loop goes on from `done`; a call interrupted by a signal
    // is repeated.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Removes every entry of the folder open as `fd` that is not a folder, and
// gives the name of a subfolder left, or "" when none is.
std::string RemoveFilesFindFolder(int fd) {
  // closedir closes the descriptor given to fdopendir, so a copy is handed over and `fd` stays
  // usable. The copy shares its read position with `fd`, so a second scan needs a newly opened
  // descriptor, which RemoveTree provides at every step.
  const int copy = ::dup(fd);
  DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
  if (dir == nullptr) {
    if (copy >= 0) ::close(copy);
    return "";
  }
  std::string folder;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    // Not following links means that a link to a folder is unlinked, and its target is never
    // entered.
    if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
      folder = name;
    } else {
      (void)::unlinkat(fd, name.c_str(), 0);
    }
  }
  ::closedir(dir);
  return folder;
}

}  // namespace

bool IsRoot() { return ::geteuid() == 0; }

bool BecomeNobodyIfRoot(const std::vector<gid_t>& groups) {
  if (!IsRoot()) return true;
  // The order matters: setgroups and setgid need the rights that setuid gives up. As root, setuid
  // also changes the saved user, so the process cannot go back.
  return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(kNobody) == 0 &&
         ::setuid(kNobody) == 0 && ::geteuid() == kNobody;
}

void GiveToNobody(const std::string& path) {
  if (IsRoot()) Check(::chown(path.c_str(), kNobody, kNobody) == 0, "chown " + path);
}

std::size_t PeakResidentBytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // A high-water mark: memory freed since still counts.
  return static_cast<std::size_t>(usage.ru_maxrss) * 1024;  // reported in KiB
}

void MakeFolderChain(const std::string& root, const std::vector<std::string>& names,
                     const std::string& file_name, const std::function<std::string(int)>& content) {
  int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(folder >= 0, "open " + root);
  // With names {"a", "b"}, content(0) goes to root/a and content(1) to root/a/b; `root` itself
  // gets no file. A folder that already exists makes mkdirat fail, and so throws.
  for (std::size_t level = 0; level < names.size(); ++level) {
    const char* name = names[level].c_str();
    Check(::mkdirat(folder, name, 0755) == 0, "mkdirat");
    const int next = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(folder);
    Check(next >= 0, "openat");
    folder = next;
    const int file =
        ::openat(folder, file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(file >= 0, "create " + file_name);
    WriteAllTo(file, content(static_cast<int>(level)));
    ::close(file);
  }
  ::close(folder);
}

void RemoveTree(const std::string& path) {
  // One folder open at a time, however deep: the names on the way down are
  // kept, and ".." leads back up. Stops at the first folder it cannot
  // enter or remove.
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // Not a folder, or a link to one, which O_NOFOLLOW refuses: the entry itself is removed.
  if (fd < 0) {
    (void)::unlink(path.c_str());
    return;
  }
  std::vector<std::string> down;
  for (;;) {
    // For path/a/b this finds "a", then "b", then nothing; it then steps up and removes "b", scans
    // "a" again, steps up and removes "a". The new scan after each step up also finds siblings.
    const std::string name = RemoveFilesFindFolder(fd);
    const int next = ::openat(fd, name.empty() ? ".." : name.c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // An empty name with nothing in `down` means that `path` itself is empty; the ".." just opened
    // lies outside the tree and must not be worked on.
    if (next < 0 || (name.empty() && down.empty())) {
      if (next >= 0) ::close(next);
      break;
    }
    ::close(fd);
    fd = next;
    if (!name.empty()) {
      // `fd` is now the parent, so the folder just emptied can be removed by its name, the last in
      // `down`.
      down.push_back(name);
    } else if (::unlinkat(fd, down.back().c_str(), AT_REMOVEDIR) == 0) {
      down.pop_back();
    } else {
      break;
    }
  }
  ::close(fd);
  (void)::rmdir(path.c_str());
}

}  // namespace linkloom::testing
