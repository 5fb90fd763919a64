#pragma once

// Fetching sites' icons into the icon cache (check/icon_fetch.h) for the
// page that `generate` writes: best effort, never a reason for the command
// to fail. On Linux it runs in the check's module, linkloom-check.so, with
// libcurl; on Windows in the executable.

#include <chrono>
#include <cstddef>
#include <string>

#include "cli/command_line.h"
#include "platform/file_system.h"
#include "walk/catalog.h"

namespace linkloom {

struct IconFetchOptions {
  std::string cache_folder;  // the icon cache's folder: IconCacheFolder(CacheFolder())
  FileTime now;              // what an entry's freshness is judged against
  int jobs = 16;             // requests at a time, as `check` makes them
  int per_host = 2;          // requests at a time to one scheme, host and port
  std::chrono::milliseconds timeout = std::chrono::seconds(15);  // per request
  // The whole fetch ends this long after it began, whatever is still
  // running: the sites not done are asked again by a later run.
  std::chrono::milliseconds most_time = std::chrono::seconds(30);
};

// How a fetch went, site by site (a site: scheme, host and port).
struct IconFetchSummary {
  std::size_t sites = 0;         // of the catalog's http and https links
  std::size_t fresh = 0;         // the cache's entry was fresh: not asked
  std::size_t fetched = 0;       // an icon was written to the cache
  std::size_t without_icon = 0;  // answered without one: the empty entry was written
  std::size_t unreachable = 0;   // no answer (or no full one): nothing written
  std::size_t not_saved = 0;     // the cache could not be written (said on terminal.err)
  std::size_t not_tried = 0;     // left when the fetch ended early (most_time, Ctrl+C)
  bool interrupted = false;      // Ctrl+C ended it
  bool loaded = true;            // false: the module could not be loaded (said on terminal.err)
};

// Fetches the icons of `catalog`'s sites whose cache entries are missing or
// old, with a progress bar on terminal.err while it is a terminal, and one
// line on terminal.err when icons could not be saved. Ctrl+C ends
// the fetch (summary.interrupted) instead of the process. On Linux it loads
// the check's module first; when that fails it says so on terminal.err and
// fetches nothing (summary.loaded false).
IconFetchSummary FetchIcons(const Catalog& catalog, const IconFetchOptions& options,
                            Terminal terminal);

// FetchIcons' work, in the module (Linux) or the executable (Windows).
IconFetchSummary RunIconFetch(const Catalog& catalog, const IconFetchOptions& options,
                              Terminal terminal);

// What the check's module exports for it:
// void(const Catalog*, const IconFetchOptions*, Terminal*, IconFetchSummary*).
inline constexpr const char* kIconFetchEntryPoint = "linkloom_fetch_icons";

}  // namespace linkloom
