#pragma once

// What the modern page and the exports show beside each link, gathered
// after the scan and before anything is written: each link's icon (its
// shortcut's own, else the icon cache's) and what a saved link check found.

#include <memory>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "platform/file_system.h"
#include "render/icon_prefetch.h"
#include "render/link_marks.h"
#include "walk/catalog.h"

namespace linkloom {

struct MarkingOptions {
  bool icons = false;                        // embed the links' icons
  bool fetch = false;                        // ask the sites first for those the cache lacks
  std::string cache_folder;                  // the program's cache folder (CacheFolder())
  std::optional<std::string> health_report;  // a report of `check --format json`
  IconPrefetch* prefetched = nullptr;        // the cache's entries the scan read (PrefetchIcons)
};

// What the scan's readers are to read of the icon cache for MarkLinks as
// `options` ask (ScanRequest::read_along): null when no icons are wanted,
// or when the sites are asked first, which changes the cache after the
// scan.
std::unique_ptr<IconPrefetch> PrefetchIcons(const MarkingOptions& options, FileSystem& fs);

// Fills *marks for `catalog` as `options` ask, fetching the sites' icons
// first when asked to. Returns 0, or the exit status after saying on
// terminal.err why not: the health report cannot be used (it cannot be
// read, or it is not such a report), or Ctrl+C ended the fetch; *marks is
// empty then.
int MarkLinks(const Catalog& catalog, const MarkingOptions& options, FileSystem& fs,
              Terminal terminal, LinkMarks* marks);

}  // namespace linkloom
