/*
 * Tells a caller when a set of folders changes, using one inotify descriptor for all of them.
 * Watch brings the table of paths and watch descriptors in line with the wanted set, and Wait
 * polls that descriptor beside an optional wake descriptor. When events arrive, ReadEvents takes a
 * batch and Relevant judges each one, also dropping table entries whose watch has ended.
 * Irrelevant batches send Wait back to polling until its deadline.
 */
#include "platform/folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "platform/file_descriptor.h"
#include "platform/file_system.h"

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
      // The entry is erased before Holds looks, so only other paths count. Two paths to one folder
      // share a descriptor, because inotify returns the existing one for the same inode.
      const int wd = it->second;
      it = watches_.erase(it);
      // A folder renamed keeps its watch under its new name: only a watch
      // that no folder holds any longer goes.
      if (!Holds(wd)) (void)::inotify_rm_watch(fd_.get(), wd);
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
      if (added != nullptr) ++*added;
    }
    return Status();
  }

  WatchWait Wait(std::chrono::milliseconds timeout, int wake_fd) override {
    // Fixed once, so that interrupted polls and irrelevant events do not stretch the timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd fds[2] = {{fd_.get(), POLLIN, 0}, {wake_fd, POLLIN, 0}};
      // Time already past is clamped to 0, since a negative timeout would make poll block without
      // end.
      const int ready = ::poll(fds, wake_fd >= 0 ? 2 : 1,
                               static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return WatchWait::kFailed;
      // Looked at before the events, so a wake wins when both are ready; the unread events stay
      // queued for the next call.
      if (wake_fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP)) != 0) return WatchWait::kWake;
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

  bool Holds(int wd) const {
    return std::any_of(watches_.begin(), watches_.end(),
                       [wd](const auto& watch) { return watch.second == wd; });
  }

  // Reads the events waiting and tells whether any of them is relevant.
  Read ReadEvents() {
    alignas(inotify_event) char buffer[64 * 1024];
    const ssize_t size = ::read(fd_.get(), buffer, sizeof buffer);
    // The descriptor is non-blocking, so an empty queue gives EAGAIN, which just means polling
    // again.
    if (size < 0) return errno == EAGAIN || errno == EINTR ? Read::kNothing : Read::kFailed;
    bool relevant = false;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= size;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof(inotify_event);
      // The length counts the name's NUL padding: with a 16-byte header and a len of 16, the next
      // event starts 32 bytes on.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      // Relevant stands left of the || so that it runs for every event, even once one was
      // relevant: it also removes ended watches.
      relevant =
          Relevant(event, event.len > 0 ? std::string_view(name) : std::string_view()) || relevant;
    }
    return relevant ? Read::kRelevant : Read::kNothing;
  }

  bool Relevant(const inotify_event& event, std::string_view name) {
    // The queue overflowed and events were lost, so a change must be assumed.
    if ((event.mask & IN_Q_OVERFLOW) != 0) return true;
    if ((event.mask & IN_IGNORED) != 0) {
      // The folder is gone, and its watch with it.
      std::erase_if(watches_, [&](const auto& watch) { return watch.second == event.wd; });
      return false;
    }
    // These events carry no name, so they must be tested before empty names are turned away.
    if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) return true;
    if (name.empty() || name.front() == '.') return false;
    return (event.mask & IN_ISDIR) != 0 ? (event.mask & (IN_CLOSE_WRITE | IN_MODIFY)) == 0
                                        : EndsInAny(name, endings_);
  }

  FileDescriptor fd_;
  std::vector<std::string> endings_;
  std::map<std::string, int> watches_;  // folder path -> watch descriptor
};

}  // namespace

Status OpenInotifyFolderWatch(const std::vector<std::string>& endings,
                              std::unique_ptr<FolderWatch>* watch) {
  // Cleared first, so a failure leaves the caller with null.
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
