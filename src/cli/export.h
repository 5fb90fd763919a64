#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "render/render.h"
#include "walk/link_order.h"

namespace linkloom {

// The options of `linkloom export`. An option that was not given is empty
// and leaves the stored setting as it is.
struct ExportOptions {
  std::optional<std::string> folder;
  std::optional<std::string> output;  // "-", or none, for standard output
  BookmarkFormat format = BookmarkFormat::kNetscape;
  std::optional<bool> subdirs;
  std::optional<std::string> kinds;                 // as --kinds gave it, already checked
  std::optional<std::vector<std::string>> exclude;  // every --exclude, empty ones left out
  std::optional<std::size_t> max_depth;             // --max-depth
  std::optional<LinkOrder> sort;                    // --sort
  std::optional<bool> fetch_icons;                  // --fetch-icons, --no-fetch-icons
  unsigned jobs = 0;  // --jobs: the reader threads; 0, one per processor
  bool quiet = false;
};

// Reads the settings, never writing them, applies `options`, exports the
// shortcut folder and reports what happened: warnings and problems on
// terminal.err, and there too, for a file, one line saying what was
// written; standard output holds the export alone when it goes there.
// Returns 0 when written, 1 when not, 2 for a shortcut folder that cannot
// be used.
int RunExport(const ExportOptions& options, Terminal terminal);

}  // namespace linkloom
