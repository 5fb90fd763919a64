#pragma once

// The export command: one walk of the shortcut folder, written as a file of
// bookmarks in place of any old one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form/fields.h"
#include "gen/catalog.h"
#include "gen/render.h"
#include "gen/scanner.h"
#include "platform/drives.h"
#include "platform/file_system.h"

namespace linkloom {

// What an export did.
struct ExportReport {
  std::string path;         // the file written
  Status status;            // why it was not written; an old file is then untouched
  std::size_t links = 0;    // the shortcuts written, those without an address left out
  std::size_t folders = 0;  // the folders written below the scanned one
  std::vector<ScanProblem> unreadable;
  std::vector<NoAddress> no_address;  // the shortcut files left out, in catalog order
};

class Exporter {
 public:
  Exporter(Fields& fields, FileSystem& fs, DriveTable& drives);

  // Scans the folder dirURL shows, with its subfolders when chkSubDir is
  // checked, as the page's generation does, and writes it in `format` in
  // place of the file at `path` through `fs`'s BeginReplace.
  ExportReport Run(BookmarkFormat format, const std::string& path, FileTime generated);

  // What the last run found, kept until the next run.
  const Catalog& catalog() const { return catalog_; }
  void set_progress(std::function<void(std::size_t)> progress) { progress_ = std::move(progress); }
  // The kinds of shortcut file the next runs read (".url" alone at first).
  void set_kinds(ShortcutKinds kinds) { kinds_ = kinds; }
  // How the next runs read the shortcut files (see Scanner::set_jobs); one
  // after another until set.
  void set_jobs(unsigned jobs) { jobs_ = jobs; }

 private:
  Fields& fields_;
  FileSystem& fs_;
  DriveTable& drives_;
  Catalog catalog_;
  ShortcutKinds kinds_ = kDefaultShortcutKinds;
  unsigned jobs_ = 1;
  std::function<void(std::size_t)> progress_;
};

}  // namespace linkloom
