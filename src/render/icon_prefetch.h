#pragma once

// The icon cache's entries of the shortcuts' sites, read by the scan's
// readers as they read the shortcuts (see ReadAlong): with the cache's
// entries read while the walk goes on, finding the links' icons after it
// has little left to read.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "walk/read_ahead.h"

namespace linkloom {

class IconPrefetch : public ReadAlong {
 public:
  // Reads the entries of the cache in `cache_folder`.
  IconPrefetch(FileSystem& fs, std::string cache_folder);

  // Queues the entries of the sites of `texts`' addresses not queued yet.
  void Note(const std::vector<ShortcutText>& texts) override;
  // Reads the entries queued, as FindLinkIcons reads them, unless another
  // reader is at it.
  void Read(FileBatchReader& batch) override;

  // Once the scan is over: the icon read for the cache entry `name` (its
  // data: address, or nothing when the entry is missing, cannot be read or
  // holds no image), or null when no shortcut's site has that entry or it
  // was not read.
  std::optional<std::string>* Find(const std::string& name);

 private:
  struct Entry {
    bool read = false;  // false while a reader reads it
    std::optional<std::string> icon;
  };

  // The cache's folder, opened by the first reader to need it; null when
  // it cannot be opened.
  const WalkFolder* Folder();
  // Reads the entries queued so far; false when there were none.
  bool ReadWaiting(FileBatchReader& batch);

  FileSystem& fs_;
  const std::string cache_folder_;
  std::once_flag opening_;
  std::unique_ptr<WalkFolder> folder_;
  std::mutex mutex_;                                // guards entries_ and waiting_
  std::unordered_map<std::string, Entry> entries_;  // by name, each queued once
  std::vector<std::string> waiting_;                // queued, not yet read
  std::mutex reading_;                              // held by the reader reading the cache
};

}  // namespace linkloom
