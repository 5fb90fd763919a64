#pragma once

// `linkloom watch`: the page (and an export) written at once and again each
// time the shortcut folder's tree changes, until SIGINT or SIGTERM.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/generate.h"
#include "platform/folder_watch.h"
#include "platform/wake.h"
#include "render/render.h"

namespace linkloom {

// The options of `linkloom watch`: those of generate, and an export kept
// beside the page.
struct WatchOptions {
  GenerateOptions page;
  std::optional<std::string> export_file;
  BookmarkFormat export_format = BookmarkFormat::kNetscape;
};

// What a watch runs on; tests put stand-ins in place of the real ones.
struct WatchSetup {
  // Opens the watch for files with the given name endings.
  std::function<Status(const std::vector<std::string>& endings, std::unique_ptr<FolderWatch>*)>
      open_watch = OpenSystemFolderWatch;
  WakeHandle stop_fd = -1;  // the watch ends once this is ready (platform/wake.h)
  // Each time this is ready, what it holds is taken, the stored settings
  // are read again and the page and the export are written again.
  WakeHandle reload_fd = -1;
  // What the walks read and the page and the export are written through;
  // null: the real file system.
  FileSystem* file_system = nullptr;
  // The time each run stamps the page and the export with, in seconds since
  // 1970 (the page tells it in UTC); unset: SOURCE_DATE_EPOCH or now, as
  // `linkloom generate` and `linkloom export` tell it.
  std::function<std::int64_t()> stamp;
  // The time the watch's waits and settling go by; tests give their own.
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
  std::chrono::milliseconds settle{300};    // quiet time after the last change before a run
  std::chrono::milliseconds rescan{5000};   // between runs without a watch of the system
  std::chrono::milliseconds recheck{1000};  // between looks for a folder gone or a failed write
};

// Loads the settings and applies the options as `linkloom generate` does
// (with its exit statuses when that fails, and 2 for output that is not a
// file or for a page and an export that are one file), writes the page and
// the export, then writes each again whenever the tree below the shortcut
// folder changes and its content, apart from the time stamp, is not what
// was last written; one line for each written. Each run walks the tree
// once, leaving out the page and the export wherever they lie, whose own
// changes start nothing. Runs until setup.stop_fd is ready and then
// returns 0.
int WatchWith(const WatchOptions& options, Terminal terminal, const WatchSetup& setup);

// WatchWith on the system's folder watch, ended by SIGINT or SIGTERM;
// SIGHUP reads the settings again and rewrites. (On Windows: ended by
// Ctrl+C, Ctrl+Break or the console closing; nothing there stands for
// SIGHUP, so the settings are read at the start only.) The signals are blocked
// from the start so that a page being written is finished first.
int RunWatch(const WatchOptions& options, Terminal terminal);

}  // namespace linkloom
