#pragma once

// One scan of a shortcut folder, as every command and the window run it:
// what to read in, and what it found, as values.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"
#include "platform/file_system.h"
#include "read/shortcut_kinds.h"
#include "walk/catalog.h"
#include "walk/scanner.h"

namespace linkloom {

struct ScanRequest {
  std::string folder;  // the shortcut folder, absolute
  bool subfolders = true;
  // With subfolders, how far down the walk goes (see Scanner::set_max_depth);
  // none: the whole tree.
  std::optional<std::size_t> max_depth;
  // What the walk leaves out (see Scanner::set_exclude).
  std::vector<std::string> exclude;
  ShortcutKinds kinds = kDefaultShortcutKinds;
  unsigned jobs = 1;  // how the files are read (see Scanner::set_jobs)
  // Files neither read nor put into the catalog (see Scanner::set_skipped).
  std::vector<FileInFolder> skipped;
  // The drive table whose current folders the walk moves, as the window's
  // does (see Scanner::set_drives); none for the command line.
  DriveTable* drives = nullptr;
  // What the scan's readers read besides (see Scanner::set_read_along).
  ReadAlong* read_along = nullptr;
};

struct ScanResult {
  Catalog catalog;                    // entry 0 is the scanned folder
  std::vector<ScanProblem> problems;  // what could not be read, in page order
  std::vector<NoAddress> no_address;  // the shortcuts without an address, in page order
  std::size_t links = 0;              // shortcut entries
  std::size_t sections = 0;           // folder entries below the scanned folder

  // Whether the scanned folder itself could be entered.
  bool entered() const { return catalog.size() > 0 && catalog[0].entered; }
};

// The depth written as `text` in plain decimal digits (no sign, space or
// other character), up to kMostDepth; nothing for anything else.
inline constexpr std::size_t kMostDepth = 1000000;
std::optional<std::size_t> ParseDepth(std::string_view text);

// Walks `request.folder` through `fs` into a result; `progress`, when set,
// is told the number of shortcut files read so far after each one. A folder
// that cannot be entered gives a result with a problem and no entries.
ScanResult Scan(const ScanRequest& request, FileSystem& fs,
                const std::function<void(std::size_t)>& progress = {});

}  // namespace linkloom
