#include "walk/scanner.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "platform/descriptors.h"
#include "platform/encoding.h"
#include "walk/name_pattern.h"

namespace linkloom {
namespace {

// The most folders the walk holds open at once. Deeper ones let go of the
// folders nearest the top and open them again on the way back up.
constexpr std::size_t kMostOpenFolders = 64;

// Readers when none were asked for: one per processor, up to this many. The
// scan's own thread, which puts what they read into the catalog, sets the
// pace long before more would help.
constexpr unsigned kMostReaders = 8;

// Reads all the readers of a scan that reads ahead keep under way, shared
// among them, and the fewest and most each keeps: reads that wait for the
// device wait together, and a device with a cold cache answers many
// waiting reads in little more time than one. Enough that two readers wait
// on about as many as eight do, few enough that a folder's files still
// spread over every reader.
constexpr std::size_t kInFlight = 256;
constexpr std::size_t kFewestInFlightPerReader = 32;
constexpr std::size_t kMostInFlightPerReader = 64;

// How far the walk may go ahead of the catalog: the files waiting to be
// taken, the folders they lie in (each held open until its files are read)
// and the steps of every kind.
constexpr std::size_t kMostFilesWaiting = 512;
constexpr std::size_t kMostFoldersWaiting = 32;
constexpr std::size_t kMostSteps = 4096;

// The descriptors a scan that reads ahead may hold beyond the walk's own
// folders: those the process may open, less a share for its other files.
std::size_t SpareDescriptors() {
  const std::optional<std::size_t> limit = DescriptorLimit();
  if (!limit) return 1024;
  const std::size_t kept = kMostOpenFolders + 32;
  return *limit > kept ? *limit - kept : 0;
}

}  // namespace

// A folder on the way down from the scanned folder, with the subfolders it
// still has to give.
struct Scanner::Level {
  std::shared_ptr<WalkFolder> folder;  // null once let go
  FolderId id;
  std::size_t serial = 0;               // its number in the walk
  std::string name;                     // in the level above; empty for the scanned folder
  std::vector<std::string> subfolders;  // names, in listing order
  std::size_t next = 0;                 // the next one to take
  std::size_t path_size = 0;            // the length of its path in path_
};

// The last folder entered on each drive. Each is a copy of the walk's path
// that is brought up to date from where the path changed since, so that a
// deep tree's long paths are not copied whole at every folder.
class Scanner::LastFolders {
 public:
  // The walk's path was cut back to `size` bytes.
  void CutTo(std::size_t size) {
    for (Record& record : records_) record.same = std::min(record.same, size);
  }

  // The folder at the walk's `path`, on `drive`, was entered.
  void Entered(const std::string& drive, const std::string& path) {
    auto record = std::find_if(records_.begin(), records_.end(),
                               [&](const Record& r) { return r.drive == &drive; });
    if (record == records_.end()) record = records_.insert(records_.end(), Record{&drive, {}, 0});
    record->path.resize(record->same);
    record->path.append(path, record->same);
    record->same = path.size();
  }

  void MakeCurrent(DriveTable& drives) const {
    for (const Record& record : records_) drives.SetCurrentFolder(record.path);
  }

 private:
  struct Record {
    const std::string* drive;
    std::string path;
    std::size_t same;  // how many of its first bytes are still the walk's path
  };
  std::vector<Record> records_;
};

Scanner::Scanner(FileSystem& fs, Catalog& catalog, ShortcutKinds kinds)
    : fs_(fs), catalog_(catalog), kinds_(kinds), endings_(KindExtensions(kinds)) {}

// What the walk found, waiting for its place in the catalog.
struct Scanner::Step {
  enum class Kind { kEntered, kProblem, kFolder, kShortcuts };
  Kind kind;
  std::size_t folder = 0;  // the one entered; the one holding the folder or the shortcuts
  std::string text;        // a problem's path; a folder's name; the shortcuts' folder's path
  std::string reason;      // a problem's
  FileTime modified;       // the folder entered's
  std::size_t files = 0;   // the shortcut files still to take
};

Scanner::~Scanner() = default;

void Scanner::SearchTheDirs(std::string& strPath) {
  EndWithSeparator(strPath);
  // Only a root keeps its separator.
  path_ = strPath.size() > RootLength(strPath) ? strPath.substr(0, strPath.size() - 1) : strPath;
  root_size_ = path_.size();
  levels_.clear();
  entered_.clear();
  last_folders_ = std::make_unique<LastFolders>();
  open_levels_ = let_go_below_ = 0;
  catalog_.Start(path_);
  folder_index_.assign(1, 0);
  folders_found_ = 1;

  std::unique_ptr<WalkFolder> folder;
  if (const Status opened = fs_.OpenFolder(path_, nullptr, &folder); !opened.ok()) {
    problems_.push_back({strPath, opened.reason()});
    return;
  }
  entered_.insert(folder->id());
  if (jobs_ != 1) StartReadingAhead();
  Enter(std::move(folder), std::string(), 0, strPath);
  while (!levels_.empty()) {
    if (!TakeNextSubfolder()) Leave();
    if (read_ahead_ != nullptr) TakeSteps(kMostFilesWaiting);
  }
  if (read_ahead_ != nullptr) {
    TakeSteps(0);
    read_ahead_.reset();
  }
  if (drives_ != nullptr) last_folders_->MakeCurrent(*drives_);
}

// Starts the readers, as many as the descriptors the process may open
// allow: the folders waiting, each reader's ring and its files in flight.
void Scanner::StartReadingAhead() {
  const std::size_t readers =
      jobs_ != 0 ? jobs_ : std::clamp(std::thread::hardware_concurrency(), 1u, kMostReaders);
  const std::size_t spare = SpareDescriptors();
  most_folders_waiting_ = std::min(kMostFoldersWaiting, spare / 4);
  const std::size_t in_flight = std::min(
      std::clamp(kInFlight / readers, kFewestInFlightPerReader, kMostInFlightPerReader) + 1,
      (spare - most_folders_waiting_) / readers);
  if (most_folders_waiting_ == 0 || in_flight <= 1) return;  // one ring each, one file in flight
  read_ahead_ = std::make_unique<ReadAhead>(fs_, static_cast<unsigned>(readers),
                                            static_cast<unsigned>(in_flight - 1), read_along_);
}

void Scanner::Entered(std::size_t serial, FileTime modified) {
  if (read_ahead_ == nullptr) {
    catalog_.MarkEntered(folder_index_[serial], modified);
  } else {
    steps_.push_back({Step::Kind::kEntered, serial, {}, {}, modified, 0});
  }
}

void Scanner::Problem(std::string path, std::string reason) {
  if (read_ahead_ == nullptr) {
    problems_.push_back({std::move(path), std::move(reason)});
  } else {
    steps_.push_back({Step::Kind::kProblem, 0, std::move(path), std::move(reason), {}, 0});
  }
}

// The folder `name` of the folder `parent` (both by their numbers in the
// walk), found; returns its number.
std::size_t Scanner::AddFolder(std::size_t parent, const std::string& name) {
  if (read_ahead_ == nullptr) {
    folder_index_.push_back(catalog_.AddFolder(folder_index_[parent], name, NameToUtf8(name)));
  } else {
    steps_.push_back({Step::Kind::kFolder, parent, name, {}, {}, 0});
  }
  return folders_found_++;
}

// Puts the steps of the walk into the catalog in order, as far as the
// files they take have been read. Waits for files while more than
// `most_files_waiting` wait, or too many folders or steps.
void Scanner::TakeSteps(std::size_t most_files_waiting) {
  while (!steps_.empty()) {
    Step& step = steps_.front();
    switch (step.kind) {
      case Step::Kind::kEntered:
        catalog_.MarkEntered(folder_index_[step.folder], step.modified);
        break;
      case Step::Kind::kProblem:
        problems_.push_back({std::move(step.text), std::move(step.reason)});
        break;
      case Step::Kind::kFolder:
        folder_index_.push_back(
            catalog_.AddFolder(folder_index_[step.folder], step.text, NameToUtf8(step.text)));
        break;
      case Step::Kind::kShortcuts:
        for (; step.files > 0; --step.files) {
          const bool must_wait = read_ahead_->waiting() > most_files_waiting ||
                                 folders_waiting_ > most_folders_waiting_ ||
                                 steps_.size() > kMostSteps;
          if (!must_wait && !read_ahead_->NextIsRead()) return;  // walk on meanwhile
          const ReadAhead::Taken taken = read_ahead_->Take();
          file_path_.assign(step.text);
          EndWithSeparator(file_path_);
          file_path_ += taken.file.name;
          TakeShortcut(folder_index_[step.folder], taken.file.name, taken.file.kind, taken.text);
        }
        --folders_waiting_;
        break;
    }
    steps_.pop_front();
  }
}

// Lists the folder `name` at path_, number `serial` in the walk, reads its shortcut
// files and, with subdirectories, puts it on the way down. A reading cut
// short by an error is reported, and what it gave before the error is still
// scanned.
void Scanner::Enter(std::shared_ptr<WalkFolder> folder, const std::string& name, std::size_t serial,
                    const std::string& problem_path) {
  Entered(serial, folder->modified());
  const Status listed = fs_.ListFolder(*folder, path_, endings_, &listing_);
  if (!listed.ok()) Problem(problem_path, listed.reason());
  if (drives_ != nullptr) last_folders_->Entered(drives_->DriveOf(path_), path_);
  // The levels below are this folder's depth: those of the folders above it.
  const bool deepest = max_depth_ && levels_.size() >= *max_depth_;
  if (!subfolders_ || deepest) listing_.subfolders.clear();
  if (!exclude_.empty()) LeaveOutExcluded(&listing_);
  ReadShortcuts(folder, serial, listing_.shortcut_files);
  if (listing_.subfolders.empty()) return;
  const FolderId id = folder->id();
  levels_.push_back(
      {std::move(folder), id, serial, name, std::move(listing_.subfolders), 0, path_.size()});
  if (++open_levels_ > kMostOpenFolders) LetOldestFolderGo();
}

// Reads the shortcut files `names` (of every kind) of the folder at path_,
// number `serial` in the walk: at once, or by handing those of the kinds
// read to the readers.
void Scanner::ReadShortcuts(const std::shared_ptr<WalkFolder>& folder, std::size_t serial,
                            std::vector<std::string>& names) {
  if (read_ahead_ == nullptr) {
    for (const std::string& name : names) {
      const std::optional<ShortcutKind> kind = KindOfFile(name, kinds_);
      if (!kind) continue;  // a name that ends in no extension of the kinds read
      if (Skipped(*folder, name)) continue;
      file_path_.assign(path_);
      EndWithSeparator(file_path_);
      file_path_ += name;
      TakeShortcut(folder_index_[serial], name, *kind,
                   ReadShortcutFile(fs_, *kind, file_path_, *folder));
    }
    return;
  }
  std::vector<ReadAhead::File> files;
  files.reserve(names.size());
  for (std::string& name : names) {
    const std::optional<ShortcutKind> kind = KindOfFile(name, kinds_);
    if (kind && !Skipped(*folder, name)) files.push_back({std::move(name), *kind});
  }
  if (files.empty()) return;
  steps_.push_back({Step::Kind::kShortcuts, serial, path_, {}, {}, files.size()});
  ++folders_waiting_;
  read_ahead_->Add(folder, path_, std::move(files));
}

// Takes the entries that an exclude pattern matches out of `listing`, the
// one of the folder at path_.
void Scanner::LeaveOutExcluded(FolderListing* listing) const {
  // The folder's path from the scanned one, with "/" between its names on
  // every system, and a "/" at its end unless it is the scanned folder.
  std::string relative = path_.substr(std::min(root_size_, path_.size()));
  while (!relative.empty() && IsPathSeparator(relative.front())) relative.erase(0, 1);
  std::replace_if(relative.begin(), relative.end(), IsPathSeparator, '/');
  if (!relative.empty()) relative += '/';
  const std::size_t folder_size = relative.size();
  const auto excluded = [&](const std::string& name) {
    relative.resize(folder_size);
    relative += name;
    return MatchesAnyPattern(exclude_, relative);
  };
  std::erase_if(listing->shortcut_files, excluded);
  std::erase_if(listing->subfolders, excluded);
}

// Whether the file `name` of `folder`, the one at path_, is to be skipped.
bool Scanner::Skipped(const WalkFolder& folder, const std::string& name) const {
  return std::any_of(skipped_.begin(), skipped_.end(),
                     [&](const FileInFolder& file) { return file.Is(folder.id(), path_, name); });
}

// Puts what the shortcut file at file_path_ holds into the catalog, in the
// folder entry `index`.
void Scanner::TakeShortcut(std::size_t index, const std::string& name, ShortcutKind kind,
                           const ShortcutText& text) {
  if (!text.status.ok()) problems_.push_back({file_path_, text.status.reason()});
  if (text.shortcut) {
    catalog_.AddShortcut(index, name, TitleFromFileName(name, kind), text.target, text.icon_file,
                         text.modified, kind);
    if (text.target.empty()) no_address_.push_back({file_path_, text.script_address});
  }
  ++files_read_;
  if (progress_) progress_(files_read_);
}

// Gives the next subfolder of the deepest level its section entry and
// enters it when it may; false when that level has none left.
bool Scanner::TakeNextSubfolder() {
  Level& level = levels_.back();
  if (level.next == level.subfolders.size()) return false;
  CutPathTo(level.path_size);
  EndWithSeparator(path_);
  const std::string name = std::move(level.subfolders[level.next++]);
  path_ += name;
  const std::size_t serial = AddFolder(level.serial, name);
  if (level.next == level.subfolders.size()) {
    level.subfolders = {};  // none left: no need to keep their names
    level.next = 0;
  }

  std::unique_ptr<WalkFolder> folder;
  if (const Status opened = fs_.OpenFolder(path_, level.folder.get(), &folder); !opened.ok()) {
    Problem(path_, opened.reason());
  } else if (!folder->pseudo() && entered_.insert(folder->id()).second) {
    Enter(std::move(folder), name, serial, path_);
  }
  return true;
}

// Takes the deepest level off the way down. The level above gets its folder
// back when it let it go and still has subfolders to give.
void Scanner::Leave() {
  const std::shared_ptr<WalkFolder> child = std::move(levels_.back().folder);
  if (child != nullptr) --open_levels_;
  levels_.pop_back();
  if (levels_.empty()) return;
  let_go_below_ = std::min(let_go_below_, levels_.size() - 1);
  Level& level = levels_.back();
  if (level.folder != nullptr || level.next == level.subfolders.size()) return;
  if (child != nullptr) level.folder = fs_.OpenParentAgain(*child, level.id);
  if (level.folder != nullptr) {
    ++open_levels_;
  } else {
    OpenAgainFromAbove();
  }
}

// Opens the deepest level's folder again when ".." of the folder just left
// does not lead to it (that folder was reached through a link): by name
// from the nearest level above that holds its folder, or from the scanned
// folder's path, opening again each level between, as a path through more
// links than one lookup may follow could not. Those stay open as far as
// the limit allows, since the way up passes them next. A level that cannot
// be opened stays without its folder: its subfolders are then opened by
// their whole path, and each that fails is reported.
void Scanner::OpenAgainFromAbove() {
  std::size_t first = levels_.size() - 1;  // the first level to open again
  while (first > 0 && levels_[first - 1].folder == nullptr) --first;
  if (first == 0) {
    CutPathTo(levels_[0].path_size);
    levels_[0].folder = OpenAgain(nullptr);
    if (levels_[0].folder != nullptr) ++open_levels_;
    first = 1;
  } else {
    CutPathTo(levels_[first - 1].path_size);
  }
  for (std::size_t i = first; i < levels_.size(); ++i) {
    EndWithSeparator(path_);
    path_ += levels_[i].name;
    levels_[i].folder = OpenAgain(levels_[i - 1].folder.get());
    if (levels_[i].folder != nullptr) ++open_levels_;
  }
  let_go_below_ = std::min(let_go_below_, first - 1);
  while (open_levels_ > kMostOpenFolders) LetOldestFolderGo();
}

// The folder at path_, opened again (in `parent` when not null); null when
// it cannot be.
std::unique_ptr<WalkFolder> Scanner::OpenAgain(const WalkFolder* parent) {
  std::unique_ptr<WalkFolder> folder;
  (void)fs_.OpenFolder(path_, parent, &folder);
  return folder;
}

void Scanner::CutPathTo(std::size_t size) {
  path_.resize(size);
  last_folders_->CutTo(size);
}

void Scanner::LetOldestFolderGo() {
  while (let_go_below_ < levels_.size() && levels_[let_go_below_].folder == nullptr) {
    ++let_go_below_;
  }
  if (let_go_below_ == levels_.size()) return;
  levels_[let_go_below_].folder.reset();
  --open_levels_;
}

}  // namespace linkloom
