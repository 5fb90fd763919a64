#pragma once

// The shortcut scanner: walks the shortcut folder, and with "Include
// subdirectories" its whole tree, depth first, into a catalog: one shortcut
// entry per shortcut file of the kinds it reads and one folder entry per
// subfolder.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "form/fields.h"
#include "gen/catalog.h"
#include "gen/shortcut_kinds.h"
#include "platform/drives.h"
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
  // Reads the shortcut files of `kinds` (".url" files alone by default).
  Scanner(Fields& fields, FileSystem& fs, DriveTable& drives, Catalog& catalog,
          ShortcutKinds kinds = kDefaultShortcutKinds);
  ~Scanner();

  // Scans the folder `strPath` into the catalog, started afresh; a "/" is
  // appended to `strPath` when it lacks one. Each folder is listed once, its
  // shortcut files (of every kind, in one list) before its subfolders; a
  // desktop entry that is not a link is left out. A subfolder gets its
  // entry in any case, but is not entered when it cannot be, when it lies
  // on a pseudo file system, or when its folder (device and inode) was
  // entered already in this run. Each folder entered becomes the current folder of its
  // drive, so that each drive ends at the last one scanned on it.
  void SearchTheDirs(std::string& strPath);

  // Called after each shortcut file with the number read so far.
  void set_progress(std::function<void(std::size_t)> progress) { progress_ = std::move(progress); }
  const std::vector<ScanProblem>& problems() const { return problems_; }
  // The paths of the shortcut files listed whose address is empty, in page
  // order.
  const std::vector<std::string>& no_address() const { return no_address_; }

 private:
  struct Level;
  class LastFolders;
  struct FolderIdHash {
    std::size_t operator()(const FolderId& id) const {
      return std::hash<dev_t>()(id.device) * 31 + std::hash<ino_t>()(id.inode);
    }
  };

  void Enter(std::unique_ptr<WalkFolder> folder, const std::string& name, std::size_t index,
             const std::string& problem_path);
  void ReadShortcuts(const WalkFolder& folder, std::size_t index,
                     const std::vector<std::string>& names);
  bool TakeNextSubfolder();
  void Leave();
  void OpenAgainFromAbove();
  void CutPathTo(std::size_t size);
  void LetOldestFolderGo();

  Fields& fields_;
  FileSystem& fs_;
  DriveTable& drives_;
  Catalog& catalog_;
  ShortcutKinds kinds_;
  std::vector<std::string> endings_;  // the file name extensions of kinds_
  std::vector<ScanProblem> problems_;
  std::vector<std::string> no_address_;
  std::function<void(std::size_t)> progress_;
  std::size_t files_read_ = 0;

  // The walk: one level per folder from the scanned one down to the one
  // being scanned, the path of the latter, and every folder entered.
  std::vector<Level> levels_;
  std::string path_;
  std::string file_path_;  // one buffer for every shortcut file's path
  std::unordered_set<FolderId, FolderIdHash> entered_;
  std::unique_ptr<LastFolders> last_folders_;
  FolderListing listing_;
  std::size_t open_levels_ = 0;   // levels holding their folder open
  std::size_t let_go_below_ = 0;  // every level below this one has let its folder go
};

}  // namespace linkloom
