#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "platform/file_descriptor_posix.h"
#include "platform/file_system.h"
#include "platform/folder_watch.h"

namespace linkloom {
namespace {

// What a folder's watch is told of: its entries added, removed, renamed,
// written or changed, and the folder itself going.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF |
                                     IN_MOVE_SELF | IN_ONLYDIR;

class InotifyFolderWatch : public FolderWatch {
 public:
  InotifyFolderWatch(int fd, std::vector<std::string> endings)
      : fd_(fd), endings_(std::move(endings)) {}

  Status Watch(const std::set<std::string>& folders, std::size_t* added) override {
    if (added != nullptr) *added = 0;
    for (auto it = watches_.begin(); it != watches_.end();) {
      if (folders.contains(it->first)) {
        ++it;
        continue;
      }
      const int wd = it->second;
      Watched& watched = watched_[wd];
      watched.paths.erase(it->first);
      it = watches_.erase(it);
      // A folder renamed keeps its watch under its new name: only a watch
      // that no folder holds any longer goes.
      if (watched.paths.empty()) {
        watched_.erase(wd);
        (void)::inotify_rm_watch(fd_.get(), wd);
      }
    }
    for (const std::string& folder : folders) {
      if (watches_.contains(folder)) continue;
      const int wd = ::inotify_add_watch(fd_.get(), folder.c_str(), kWatchMask);
      if (wd < 0) {
        // A folder gone since it was found is not a failure of the watch:
        // its parent's watch tells of it.
        if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) continue;
        return Status::FromErrno(errno);
      }
      watches_[folder] = wd;
      Watched& watched = watched_[wd];
      if (watched.paths.empty()) (void)IdentityOf(folder, &watched.id);
      watched.paths.insert(folder);
      if (added != nullptr) ++*added;
    }
    return Status();
  }

  void KnowSubfolders(std::set<std::string> paths) override { subfolders_ = std::move(paths); }

  void Ignore(std::vector<FileInFolder> files) override { ignored_ = std::move(files); }

  WatchWait Wait(std::chrono::milliseconds timeout, const std::vector<WakeHandle>& wake,
                 std::size_t* woken) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<pollfd> fds = {{fd_.get(), POLLIN, 0}};
    for (const WakeHandle handle : wake) fds.push_back({static_cast<int>(handle), POLLIN, 0});
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      const int ready =
          ::poll(fds.data(), fds.size(), static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return WatchWait::kFailed;
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
        if (woken != nullptr) *woken = i - 1;
        return WatchWait::kWake;
      }
      if (ready == 0) return WatchWait::kTimeout;
      if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) return WatchWait::kFailed;
      switch (ReadEvents()) {
        case Read::kRelevant:
          return WatchWait::kChange;
        case Read::kFailed:
          return WatchWait::kFailed;
        case Read::kNothing:
          break;
      }
    }
  }

 private:
  enum class Read { kNothing, kRelevant, kFailed };

  // A watch of the system: the folder it watches and the paths it is
  // watched at (one folder reached by several links has one watch).
  struct Watched {
    FolderId id;
    std::set<std::string> paths;
  };

  // Reads the events waiting and tells whether any of them is relevant.
  Read ReadEvents() {
    alignas(inotify_event) char buffer[64 * 1024];
    const ssize_t size = ::read(fd_.get(), buffer, sizeof buffer);
    if (size < 0) return errno == EAGAIN || errno == EINTR ? Read::kNothing : Read::kFailed;
    bool relevant = false;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= size;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof(inotify_event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      relevant =
          Relevant(event, event.len > 0 ? std::string_view(name) : std::string_view()) || relevant;
    }
    return relevant ? Read::kRelevant : Read::kNothing;
  }

  bool Relevant(const inotify_event& event, std::string_view name) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) return true;
    if ((event.mask & IN_IGNORED) != 0) {
      Forget(event.wd);  // the folder is gone, and its watch with it
      return false;
    }
    if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) return true;
    if (name.empty() || name.front() == '.') return false;
    const auto watched = watched_.find(event.wd);
    if (watched == watched_.end()) return false;
    if ((event.mask & IN_ISDIR) != 0) return (event.mask & (IN_CLOSE_WRITE | IN_MODIFY)) == 0;
    if (IsIgnored(watched->second, name)) return false;
    return EndsInAny(name, endings_) || IsLinkToFolder(event.mask, watched->second, name);
  }

  bool IsIgnored(const Watched& watched, std::string_view name) const {
    return std::any_of(ignored_.begin(), ignored_.end(), [&](const FileInFolder& file) {
      return std::any_of(watched.paths.begin(), watched.paths.end(),
                         [&](const std::string& path) { return file.Is(watched.id, path, name); });
    });
  }

  // Whether the entry `name` that came, or went, is a link to a folder, or
  // was a subfolder the last walk found. One that came is known from then on.
  bool IsLinkToFolder(std::uint32_t mask, const Watched& watched, std::string_view name) {
    for (const std::string& folder : watched.paths) {
      const std::string path = JoinPath(folder, name);
      if ((mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
        struct stat info;
        if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
        subfolders_.insert(path);
        return true;
      }
      if ((mask & (IN_DELETE | IN_MOVED_FROM)) != 0 && subfolders_.contains(path)) return true;
    }
    return false;
  }

  void Forget(int wd) {
    const auto watched = watched_.find(wd);
    if (watched == watched_.end()) return;
    for (const std::string& path : watched->second.paths) watches_.erase(path);
    watched_.erase(watched);
  }

  FileDescriptor fd_;
  std::vector<std::string> endings_;
  std::map<std::string, int> watches_;  // folder path -> watch descriptor
  std::map<int, Watched> watched_;      // watch descriptor -> what it watches
  std::set<std::string> subfolders_;
  std::vector<FileInFolder> ignored_;
};

}  // namespace

Status OpenSystemFolderWatch(const std::vector<std::string>& endings,
                             std::unique_ptr<FolderWatch>* watch) {
  watch->reset();
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno);
  *watch = std::make_unique<InotifyFolderWatch>(fd, endings);
  return Status();
}

bool IsWatchLimit(const Status& status) {
  return !status.ok() && (status.reason() == Status::FromErrno(ENOSPC).reason() ||
                          status.reason() == Status::FromErrno(EMFILE).reason());
}

}  // namespace linkloom
