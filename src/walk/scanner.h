#pragma once

// The shortcut scanner: walks the shortcut folder, and with its subfolders
// its whole tree, depth first, into a catalog: one shortcut entry per
// shortcut file of the kinds it reads and one folder entry per subfolder.
// Scan (scan.h) is how the program runs it.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/drives.h"
#include "platform/file_system.h"
#include "read/shortcut.h"
#include "read/shortcut_kinds.h"
#include "walk/catalog.h"
#include "walk/read_ahead.h"

namespace linkloom {

// Something the scan could not read, with the system's reason. The scan
// goes on after each.
struct ScanProblem {
  std::string path;
  std::string reason;
};

// A shortcut listed without an address: its file, and whether the address
// it held was a script's (javascript:, ...), which was left out.
struct NoAddress {
  std::string path;
  bool script = false;
  friend bool operator==(const NoAddress&, const NoAddress&) = default;
};

class Scanner {
 public:
  // Reads the shortcut files of `kinds` (".url" files alone by default).
  Scanner(FileSystem& fs, Catalog& catalog, ShortcutKinds kinds = kDefaultShortcutKinds);
  ~Scanner();

  // Scans the folder `strPath` into the catalog, started afresh; a separator
  // is appended to `strPath` when it lacks one. Each folder is listed once, its
  // shortcut files (of every kind, in one list) before its subfolders; a
  // desktop entry that is not a link is left out. A subfolder gets its
  // entry in any case, but is not entered when it cannot be, when it lies
  // on a pseudo file system, or when its folder (device and inode) was
  // entered already in this run. With a drive table (set_drives), each
  // folder entered becomes the current folder of its drive, so that each
  // drive ends at the last one scanned on it.
  void SearchTheDirs(std::string& strPath);

  // Whether the subfolders are walked too; they are until set.
  void set_subfolders(bool subfolders) { subfolders_ = subfolders; }
  // With subfolders, how far down the walk goes: 0, the scanned folder
  // alone; 1, its subfolders too, but none of theirs; and so on. No limit
  // until set.
  void set_max_depth(std::optional<std::size_t> depth) { max_depth_ = depth; }
  // Shell patterns (see MatchesAnyPattern) of the shortcut files and
  // subfolders the walk leaves out, matched against each one's path from
  // the scanned folder ("/" between names) and against its name: a file
  // left out is not read, a folder left out gets no entry and is not
  // entered. None until set.
  void set_exclude(std::vector<std::string> patterns) { exclude_ = std::move(patterns); }
  // The drive table whose current folders the walk moves (the window's); none
  // until set.
  void set_drives(DriveTable* drives) { drives_ = drives; }

  // How the shortcut files are read: 1, one after another on the calling
  // thread; N > 1, on N reader threads, several files at once each, while
  // the walk goes on ahead of them; 0, that with a reader for each
  // processor, up to 8. The catalog, the problems and the progress come out the
  // same, in the same order, on any.
  void set_jobs(unsigned jobs) { jobs_ = jobs; }
  // What the readers read besides (see ReadAlong), when the files are read
  // on reader threads; none until set.
  void set_read_along(ReadAlong* along) { read_along_ = along; }

  // Files the scans neither read nor put into the catalog, wherever the walk
  // meets them (see FileInFolder::Is): the page and the export of a watch,
  // which must not read what it writes. None until set.
  void set_skipped(std::vector<FileInFolder> files) { skipped_ = std::move(files); }

  // Called after each shortcut file with the number read so far.
  void set_progress(std::function<void(std::size_t)> progress) { progress_ = std::move(progress); }
  const std::vector<ScanProblem>& problems() const { return problems_; }
  // The shortcut files listed whose address is empty, in page order.
  const std::vector<NoAddress>& no_address() const { return no_address_; }

 private:
  struct Level;
  struct Step;
  class LastFolders;
  struct FolderIdHash {
    std::size_t operator()(const FolderId& id) const {
      return std::hash<std::uint64_t>()(id.volume) * 31 + std::hash<std::uint64_t>()(id.file);
    }
  };

  void Enter(std::shared_ptr<WalkFolder> folder, const std::string& name, std::size_t serial,
             const std::string& problem_path);
  void ReadShortcuts(const std::shared_ptr<WalkFolder>& folder, std::size_t serial,
                     std::vector<std::string>& names);
  bool Skipped(const WalkFolder& folder, const std::string& name) const;
  void LeaveOutExcluded(FolderListing* listing) const;
  void TakeShortcut(std::size_t index, const std::string& name, ShortcutKind kind,
                    const ShortcutText& text);
  // What the walk finds, for the catalog: at once when reading one file
  // after another, as steps taken in order otherwise.
  void Entered(std::size_t serial, FileTime modified);
  void Problem(std::string path, std::string reason);
  std::size_t AddFolder(std::size_t parent, const std::string& name);
  void TakeSteps(std::size_t most_files_waiting);
  void StartReadingAhead();
  bool TakeNextSubfolder();
  void Leave();
  void OpenAgainFromAbove();
  std::unique_ptr<WalkFolder> OpenAgain(const WalkFolder* parent);
  void CutPathTo(std::size_t size);
  void LetOldestFolderGo();

  FileSystem& fs_;
  Catalog& catalog_;
  DriveTable* drives_ = nullptr;
  bool subfolders_ = true;
  std::optional<std::size_t> max_depth_;
  std::vector<std::string> exclude_;
  ShortcutKinds kinds_;
  std::vector<std::string> endings_;  // the file name extensions of kinds_
  std::vector<ScanProblem> problems_;
  std::vector<NoAddress> no_address_;
  std::function<void(std::size_t)> progress_;
  std::size_t files_read_ = 0;
  unsigned jobs_ = 1;
  std::vector<FileInFolder> skipped_;

  // The catalog entry of each folder the walk found, by its number in the
  // walk (the scanned folder's is 0), and the steps of the walk not yet in
  // the catalog, with the folders among them whose shortcuts wait.
  std::vector<std::size_t> folder_index_;
  std::size_t folders_found_ = 0;
  std::deque<Step> steps_;
  std::size_t folders_waiting_ = 0;
  std::size_t most_folders_waiting_ = 0;

  // The walk: one level per folder from the scanned one down to the one
  // being scanned, the path of the latter, and every folder entered.
  std::vector<Level> levels_;
  std::string path_;
  std::size_t root_size_ = 0;  // the length of the scanned folder's path in path_
  std::string file_path_;      // one buffer for every shortcut file's path
  std::unordered_set<FolderId, FolderIdHash> entered_;
  std::unique_ptr<LastFolders> last_folders_;
  FolderListing listing_;
  std::size_t open_levels_ = 0;   // levels holding their folder open
  std::size_t let_go_below_ = 0;  // every level below this one has let its folder go

  // While a scan reads ahead. Last, so that its readers stop before
  // anything they use goes.
  std::unique_ptr<ReadAhead> read_ahead_;
  ReadAlong* read_along_ = nullptr;
};

}  // namespace linkloom
