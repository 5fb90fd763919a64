#pragma once

// A file system held in memory, for tests that need a tree of shortcut
// folders but not the disk: folders, files with their bytes and times, links
// to either (or to nothing), and entries that are neither, built in a line
// per entry. It keeps the FileSystem contract as the POSIX one does (paths,
// listing rules and order, identities of folders, line and whole-file
// reading, atomic replacement) and fails where a test asks it to, with the
// system's reason. Permission bits, owners and signals are not modelled:
// their tests stay on disk.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/status.h"

namespace linkloom::testing {

// One entry of a MemoryFileSystem, and its kind (memory_file_system.cpp).
struct MemoryEntry;
enum class MemoryKind : std::uint8_t;

class MemoryFileSystem : public FileSystem {
 public:
  // The modification time of every entry made without one, and of the files
  // a replacement puts in place: 2001-09-09T01:46:40Z.
  static constexpr FileTime kDefaultTime{1000000000, 0};

  MemoryFileSystem();
  ~MemoryFileSystem() override;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // --- Building the tree. Paths are absolute, with "/" between names; each
  // call makes the folders missing above its entry and follows links to
  // folders on the way. A path that cannot take the entry (a file on the way,
  // a folder where a file is to go, "." or "..", a relative path) throws
  // std::invalid_argument.

  // A file holding `bytes`, in place of anything there but a folder.
  void AddFile(const std::string& path, std::string_view bytes, FileTime modified = kDefaultTime);
  // A folder with those above it; one that is there already stays as it is.
  void AddFolder(const std::string& path);
  // A symbolic link to `target`, absolute or relative to the link's folder,
  // which need not exist.
  void AddLink(const std::string& path, const std::string& target);
  // An entry that is neither a file nor a folder, as a FIFO.
  void AddFifo(const std::string& path);
  // Removes the entry at `path` (a link itself, not what it leads to) and
  // everything below it. A folder held open by a walk then lists as empty.
  void Remove(const std::string& path);
  // The modification time of the file or folder `path` leads to.
  void SetModified(const std::string& path, FileTime modified);
  // Puts the folder `path` leads to on a pseudo file system (as /proc is),
  // with every folder below it.
  void MarkPseudo(const std::string& folder);

  // --- Failures, each with the reason the system would give. They belong
  // to the entry `path` leads to, so every path to it fails alike; building
  // and reading back pass them by.

  // The folder cannot be entered: it cannot be opened or listed, and nothing
  // below it can be reached. It still lists as a folder in its parent.
  void FailEntering(const std::string& folder, std::string reason = "Permission denied");
  // The file cannot be read: reading it fails before any line, and a batch
  // leaves it unread. It still lists as a file in its folder.
  void FailReading(const std::string& file, std::string reason = "Permission denied");
  // Replacements of the file at `path` (links in its folder's path followed)
  // fail at Commit, leaving the old file as it was.
  void FailCommit(const std::string& path, std::string reason = "No space left on device");

  // --- Reading back.

  // The bytes of the file `path` leads to; none when it leads to no file.
  std::optional<std::string> Contents(const std::string& path) const;
  // Every name in the folder `path` leads to, hidden ones included, in byte
  // order; empty when it leads to no folder.
  std::vector<std::string> Entries(const std::string& folder) const;

  // --- The FileSystem contract (file_system.h). Any thread may call them.
  Status OpenFolder(const std::string& path, const WalkFolder* parent,
                    std::unique_ptr<WalkFolder>* folder) override;
  Status ListFolder(WalkFolder& folder, const std::string& path,
                    const std::vector<std::string>& endings, FolderListing* listing) override;
  std::unique_ptr<WalkFolder> OpenParentAgain(const WalkFolder& child, FolderId id) override;
  Status ListSubfolders(const std::string& folder, std::vector<std::string>* names) override;
  Status EnterableFolder(const std::string& path, FolderId* id) override;
  Status ReadLines(const std::string& path, const LineHandler& on_line) override;
  Status ReadLinesIn(const WalkFolder& folder, const std::string& path, const LineHandler& on_line,
                     FileTime* modified) override;
  Status ReadFileIn(const WalkFolder& folder, const std::string& path, std::size_t most_bytes,
                    std::string* bytes, FileTime* modified) override;
  // The file is put in place at Commit; the ReplacementFile must not outlive
  // this file system.
  Status BeginReplace(const std::string& path, std::unique_ptr<ReplacementFile>* file) override;
  // Reads the small regular files of a batch whole, as the POSIX one does.
  std::unique_ptr<FileBatchReader> NewBatchReader(unsigned in_flight) override;

 private:
  using EntryPtr = std::shared_ptr<MemoryEntry>;
  class Replacement;
  class BatchReader;

  // Puts `bytes` in place of the file at `path`, unless that fails.
  Status Commit(const std::string& path, std::string bytes);
  // The folder a file at `path` goes in, and its name there; fails as
  // making the file there would.
  Status FolderFor(const std::string& path, EntryPtr* folder, std::string* name) const;
  // The folder the first `count` names of `path` lead to, made where
  // missing, links followed. Throws where there can be no such folder.
  EntryPtr MakeFolders(const std::string& path, std::size_t count);
  // A new entry of `kind` at `path`, in place of anything there but a
  // folder. Throws where the path cannot take it.
  EntryPtr Put(const std::string& path, MemoryKind kind);
  // What `path` leads to, for building and reading back: failures injected
  // do not count. Throws when it leads nowhere.
  EntryPtr Existing(const std::string& path) const;
  // A new entry of the given kind, with a number of its own.
  EntryPtr NewEntry(MemoryKind kind);

  mutable std::mutex mutex_;  // guards the whole tree
  EntryPtr root_;
  std::uint64_t next_number_ = 1;
  // Replacements that fail at Commit: by their folder's number and their
  // name, with the reason.
  std::map<std::pair<std::uint64_t, std::string>, std::string> commit_failures_;
};

// A folder of a MemoryFileSystem, made when this is made and named as a
// TempDir names its folder, so that a test reads the same on either.
class MemoryDir {
 public:
  MemoryDir(MemoryFileSystem& fs, std::string path);
  const std::string& path() const { return path_; }
  // The absolute path of `relative` inside this folder.
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

}  // namespace linkloom::testing
