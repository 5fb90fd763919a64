#pragma once

// The shortcut scanner: walks the shortcut folder, and with "Include
// subdirectories" its whole tree, depth first, appending one link-list entry
// per shortcut file and one section entry per subfolder.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "gen/link_list.h"
#include "platform/drives.h"
#include "platform/fields.h"
#include "platform/file_system.h"

namespace linkloom {

// Something the scan could not read, with the system's reason. The scan
// goes on after each.
struct ScanProblem {
  std::string path;
  std::string reason;
};

class Scanner {
 public:
  Scanner(Fields& fields, FileSystem& fs, DriveTable& drives, LinkList& links);

  // Scans the folder `strPath`, which `dirURL` shows, appending to the link
  // list; a "/" is appended to `strPath` when it lacks one. Subfolders are
  // listed by moving `dirURL` to each; the caller puts it back. A subfolder
  // already on the path of the descent is not entered again.
  void SearchTheDirs(std::string& strPath);

  // Called after each shortcut file with the number read so far.
  void set_progress(std::function<void(std::size_t)> progress) { progress_ = std::move(progress); }
  const std::vector<ScanProblem>& problems() const { return problems_; }

 private:
  void ScanFolder(std::string& strPath);
  void ReadShortcuts(const std::string& folder);
  void ScanSubfolders();

  Fields& fields_;
  FileSystem& fs_;
  DriveTable& drives_;
  LinkList& links_;
  std::vector<FolderId> descent_;  // folders from the first one down to the one being scanned
  std::vector<ScanProblem> problems_;
  std::function<void(std::size_t)> progress_;
  std::size_t files_read_ = 0;
};

}  // namespace linkloom
