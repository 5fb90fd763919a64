#pragma once

// Being told when folders change: a set of watched folders (each one alone,
// not its subfolders) and a wait for what happened in them. InotifyFolderWatch
// is the real one, on Linux's inotify; tests put others in its place.

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/status.h"

namespace linkloom {

// How a wait ended.
enum class WatchWait {
  kTimeout,  // nothing relevant happened in the time given
  kChange,   // a relevant change happened (or events were lost)
  kWake,     // the wake descriptor became readable
  kFailed,   // the watch cannot be waited on any longer
};

class FolderWatch {
 public:
  virtual ~FolderWatch() = default;

  // Makes the watched folders exactly `folders` (absolute paths): starts
  // watching those not watched yet and stops watching the others. Fails
  // with the system's error, ENOSPC when its limit of watches is reached;
  // the folders watched before the failure stay watched. *added (may be
  // null) becomes the number of folders newly watched.
  virtual Status Watch(const std::set<std::string>& folders, std::size_t* added) = 0;

  // Waits up to `timeout` for a relevant change in a watched folder or for
  // `wake_fd` (-1: none) to become readable, whichever comes first. Relevant
  // are a folder added, removed, renamed or changed, a watched folder itself
  // removed or moved, and a file whose name ends in one of the endings given
  // at the start (any letter case) added, removed, renamed, written or
  // changed; hidden names (a leading ".") are not. Lost events count as a
  // change.
  virtual WatchWait Wait(std::chrono::milliseconds timeout, int wake_fd) = 0;
};

// The inotify watch, for files whose names end in one of `endings` (".url",
// ...). On failure *watch is null and the status holds the system's error
// (EMFILE when the limit of inotify instances is reached).
Status OpenInotifyFolderWatch(const std::vector<std::string>& endings,
                              std::unique_ptr<FolderWatch>* watch);

// Whether `status` says the system's limit of watches or of inotify
// instances is reached.
bool IsWatchLimit(const Status& status);

}  // namespace linkloom
