#pragma once

// Where the icons of the modern page and the exports come from when they
// are written: each shortcut's own icon file, and the icon cache. Reading
// is all it does; nothing is asked of any site (that is `--fetch-icons`).

#include <cstddef>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/file_system.h"
#include "render/link_marks.h"
#include "walk/catalog.h"

namespace linkloom {

// Gives each link of `catalog` its icon in `marks`, as a data: address:
// - its shortcut's IconFile, when that names a local ".ico", ".png" or
//   ".gif" file (a path, absolute or from the shortcut's own folder, or a
//   file: address without a host) whose bytes are such an image
//   (IconDataAddress);
// - else the icon the cache in `cache_folder` holds for the link's site,
//   however long ago it was fetched (empty `cache_folder`: no cache).
// A file that cannot be read or is not an icon is passed over quietly, and
// each file is read once, however many links name it. Returns the number
// of links given an icon.
// The icon cache's entries as read ahead (IconCacheReadAhead): each one's
// bytes by its name; `complete` when they are all of the cache's.
struct CacheEntries {
  std::unordered_map<std::string, std::string> bytes;
  bool complete = false;
};

// With `read_ahead`, the cache's entries are taken from it, and only those
// it lacks (when it is not complete) are read.
std::size_t FindLinkIcons(const Catalog& catalog, FileSystem& fs, const std::string& cache_folder,
                          LinkMarks& marks, const CacheEntries* read_ahead = nullptr);

// Reads the icon cache's entries on a thread of its own, from when it is
// made, so that they are read while the walk goes on rather than after it:
// the whole cache, up to kMostReadAheadBytes in all (what is left over is
// read afterwards, as FindLinkIcons would). `fs` serves that thread alone
// until Entries returns.
class IconCacheReadAhead {
 public:
  static constexpr std::size_t kMostReadAheadBytes = 16 * 1024 * 1024;

  IconCacheReadAhead(FileSystem& fs, std::string folder);
  ~IconCacheReadAhead();
  IconCacheReadAhead(const IconCacheReadAhead&) = delete;
  IconCacheReadAhead& operator=(const IconCacheReadAhead&) = delete;

  // Waits for the reading to end, and gives what it read.
  const CacheEntries& Entries();

 private:
  void Read(FileSystem& fs, const std::string& folder);

  CacheEntries entries_;
  std::thread reader_;
};

// The local file `icon_file` names, for a shortcut whose own file is at
// `shortcut_path`, when it is one the page may embed (see FindLinkIcons);
// empty otherwise: a web address, a network share, another kind of file.
std::string LocalIconPath(std::string_view icon_file, std::string_view shortcut_path);

}  // namespace linkloom
