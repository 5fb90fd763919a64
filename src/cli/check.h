#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace linkloom {

// The options of `linkloom check`. An option that was not given is empty
// and leaves the stored setting as it is.
struct CheckOptions {
  std::optional<std::string> folder;
  std::optional<std::string> output;  // "-", or none, for standard output
  std::optional<bool> subdirs;
  std::optional<std::string> kinds;                 // as --kinds gave it, already checked
  std::optional<std::vector<std::string>> exclude;  // every --exclude, empty ones left out
  std::optional<std::size_t> max_depth;             // --max-depth
  bool duplicates_only = false;                     // no network request at all
  bool json = false;
  int jobs = 16;
  int per_host = 2;
  int timeout_seconds = 15;
};

// Reads the settings, never writing them, begins the report (standard
// output unless -o names a file), scans the shortcut folder, checks each
// http and https address and writes the report, with a progress bar on
// terminal.err when it is a terminal. Returns 0 when nothing is dead or in
// error, 1 when something is (or the finished report could not be saved),
// 2 for a shortcut folder that cannot be used or a report that cannot be
// begun (before any request), 130 when interrupted (the report then holds
// what was found).
int RunCheck(const CheckOptions& options, Terminal terminal);

}  // namespace linkloom
