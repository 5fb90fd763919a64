#pragma once

// The icon cache: one file per site (scheme, host and port) in a folder of
// its own (CacheFolder()/icons), holding the bytes of the site's icon as
// they were fetched, or nothing when the site had no icon to give; the
// file's modification time is when it was fetched. The page's writer reads
// it; `--fetch-icons` fills it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"

namespace linkloom {

// How long a fetched icon, or the finding that a site has none, is kept.
inline constexpr std::int64_t kIconKeptSeconds = 30LL * 24 * 60 * 60;

// The icon cache's folder for the program's cache folder `cache_folder`.
std::string IconCacheFolder(const std::string& cache_folder);

// The cache file's name for the site of `address`: the scheme, the host and
// the port, in lower case and with the port the scheme implies written out
// ("https_example.com_443"); any byte of the host but a letter, a digit,
// "." or "-" as %XX. Nothing when `address` is not an http or https address
// with a host.
std::optional<std::string> IconCacheName(std::string_view address);

struct CachedIcon {
  std::string bytes;  // empty: the site had no icon to give
  FileTime fetched;   // when it was fetched
};

// The cache's entry for the site of `address` in `folder`, read through
// `fs`; nothing when there is none, it cannot be read, or it is larger than
// an icon may be.
std::optional<CachedIcon> ReadCachedIcon(FileSystem& fs, const std::string& folder,
                                         std::string_view address);

// The same, from the cache folder `folder` opened as `open` (made by
// `fs`'s OpenFolder), for a reader of many entries.
std::optional<CachedIcon> ReadCachedIconIn(FileSystem& fs, const WalkFolder& open,
                                           const std::string& folder, std::string_view address);

// Whether `icon` was fetched less than kIconKeptSeconds before `now`.
bool IsFresh(const CachedIcon& icon, FileTime now);

}  // namespace linkloom
