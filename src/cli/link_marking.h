#pragma once

// What the modern page and the exports show beside each link, gathered
// after the scan and before anything is written: each link's icon (its
// shortcut's own, else the icon cache's) and what a saved link check found.

#include <optional>
#include <string>

#include "cli/command_line.h"
#include "platform/file_system.h"
#include "render/link_marks.h"
#include "walk/catalog.h"

namespace linkloom {

struct MarkingOptions {
  bool icons = false;                        // embed the links' icons
  bool fetch = false;                        // ask the sites first for those the cache lacks
  std::string cache_folder;                  // the program's cache folder (CacheFolder())
  std::optional<std::string> health_report;  // a report of `check --format json`
};

// Fills *marks for `catalog` as `options` ask, fetching the sites' icons
// first when asked to. Returns 0, or the exit status after saying on
// terminal.err why not: the health report cannot be used (it cannot be
// read, or it is not such a report), or Ctrl+C ended the fetch; *marks is
// empty then.
int MarkLinks(const Catalog& catalog, const MarkingOptions& options, FileSystem& fs,
              Terminal terminal, LinkMarks* marks);

}  // namespace linkloom
