#pragma once

// The file system services the generation needs: listing shortcut files and
// subfolders, reading text files by line, and replacing a file atomically.
// PosixFileSystem is the real one; tests wrap it to inject failures.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace linkloom {

// Identity of a folder, to recognise one reached again through a link.
struct FolderId {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};

// A file being written in place of another. Nothing is visible at the target
// path until Commit succeeds; destroying an uncommitted file removes it.
class ReplacementFile {
 public:
  virtual ~ReplacementFile() = default;
  // Appends bytes. A failure is kept and reported by Commit.
  virtual void Write(std::string_view bytes) = 0;
  // Completes the file and puts it at the target path. On failure the old
  // file there is untouched and the partial file is gone.
  virtual Status Commit() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Names of the shortcut files in `folder`: entries that are regular files
  // (or links to them), end in ".url" in any letter case and are not hidden,
  // in listing order (see NameLess).
  virtual Status ListShortcutFiles(const std::string& folder, std::vector<std::string>* names) = 0;

  // Names of the subfolders of `folder` (links to folders included, hidden
  // names left out), in listing order.
  virtual Status ListSubfolders(const std::string& folder, std::vector<std::string>* names) = 0;

  // The identity of `path` when it is a folder that can be entered.
  virtual Status EnterableFolder(const std::string& path, FolderId* id) = 0;

  // Reads the text file at `path` line by line; a line ends at CR LF, a lone
  // CR or a lone LF, and the terminator is not passed on. A file starting
  // with a UTF-16 byte-order mark is read as UTF-8 decoded from UTF-16 in
  // that byte order; a UTF-8 byte-order mark at the start and NUL characters
  // are not passed on. Reading always ends; lines passed before a read error
  // stand.
  virtual Status ReadLines(const std::string& path,
                           const std::function<void(std::string_view line)>& on_line) = 0;

  // Starts writing a file that will replace `path`. A replaced file keeps its
  // permission bits (0777 only) and, where the process may set them, its owner
  // and group; a new one gets the process's file mask. While the file exists,
  // SIGINT, SIGTERM and SIGHUP remove it before they end the process.
  virtual std::unique_ptr<ReplacementFile> BeginReplace(const std::string& path,
                                                        Status* status) = 0;
};

class FolderMemo;

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;

  Status ListShortcutFiles(const std::string& folder, std::vector<std::string>* names) override;
  Status ListSubfolders(const std::string& folder, std::vector<std::string>* names) override;
  Status EnterableFolder(const std::string& path, FolderId* id) override;
  Status ReadLines(const std::string& path,
                   const std::function<void(std::string_view line)>& on_line) override;
  std::unique_ptr<ReplacementFile> BeginReplace(const std::string& path, Status* status) override;

 private:
  std::string read_buffer_;  // reused from file to file
  // The last folder read, so that listing its shortcut files right after its
  // subfolders (as the scan does) reads it once when it has not changed.
  std::unique_ptr<FolderMemo> last_folder_;
};

// Listing order: ASCII letters compared without case, other bytes by value;
// names equal under that rule are ordered by their exact bytes.
bool NameLess(std::string_view a, std::string_view b);

// `folder` + name with one "/" between them.
std::string JoinPath(std::string_view folder, std::string_view name);

// The last component of a path ("/" for the root).
std::string_view LastComponent(std::string_view path);

}  // namespace linkloom
