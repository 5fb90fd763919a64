/*
 * Answers file system calls from a tree of shared entries that one mutex guards. Building calls go
 * down the tree with MakeFolders and Put, or find entries with a Lookup that passes injected
 * failures by; the contract calls use a Lookup that obeys them, and mostly ask Enterable or
 * Readable about what it found. A folder owns its entries and points back to its parent weakly, so
 * the two do not keep each other alive. MakeFolders, Put, Existing and FolderFor take no lock:
 * their callers hold it, and one thread must not lock the mutex twice.
 */
#include "testing/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "platform/whole_file.h"

namespace linkloom::testing {

enum class MemoryKind : std::uint8_t { kFolder, kFile, kLink, kOther };

struct MemoryEntry {
  MemoryKind kind = MemoryKind::kOther;
  std::uint64_t number = 0;  // its identity in the file system
  FileTime modified;
  std::string bytes;  // a file's bytes, a link's target
  std::map<std::string, std::shared_ptr<MemoryEntry>, std::less<>> entries;  // a folder's
  std::weak_ptr<MemoryEntry> parent;   // a folder's; none for the root and once removed
  bool pseudo = false;                 // a folder at the top of a pseudo file system
  std::optional<std::string> failure;  // why a folder cannot be entered, a file read
};

namespace {

using EntryPtr = std::shared_ptr<MemoryEntry>;

// The links one lookup follows before it gives up, as Linux's does.
constexpr int kMostLinks = 40;

// Every folder lies on one device.
constexpr std::uint64_t kDevice = 1;

// The number belongs to the entry and not to a path, so a folder reached through a link has the
// same id as when it is reached directly.
FolderId IdOf(const MemoryEntry& folder) {
  FolderId id;
  id.volume = kDevice;
  id.file = folder.number;
  return id;
}

// Empty names are dropped, so "/a//b/" gives "a" and "b", and "/" gives nothing. The views point
// into the caller's text, which must outlive them.
std::vector<std::string_view> NamesIn(std::string_view path) {
  std::vector<std::string_view> names;
  for (std::size_t start = 0; start <= path.size();) {
    // Without a further slash, find gives npos, which min turns into the end of the path; start
    // then becomes size + 1 and ends the loop.
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) names.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return names;
}

// The folder part of `path` and its last name ("/a/b/" gives "/a" and "b");
// false when it has no last name.
bool SplitPath(std::string_view path, std::string* folder, std::string* name) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  // The loop above leaves a lone "/" in place, so the root ends here with nothing after its slash.
  if (slash == std::string_view::npos || slash + 1 == path.size()) return false;
  *folder = slash == 0 ? "/" : path.substr(0, slash);
  *name = path.substr(slash + 1);
  return true;
}

bool IsHidden(std::string_view name) { return name.starts_with('.'); }

// Path lookups, counting the links they follow. A lookup for the walk meets
// the failures injected; one for building and reading back passes them.
class Lookup {
 public:
  Lookup(EntryPtr root, bool obey_failures) : root_(std::move(root)), obey_(obey_failures) {}

  // What `path` leads to from the folder `from` (from the root when it is
  // absolute), a link as its last name followed when `follow_last`.
  Status Find(const EntryPtr& from, std::string_view path, bool follow_last, EntryPtr* found) {
    // The count starts afresh for each search, so one Lookup can serve a whole listing without the
    // links of one entry counting against the next.
    links_ = 0;
    return Follow(from, path, follow_last, found);
  }

  // Find from the root, for a path that must be absolute.
  Status FindAbsolute(std::string_view path, bool follow_last, EntryPtr* found) {
    if (!path.starts_with('/')) return Status::Error("Not an absolute path");
    return Find(root_, path, follow_last, found);
  }

  // What the entry `entry` of `folder` is, a link taken as what it leads to;
  // a link that leads nowhere is neither file nor folder.
  MemoryKind KindOf(const EntryPtr& folder, const EntryPtr& entry) {
    if (entry->kind != MemoryKind::kLink) return entry->kind;
    EntryPtr target;
    // A link straight to a folder that cannot be entered still counts as a folder, because Follow
    // does not test the last thing it reaches. A link whose way leads through such a folder comes
    // out as kOther when failures are obeyed.
    return Find(folder, entry->bytes, true, &target).ok() ? target->kind : MemoryKind::kOther;
  }

 private:
  // Takes one name at a time, with `at` as the position so far. A link is resolved by a nested
  // call that starts from the folder holding the link, so a relative target is read from there,
  // and `found` is written only on success.
  Status Follow(const EntryPtr& from, std::string_view path, bool follow_last, EntryPtr* found) {
    EntryPtr at = path.starts_with('/') ? root_ : from;
    const std::vector<std::string_view> names = NamesIn(path);
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Tested before a name is taken, not after the last one: with a file at "/f", "/f/x" gives
      // ENOTDIR while "/f" is found. Callers that need a folder or a file must check the result
      // themselves.
      if (at->kind != MemoryKind::kFolder) return Status::FromErrno(ENOTDIR);
      if (obey_ && at->failure) return Status::Error(*at->failure);
      // This comes after the two checks above, so "." fails on a file or on a folder that cannot
      // be entered.
      if (names[i] == ".") continue;
      EntryPtr next;
      if (names[i] == "..") {
        // The root is its own parent. A removed folder has lost its parent, so ".." from it
        // becomes null and gives ENOENT below.
        next = at == root_ ? root_ : at->parent.lock();
      } else if (const auto entry = at->entries.find(names[i]); entry != at->entries.end()) {
        next = entry->second;
      }
      if (next == nullptr) return Status::FromErrno(ENOENT);
      // A link in the middle of a path is followed whatever `follow_last` says; only a link as the
      // last name can be returned as itself.
      if (next->kind == MemoryKind::kLink && (follow_last || i + 1 < names.size())) {
        // Nested calls share the count, so a link that leads to itself ends with ELOOP at the 41st
        // step instead of recursing without end.
        if (++links_ > kMostLinks) return Status::FromErrno(ELOOP);
        // Keeps the link alive under its own name, because the nested call reads its bytes while
        // `next` is there to receive the result.
        const EntryPtr link = std::move(next);
        if (Status followed = Follow(at, link->bytes, true, &next); !followed.ok()) {
          return followed;
        }
      }
      at = std::move(next);
    }
    *found = std::move(at);
    return Status();
  }

  EntryPtr root_;
  bool obey_;
  int links_ = 0;
};

// Whether `entry` may be entered as a folder.
Status Enterable(const MemoryEntry& entry) {
  if (entry.kind != MemoryKind::kFolder) return Status::FromErrno(ENOTDIR);
  if (entry.failure) return Status::Error(*entry.failure);
  return Status();
}

// Whether `entry` may be read as a file.
Status Readable(const MemoryEntry& entry) {
  // The injected reason goes first, so reading a folder marked by FailEntering reports that reason
  // and not "Not a regular file".
  if (entry.failure) return Status::Error(*entry.failure);
  if (entry.kind != MemoryKind::kFile) return Status::Error("Not a regular file");
  return Status();
}

// Whether `folder`, or a folder above it, was put on a pseudo file system.
bool OnPseudoFileSystem(EntryPtr folder) {
  // The climb ends after the root, which has no parent. For a folder already removed, only its own
  // mark counts.
  for (; folder != nullptr; folder = folder->parent.lock()) {
    if (folder->pseudo) return true;
  }
  return false;
}

// An open folder as the walk holds it. Id, pseudo mark and time are copied when it is opened, so
// later changes to the tree do not show in them, while its entries are read live through the
// shared pointer. That pointer also keeps the entry in existence after Remove.
class MemoryWalkFolder : public WalkFolder {
 public:
  explicit MemoryWalkFolder(EntryPtr folder)
      : folder_(std::move(folder)),
        id_(IdOf(*folder_)),
        pseudo_(OnPseudoFileSystem(folder_)),
        modified_(folder_->modified) {}

  FolderId id() const override { return id_; }
  bool pseudo() const override { return pseudo_; }
  FileTime modified() const override { return modified_; }
  const EntryPtr& folder() const { return folder_; }

 private:
  // Must stay the first member: the initializers of the others read it, and members are
  // initialized in the order they are declared.
  EntryPtr folder_;
  FolderId id_;
  bool pseudo_;
  FileTime modified_;
};

// The cast is unchecked, so `folder` must be a MemoryWalkFolder. The reference returned lasts as
// long as that object does.
const EntryPtr& FolderOf(const WalkFolder& folder) {
  return static_cast<const MemoryWalkFolder&>(folder).folder();
}

// Takes `entry` and everything below it out of the tree; folders held open
// keep no entries, as a folder removed from a disk has none.
void Detach(MemoryEntry& entry) {
  // Children go first, while the map still holds them. Links are not followed: a link has no
  // entries of its own, so its target stays in the tree.
  for (auto& [name, child] : entry.entries) Detach(*child);
  entry.entries.clear();
  entry.parent.reset();
}

// The entries map runs in byte order; listings need the order of NameLess instead.
void Sort(std::vector<std::string>* names) {
  std::sort(names->begin(), names->end(),
            [](const std::string& a, const std::string& b) { return NameLess(a, b); });
}

}  // namespace

// --- Building the tree and reading it back ---------------------------------

MemoryFileSystem::MemoryFileSystem() : root_(NewEntry(MemoryKind::kFolder)) {}

MemoryFileSystem::~MemoryFileSystem() = default;

EntryPtr MemoryFileSystem::NewEntry(MemoryKind kind) {
  auto entry = std::make_shared<MemoryEntry>();
  entry->kind = kind;
  entry->number = next_number_++;
  entry->modified = kDefaultTime;
  return entry;
}

// `count` must not exceed the number of names in `path`, as it is not checked here. A count of 0
// gives the root.
EntryPtr MemoryFileSystem::MakeFolders(const std::string& path, std::size_t count) {
  const std::vector<std::string_view> names = NamesIn(path);
  // Put relies on this check too, and gets it even for a count of 0.
  if (!path.starts_with('/')) throw std::invalid_argument("not an absolute path: " + path);
  EntryPtr at = root_;
  for (std::size_t i = 0; i < count; ++i) {
    if (names[i] == "." || names[i] == "..") {
      throw std::invalid_argument("\".\" or \"..\" in " + path);
    }
    // Indexing adds an empty slot for a missing name, and being a reference, `next` lets the new
    // folder be stored straight into it.
    EntryPtr& next = at->entries[std::string(names[i])];
    if (next == nullptr) {
      next = NewEntry(MemoryKind::kFolder);
      next->parent = at;
    }
    // A separate copy, so that following a link moves only the position and does not overwrite the
    // link's slot in the tree.
    EntryPtr folder = next;
    if (next->kind == MemoryKind::kLink &&
        !Lookup(root_, false).Find(at, next->bytes, true, &folder).ok()) {
      throw std::invalid_argument("a link that leads nowhere on the way to " + path);
    }
    if (folder->kind != MemoryKind::kFolder) {
      throw std::invalid_argument("no folder on the way to " + path);
    }
    at = std::move(folder);
  }
  return at;
}

EntryPtr MemoryFileSystem::Put(const std::string& path, MemoryKind kind) {
  const std::vector<std::string_view> names = NamesIn(path);
  // Ruling out an empty list first also keeps size() - 1 below from wrapping round.
  if (names.empty() || names.back() == "." || names.back() == "..") {
    throw std::invalid_argument("no name for an entry in " + path);
  }
  const EntryPtr folder = MakeFolders(path, names.size() - 1);
  EntryPtr& entry = folder->entries[std::string(names.back())];
  // The last name is not followed, so a link here, even one to a folder, is replaced itself.
  if (entry != nullptr && entry->kind == MemoryKind::kFolder) {
    throw std::invalid_argument("a folder is at " + path);
  }
  // A fresh entry instead of a change to the old one, so a failure set by FailReading on the old
  // file does not pass to the new.
  entry = NewEntry(kind);
  return entry;
}

EntryPtr MemoryFileSystem::Existing(const std::string& path) const {
  EntryPtr found;
  if (!Lookup(root_, false).FindAbsolute(path, true, &found).ok()) {
    throw std::invalid_argument("nothing at " + path);
  }
  return found;
}

void MemoryFileSystem::AddFile(const std::string& path, std::string_view bytes, FileTime modified) {
  const std::lock_guard lock(mutex_);
  const EntryPtr file = Put(path, MemoryKind::kFile);
  file->bytes = bytes;
  file->modified = modified;
}

void MemoryFileSystem::AddFolder(const std::string& path) {
  const std::lock_guard lock(mutex_);
  MakeFolders(path, NamesIn(path).size());
}

void MemoryFileSystem::AddLink(const std::string& path, const std::string& target) {
  const std::lock_guard lock(mutex_);
  // The target is stored unchecked and resolved at each lookup, so what it names may be added,
  // replaced or removed later.
  Put(path, MemoryKind::kLink)->bytes = target;
}

void MemoryFileSystem::AddFifo(const std::string& path) {
  const std::lock_guard lock(mutex_);
  Put(path, MemoryKind::kOther);
}

void MemoryFileSystem::Remove(const std::string& path) {
  const std::lock_guard lock(mutex_);
  std::string folder_path, name;
  if (!SplitPath(path, &folder_path, &name)) throw std::invalid_argument("no entry at " + path);
  // Only the folder part is looked up with links followed; the last name is taken from the map as
  // it is, so a link is removed and not its target.
  const EntryPtr folder = Existing(folder_path);
  const auto entry = folder->entries.find(name);
  if (entry == folder->entries.end()) throw std::invalid_argument("nothing at " + path);
  // Must come before the erase: an open walk may still share this entry, and would otherwise go on
  // listing what was below it.
  Detach(*entry->second);
  folder->entries.erase(entry);
}

void MemoryFileSystem::SetModified(const std::string& path, FileTime modified) {
  const std::lock_guard lock(mutex_);
  Existing(path)->modified = modified;
}

void MemoryFileSystem::MarkPseudo(const std::string& folder) {
  const std::lock_guard lock(mutex_);
  const EntryPtr entry = Existing(folder);
  if (entry->kind != MemoryKind::kFolder) throw std::invalid_argument("no folder at " + folder);
  entry->pseudo = true;
}

void MemoryFileSystem::FailEntering(const std::string& folder, std::string reason) {
  const std::lock_guard lock(mutex_);
  const EntryPtr entry = Existing(folder);
  if (entry->kind != MemoryKind::kFolder) throw std::invalid_argument("no folder at " + folder);
  entry->failure = std::move(reason);
}

void MemoryFileSystem::FailReading(const std::string& file, std::string reason) {
  const std::lock_guard lock(mutex_);
  const EntryPtr entry = Existing(file);
  if (entry->kind != MemoryKind::kFile) throw std::invalid_argument("no file at " + file);
  entry->failure = std::move(reason);
}

void MemoryFileSystem::FailCommit(const std::string& path, std::string reason) {
  const std::lock_guard lock(mutex_);
  std::string folder, name;
  if (!SplitPath(path, &folder, &name)) throw std::invalid_argument("no file at " + path);
  // Keyed by folder and name and not by path, so other paths to the same folder meet the failure
  // too, and the file need not exist yet.
  commit_failures_[{Existing(folder)->number, name}] = std::move(reason);
}

std::optional<std::string> MemoryFileSystem::Contents(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  EntryPtr found;
  if (!Lookup(root_, false).FindAbsolute(path, true, &found).ok()) return std::nullopt;
  // An empty file gives an empty string, which differs from the nullopt given here for a folder or
  // a FIFO.
  if (found->kind != MemoryKind::kFile) return std::nullopt;
  return found->bytes;
}

std::vector<std::string> MemoryFileSystem::Entries(const std::string& folder) const {
  const std::lock_guard lock(mutex_);
  EntryPtr found;
  std::vector<std::string> names;
  if (!Lookup(root_, false).FindAbsolute(folder, true, &found).ok()) return names;
  for (const auto& [name, entry] : found->entries) names.push_back(name);
  return names;
}

// --- The FileSystem contract -------------------------------------------------

Status MemoryFileSystem::OpenFolder(const std::string& path, const WalkFolder* parent,
                                    std::unique_ptr<WalkFolder>* folder) {
  folder->reset();
  const std::lock_guard lock(mutex_);
  Lookup lookup(root_, true);
  EntryPtr found;
  // With a parent open, only the last name of `path` is looked up, from the folder held. If that
  // folder has been removed meanwhile, it has no entries and the name gives ENOENT.
  Status status = parent != nullptr
                      ? lookup.Find(FolderOf(*parent), LastComponent(path), true, &found)
                      : lookup.FindAbsolute(path, true, &found);
  // The lookup does not test the folder it ends at, so that is done here.
  if (status.ok()) status = Enterable(*found);
  if (status.ok()) *folder = std::make_unique<MemoryWalkFolder>(found);
  return status;
}

Status MemoryFileSystem::ListFolder(WalkFolder& folder, const std::string&,
                                    const std::vector<std::string>& endings,
                                    FolderListing* listing) {
  listing->shortcut_files.clear();
  listing->subfolders.clear();
  const std::lock_guard lock(mutex_);
  const EntryPtr& at = FolderOf(folder);
  Lookup lookup(root_, true);
  for (const auto& [name, entry] : at->entries) {
    if (IsHidden(name)) continue;
    // A link is listed by what it leads to but under its own name, and it is this name that must
    // have one of the endings. FIFOs and links to nowhere match neither branch and are left out.
    const MemoryKind kind = lookup.KindOf(at, entry);
    if (kind == MemoryKind::kFolder) {
      listing->subfolders.push_back(name);
    } else if (kind == MemoryKind::kFile && EndsInAny(name, endings)) {
      listing->shortcut_files.push_back(name);
    }
  }
  Sort(&listing->shortcut_files);
  Sort(&listing->subfolders);
  return Status();
}

std::unique_ptr<WalkFolder> MemoryFileSystem::OpenParentAgain(const WalkFolder& child,
                                                              FolderId id) {
  const std::lock_guard lock(mutex_);
  const EntryPtr& folder = FolderOf(child);
  // As with ".." in a lookup, the root is its own parent; a removed folder has none and gives
  // null.
  const EntryPtr parent = folder == root_ ? root_ : folder->parent.lock();
  // The caller's id guards against carrying on in another folder than the one it left.
  if (parent == nullptr || parent->failure || !(IdOf(*parent) == id)) return nullptr;
  return std::make_unique<MemoryWalkFolder>(parent);
}

Status MemoryFileSystem::ListSubfolders(const std::string& folder,
                                        std::vector<std::string>* names) {
  names->clear();
  const std::lock_guard lock(mutex_);
  Lookup lookup(root_, true);
  EntryPtr found;
  Status status = lookup.FindAbsolute(folder, true, &found);
  if (status.ok()) status = Enterable(*found);
  if (!status.ok()) return status;
  for (const auto& [name, entry] : found->entries) {
    if (!IsHidden(name) && lookup.KindOf(found, entry) == MemoryKind::kFolder) {
      names->push_back(name);
    }
  }
  Sort(names);
  return Status();
}

Status MemoryFileSystem::EnterableFolder(const std::string& path, FolderId* id) {
  const std::lock_guard lock(mutex_);
  EntryPtr found;
  Status status = Lookup(root_, true).FindAbsolute(path, true, &found);
  if (status.ok()) status = Enterable(*found);
  // The id is written only on success; after a failure the caller's value is unchanged.
  if (status.ok()) *id = IdOf(*found);
  return status;
}

Status MemoryFileSystem::ReadLines(const std::string& path, const LineHandler& on_line) {
  std::string bytes;
  {
    const std::lock_guard lock(mutex_);
    EntryPtr found;
    Status status = Lookup(root_, true).FindAbsolute(path, true, &found);
    if (status.ok()) status = Readable(*found);
    if (!status.ok()) return status;
    // A copy, so the handler still gets the old lines if it replaces or removes this very file.
    bytes = found->bytes;
  }
  ReadLinesOf(bytes, on_line);  // outside the lock: the handler may call back
  return Status();
}

Status MemoryFileSystem::ReadLinesIn(const WalkFolder& folder, const std::string& path,
                                     const LineHandler& on_line, FileTime* modified) {
  std::string bytes;
  // No lock is held here, since ReadFileIn takes it and has let it go before the handler runs. No
  // size is above npos, so the limit cannot refuse a file.
  const Status status = ReadFileIn(folder, path, std::string::npos, &bytes, modified);
  if (status.ok()) ReadLinesOf(bytes, on_line);
  return status;
}

Status MemoryFileSystem::ReadFileIn(const WalkFolder& folder, const std::string& path,
                                    std::size_t most_bytes, std::string* bytes,
                                    FileTime* modified) {
  bytes->clear();
  const std::lock_guard lock(mutex_);
  EntryPtr found;
  Status status = Lookup(root_, true).Find(FolderOf(folder), LastComponent(path), true, &found);
  if (status.ok()) status = Readable(*found);
  if (!status.ok()) return status;
  // Set before the size check, so a file that is too large still reports its time.
  if (modified != nullptr) *modified = found->modified;
  // The limit itself is allowed: with most_bytes 10, a file of 10 bytes is read and one of 11 is
  // refused.
  if (found->bytes.size() > most_bytes) return FileTooLargeToReadWhole(most_bytes);
  *bytes = found->bytes;
  return Status();
}

// Holds the new file's bytes until Commit puts them in place.
class MemoryFileSystem::Replacement : public ReplacementFile {
 public:
  Replacement(MemoryFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  // The bytes are moved out, so one Replacement can put them in place only once. Dropping it
  // without a Commit leaves the tree as it was.
  Status Commit() override { return fs_.Commit(path_, std::move(bytes_)); }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::string bytes_;
};

Status MemoryFileSystem::BeginReplace(const std::string& path,
                                      std::unique_ptr<ReplacementFile>* file) {
  file->reset();
  const std::lock_guard lock(mutex_);
  EntryPtr folder;
  std::string name;
  // Reports a path that cannot be written before any bytes are collected. The folder found is not
  // kept: Commit looks again, as the tree may change in between.
  if (Status status = FolderFor(path, &folder, &name); !status.ok()) return status;
  *file = std::make_unique<Replacement>(*this, path);
  return Status();
}

Status MemoryFileSystem::Commit(const std::string& path, std::string bytes) {
  const std::lock_guard lock(mutex_);
  EntryPtr folder;
  std::string name;
  if (Status status = FolderFor(path, &folder, &name); !status.ok()) return status;
  // Checked before the tree is touched, so the old file stays whole when the replacement fails.
  if (const auto failure = commit_failures_.find({folder->number, name});
      failure != commit_failures_.end()) {
    return Status::Error(failure->second);
  }
  const EntryPtr file = NewEntry(MemoryKind::kFile);
  file->bytes = std::move(bytes);
  // Swaps the entry in one step under the lock, so a reader finds the old file or the new one. A
  // link at this name is replaced itself, and its target keeps its bytes.
  folder->entries[name] = file;
  return Status();
}

Status MemoryFileSystem::FolderFor(const std::string& path, EntryPtr* folder,
                                   std::string* name) const {
  std::string folder_path;
  if (!path.starts_with('/')) return Status::Error("Not an absolute path");
  if (!SplitPath(path, &folder_path, name)) return Status::FromErrno(EISDIR);  // the root
  Status status = Lookup(root_, true).FindAbsolute(folder_path, true, folder);
  if (status.ok()) status = Enterable(**folder);
  if (!status.ok()) return status;
  // The last name is looked up without following it, so a link to a folder is not refused as a
  // folder would be.
  const auto entry = (*folder)->entries.find(*name);
  if (entry != (*folder)->entries.end() && entry->second->kind == MemoryKind::kFolder) {
    return Status::FromErrno(EISDIR);
  }
  return Status();
}

// Reads the small regular files of a batch under one lock; it leaves the
// rest to ReadLinesIn and ReadFileIn, which tell why they cannot be read.
class MemoryFileSystem::BatchReader : public FileBatchReader {
 public:
  explicit BatchReader(MemoryFileSystem& fs) : fs_(fs) {}

  void Read(const WalkFolder& folder, std::vector<BatchFile>& files) override {
    // Held for the whole batch, so its files are all read from one state of the tree.
    const std::lock_guard lock(fs_.mutex_);
    for (BatchFile& file : files) {
      EntryPtr found;
      // A file passed over here keeps the `read` flag it came with, and the rest of the batch goes
      // on.
      if (!Lookup(fs_.root_, true).Find(FolderOf(folder), file.name, true, &found).ok() ||
          !Readable(*found).ok() || found->bytes.size() > file.most_bytes) {
        continue;
      }
      file.bytes = found->bytes;
      file.modified = found->modified;
      file.read = true;
    }
  }

 private:
  MemoryFileSystem& fs_;
};

// The number in flight has no use where reading is a copy in memory. The reader refers to this
// file system and must not outlive it.
std::unique_ptr<FileBatchReader> MemoryFileSystem::NewBatchReader(unsigned) {
  return std::make_unique<BatchReader>(*this);
}

MemoryDir::MemoryDir(MemoryFileSystem& fs, std::string path) : path_(std::move(path)) {
  // Uses the member, since the parameter has been moved from. A relative path throws here.
  fs.AddFolder(path_);
}

std::string MemoryDir::operator/(std::string_view relative) const {
  return JoinPath(path_, relative);
}

}  // namespace linkloom::testing
