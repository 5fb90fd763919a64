#include "gen/scanner.h"

#include <algorithm>
#include <optional>

#include "gen/shortcut.h"
#include "platform/encoding.h"

namespace linkloom {
namespace {

// The most folders the walk holds open at once. Deeper ones let go of the
// folders nearest the top and open them again on the way back up.
constexpr std::size_t kMostOpenFolders = 64;

}  // namespace

// A folder on the way down from the scanned folder, with the subfolders it
// still has to give.
struct Scanner::Level {
  std::unique_ptr<WalkFolder> folder;  // null once let go
  FolderId id;
  std::size_t entry = 0;                // its entry in the catalog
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

Scanner::Scanner(Fields& fields, FileSystem& fs, DriveTable& drives, Catalog& catalog,
                 ShortcutKinds kinds)
    : fields_(fields),
      fs_(fs),
      drives_(drives),
      catalog_(catalog),
      kinds_(kinds),
      endings_(KindExtensions(kinds)) {}

Scanner::~Scanner() = default;

void Scanner::SearchTheDirs(std::string& strPath) {
  if (strPath.empty() || strPath.back() != '/') strPath += '/';
  path_ = strPath.size() > 1 ? strPath.substr(0, strPath.size() - 1) : strPath;
  levels_.clear();
  entered_.clear();
  last_folders_ = std::make_unique<LastFolders>();
  open_levels_ = let_go_below_ = 0;
  catalog_.Start(path_);

  std::unique_ptr<WalkFolder> folder;
  if (const Status opened = fs_.OpenFolder(path_, nullptr, &folder); !opened.ok()) {
    problems_.push_back({strPath, opened.reason()});
    return;
  }
  entered_.insert(folder->id());
  Enter(std::move(folder), std::string(), 0, strPath);
  while (!levels_.empty()) {
    if (!TakeNextSubfolder()) Leave();
  }
  last_folders_->MakeCurrent(drives_);
}

// Lists the folder `name` at path_, catalog entry `index`, reads its shortcut
// files and, with subdirectories, puts it on the way down. A reading cut
// short by an error is reported, and what it gave before the error is still
// scanned.
void Scanner::Enter(std::unique_ptr<WalkFolder> folder, const std::string& name, std::size_t index,
                    const std::string& problem_path) {
  catalog_.MarkEntered(index, folder->modified());
  const Status listed = fs_.ListFolder(*folder, path_, endings_, &listing_);
  if (!listed.ok()) problems_.push_back({problem_path, listed.reason()});
  last_folders_->Entered(drives_.DriveOf(path_), path_);
  ReadShortcuts(*folder, index, listing_.shortcut_files);
  if (fields_.chkSubDir.Value() != 1 || listing_.subfolders.empty()) return;
  const FolderId id = folder->id();
  levels_.push_back(
      {std::move(folder), id, index, name, std::move(listing_.subfolders), 0, path_.size()});
  if (++open_levels_ > kMostOpenFolders) LetOldestFolderGo();
}

void Scanner::ReadShortcuts(const WalkFolder& folder, std::size_t index,
                            const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::optional<ShortcutKind> kind = KindOfFile(name, kinds_);
    if (!kind) continue;  // a name that ends in no extension of the kinds read
    file_path_.assign(path_);
    if (file_path_.back() != '/') file_path_ += '/';
    file_path_ += name;
    const ShortcutText text = ReadShortcutFile(fs_, *kind, file_path_, folder);
    if (!text.status.ok()) problems_.push_back({file_path_, text.status.reason()});
    if (text.shortcut) {
      catalog_.AddShortcut(index, name, TitleFromFileName(name, *kind), text.target, text.icon_file,
                           text.modified, *kind);
      if (text.target.empty()) no_address_.push_back(file_path_);
    }
    ++files_read_;
    if (progress_) progress_(files_read_);
  }
}

// Gives the next subfolder of the deepest level its section entry and
// enters it when it may; false when that level has none left.
bool Scanner::TakeNextSubfolder() {
  Level& level = levels_.back();
  if (level.next == level.subfolders.size()) return false;
  CutPathTo(level.path_size);
  if (path_.back() != '/') path_ += '/';
  const std::string name = std::move(level.subfolders[level.next++]);
  path_ += name;
  const std::size_t index = catalog_.AddFolder(level.entry, name, NameToUtf8(name));
  if (level.next == level.subfolders.size()) {
    level.subfolders = {};  // none left: no need to keep their names
    level.next = 0;
  }

  std::unique_ptr<WalkFolder> folder;
  if (const Status opened = fs_.OpenFolder(path_, level.folder.get(), &folder); !opened.ok()) {
    problems_.push_back({path_, opened.reason()});
  } else if (!folder->pseudo() && entered_.insert(folder->id()).second) {
    Enter(std::move(folder), name, index, path_);
  }
  return true;
}

// Takes the deepest level off the way down. The level above gets its folder
// back when it let it go and still has subfolders to give.
void Scanner::Leave() {
  const std::unique_ptr<WalkFolder> child = std::move(levels_.back().folder);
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
    (void)fs_.OpenFolder(path_, nullptr, &levels_[0].folder);
    if (levels_[0].folder != nullptr) ++open_levels_;
    first = 1;
  } else {
    CutPathTo(levels_[first - 1].path_size);
  }
  for (std::size_t i = first; i < levels_.size(); ++i) {
    if (path_.back() != '/') path_ += '/';
    path_ += levels_[i].name;
    (void)fs_.OpenFolder(path_, levels_[i - 1].folder.get(), &levels_[i].folder);
    if (levels_[i].folder != nullptr) ++open_levels_;
  }
  let_go_below_ = std::min(let_go_below_, first - 1);
  while (open_levels_ > kMostOpenFolders) LetOldestFolderGo();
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
