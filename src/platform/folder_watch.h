#pragma once

// Being told when folders change: a set of watched folders (each one alone,
// not its subfolders) and a wait for what happened in them. The system's own
// (OpenSystemFolderWatch) is the real one, on inotify on Linux; tests put
// others in its place.

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/status.h"
#include "platform/wake.h"

namespace linkloom {

// How a wait ended.
enum class WatchWait {
  kTimeout,  // nothing relevant happened in the time given
  kChange,   // a relevant change happened (or events were lost)
  kWake,     // a wake handle became ready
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

  // The paths of every subfolder the last walk found, links to folders
  // included, entered or not: one of them removed or renamed away is a
  // change even when it is a link. Replaces those given before.
  virtual void KnowSubfolders(std::set<std::string> paths) = 0;

  // Files the program writes itself (the page, the export): their changes
  // are never relevant, whatever their names and by whichever path their
  // folder is watched (see FileInFolder::Is). Replaces those given before.
  virtual void Ignore(std::vector<FileInFolder> files) = 0;

  // Waits up to `timeout` for a relevant change in a watched folder or for
  // one of `wake` to become ready (see wake.h), whichever comes first;
  // *woken (may be null) then becomes the index of the first ready one.
  // Relevant are a folder added, removed, renamed or changed, a link to a
  // folder added, a known subfolder (see KnowSubfolders) removed or renamed,
  // a watched folder itself removed or moved, and a file whose name ends in
  // one of the endings given at the start (any letter case) added, removed,
  // renamed, written or changed; hidden names (a leading ".") and ignored
  // files are not. Lost events count as a change.
  virtual WatchWait Wait(std::chrono::milliseconds timeout, const std::vector<WakeHandle>& wake,
                         std::size_t* woken = nullptr) = 0;
};

// The system's watch (inotify on Linux), for files whose names end in one
// of `endings` (".url", ...). On failure *watch is null and the status
// holds the system's error (EMFILE when the limit of inotify instances is
// reached).
Status OpenSystemFolderWatch(const std::vector<std::string>& endings,
                             std::unique_ptr<FolderWatch>* watch);

// Whether `status` says the system's limit of watches or of inotify
// instances is reached.
bool IsWatchLimit(const Status& status);

}  // namespace linkloom
