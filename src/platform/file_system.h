#pragma once

// The file system services the generation needs: walking a folder tree (each
// folder opened and listed once), listing a folder's subfolders, reading text
// files by line, and replacing a file atomically. SystemFileSystem is the
// real one (PosixFileSystem or WindowsFileSystem); tests wrap it to inject
// failures.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_text.h"
#include "platform/status.h"

namespace linkloom {

// Identity of a folder, to recognise one reached again through a link: the
// volume that holds it and its number there (on POSIX systems the device and
// the inode; on Windows the volume serial number and the file index).
struct FolderId {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};

// The identity of the file or folder at `path`, links followed. On failure
// *id is unchanged.
Status IdentityOf(const std::string& path, FolderId* id);

// A file known by its path and by its folder's identity with its own name,
// so that every path that leads to that folder names it too.
struct FileInFolder {
  std::string path;                // absolute and normal
  std::optional<FolderId> folder;  // none while its folder is not there

  // Whether the entry `name` of the folder `folder_id`, reached at
  // `folder_path`, is this file.
  bool Is(const FolderId& folder_id, std::string_view folder_path, std::string_view name) const;
};

// The file at `path` (absolute and normal), with its folder as it is now.
FileInFolder FindFileInFolder(const std::string& path);

// When a file or folder was last modified, from the epoch (1970-01-01T00:00:00Z
// is {0, 0}, a time like any other). A FileTime made without a value,
// FileTime{}, is unknown: a time that could not be read.
struct FileTime {
  static constexpr std::int64_t kUnknownSeconds = std::numeric_limits<std::int64_t>::min();

  std::int64_t seconds = kUnknownSeconds;
  std::int32_t nanoseconds = 0;

  bool known() const { return seconds != kUnknownSeconds; }
  friend bool operator==(const FileTime&, const FileTime&) = default;
};

// Takes the lines of a text file one at a time.
using LineHandler = std::function<void(std::string_view line)>;

// Splits the bytes of a file read whole into lines and decodes them as
// FileSystem::ReadLines does a file's.
void ReadLinesOf(std::string_view bytes, const LineHandler& on_line);

// What one reading of a folder finds, each list in listing order (see
// NameLess): the shortcut files, entries that are regular files (or links
// to them) whose names end in one of the endings asked for, in any letter
// case; and the subfolders (links to folders included). Hidden names (a
// leading ".") are left out.
struct FolderListing {
  std::vector<std::string> shortcut_files;
  std::vector<std::string> subfolders;
};

// A folder held open for a walk of its tree, so that its subfolders are
// found by name in it instead of by their whole path. Made by
// FileSystem::OpenFolder; destroying it lets the folder go.
class WalkFolder {
 public:
  virtual ~WalkFolder() = default;
  virtual FolderId id() const = 0;
  // Whether it lies on a pseudo file system (proc, sysfs, cgroup, devtmpfs,
  // ...; tmpfs is not one), whose folders hold no shortcuts to walk.
  virtual bool pseudo() const = 0;
  // When it was last modified, as it was when opened.
  virtual FileTime modified() const = 0;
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

// One file of a batch (FileBatchReader::Read).
struct BatchFile {
  const char* name = nullptr;  // looked up in the batch's folder
  std::size_t most_bytes = 0;  // a larger file is left unread
  bool read = false;           // whether `bytes` and `modified` hold the whole file
  std::string bytes;
  FileTime modified;
};

// Reads whole small files of a folder being walked, many at a time where the
// system can keep many reads in flight. Only regular files are read. A file
// it does not take whole (too large, not a regular file, any failure) is
// left unread, for the caller to read the ordinary way, which also tells why
// it could not be read. A reader serves one thread at a time.
class FileBatchReader {
 public:
  virtual ~FileBatchReader() = default;
  // Reads `files` of `folder` (made by the same file system's OpenFolder).
  virtual void Read(const WalkFolder& folder, std::vector<BatchFile>& files) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the folder at `path` (a link to a folder counts) for a walk; it
  // must be a folder that may be read and entered. With `parent`, the open
  // folder that holds it, only the last component of `path` is looked up, in
  // `parent`. On failure *folder is null.
  virtual Status OpenFolder(const std::string& path, const WalkFolder* parent,
                            std::unique_ptr<WalkFolder>* folder) = 0;

  // Reads `folder`, made by this file system's OpenFolder at `path`, once
  // for both lists; the shortcut files are those whose names end in one of
  // `endings` (".url", ".webloc", ...). On failure `listing` holds what was
  // read before it.
  virtual Status ListFolder(WalkFolder& folder, const std::string& path,
                            const std::vector<std::string>& endings, FolderListing* listing) = 0;

  // The folder that holds `child` (its ".."), opened again, when that is
  // still the folder `id`; null otherwise, as for a child reached through a
  // link. Lets a walk close folders it will come back to.
  virtual std::unique_ptr<WalkFolder> OpenParentAgain(const WalkFolder& child, FolderId id) = 0;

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
  virtual Status ReadLines(const std::string& path, const LineHandler& on_line) = 0;

  // ReadLines for a file of a folder being walked: `path` is the file's whole
  // path, and only its last component is looked up, in `folder` (made by this
  // file system's OpenFolder), so that deep trees cost no long lookups.
  // *modified (may be null) becomes the file's modification time.
  virtual Status ReadLinesIn(const WalkFolder& folder, const std::string& path,
                             const LineHandler& on_line, FileTime* modified) = 0;

  // Reads the whole of a small file of a folder being walked into *bytes,
  // looked up as ReadLinesIn does; *modified (may be null) becomes its
  // modification time. A file of more than `most_bytes` bytes, and anything
  // but a regular file, is refused without being read. On failure *bytes is
  // empty.
  virtual Status ReadFileIn(const WalkFolder& folder, const std::string& path,
                            std::size_t most_bytes, std::string* bytes, FileTime* modified) = 0;

  // Starts writing a file that will replace `path`. A replaced file keeps its
  // permission bits (0777 only) and, where the process may set them, its owner
  // and group; a new one gets the process's file mask. While the file exists,
  // SIGINT, SIGTERM and SIGHUP remove it before they end the process. (On
  // Windows: a replaced file keeps its attributes, and Ctrl+C, Ctrl+Break
  // and closing the console remove it.) On failure *file is null.
  virtual Status BeginReplace(const std::string& path, std::unique_ptr<ReplacementFile>* file) = 0;
  // A batch reader keeping up to `in_flight` reads under way. This one reads
  // nothing ahead, so that every file goes through ReadLinesIn and
  // ReadFileIn; the POSIX file system's reads ahead.
  virtual std::unique_ptr<FileBatchReader> NewBatchReader(unsigned in_flight);
};

class PosixFileSystem : public FileSystem {
 public:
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
  Status BeginReplace(const std::string& path, std::unique_ptr<ReplacementFile>* file) override;
  // Through io_uring where the kernel allows it.
  std::unique_ptr<FileBatchReader> NewBatchReader(unsigned in_flight) override;

 private:
  // Reads the file `name` of the open folder `folder_fd` (AT_FDCWD: the
  // working folder) line by line.
  Status ReadLinesAt(int folder_fd, const char* name, const LineHandler& on_line,
                     FileTime* modified);
};

// The file system of Windows: names are UTF-16 there, UTF-8 here; paths of
// any length through the "\\?\" prefix; a folder is known by its volume's
// serial number and its file index. Shortcut files are read by the reader
// threads one at a time (no batch reader).
class WindowsFileSystem : public FileSystem {
 public:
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
  Status BeginReplace(const std::string& path, std::unique_ptr<ReplacementFile>* file) override;
};

// The file system of the system the program runs on.
#ifdef _WIN32
using SystemFileSystem = WindowsFileSystem;
#else
using SystemFileSystem = PosixFileSystem;
#endif

// Listing order: ASCII letters compared without case, other bytes by value;
// names equal under that rule are ordered by their exact bytes.
bool NameLess(std::string_view a, std::string_view b);

// Whether `name` ends in one of `endings`, ASCII letters compared without
// case.
bool EndsInAny(std::string_view name, const std::vector<std::string>& endings);

}  // namespace linkloom
