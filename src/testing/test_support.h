#pragma once

// Helpers shared by the tests: temporary folders, files, environment
// variables, and stand-ins for the clock and the message boxes.

#include <array>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form/message_box.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/wake.h"

namespace linkloom::testing {

// A fresh folder under the system's temporary folder, removed with all its
// contents at the end of the test.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::string& path() const { return path_; }
  // The absolute path of `relative` inside this folder, its "/" written as
  // the system's separator.
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// The UTF-8 `path` as the standard library's path, whatever the system's
// own encoding of names; and back.
std::filesystem::path NativePath(const std::string& path);
std::string Utf8Path(const std::filesystem::path& path);

// Writes `content` to `path` exactly, creating missing folders.
void WriteFile(const std::string& path, std::string_view content);
void MakeFolder(const std::string& path);
std::string ReadFile(const std::string& path);

// How many times `part` stands in `text`, overlapping ones included.
std::size_t Count(std::string_view text, std::string_view part);
// The text between the first `open` at or after `from` and the `close`
// after it; empty when either is missing.
std::string Between(std::string_view text, std::string_view open, std::string_view close,
                    std::size_t from = 0);

// `text` as the bytes of a UTF-16 file in the given byte order, starting
// with its byte-order mark.
std::string Utf16File(std::u16string_view text, bool big_endian);

// Changes to environment variables, made in order: a name and its new
// value, or nullopt to unset it.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Makes `changes` to this process's environment, and when destroyed gives
// each variable back the value it had, or unsets it again.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(std::initializer_list<EnvironmentChanges::value_type> changes);
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment();

 private:
  EnvironmentChanges saved_;  // the values before, in the order of the changes
};

// Sets the environment variable `name` to `value`, or unsets it (nullopt).
void SetVariable(const std::string& name, const std::optional<std::string>& value);

// Makes `folder` the working folder; `entered()` tells whether it is.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::string& folder);
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;
  ~ScopedWorkingFolder();
  bool entered() const { return entered_; }

 private:
  std::string old_;
  bool entered_ = false;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(std::string text = "12/13/26 14:05:09") : text_(std::move(text)) {}
  std::string LocalDateTime() override { return text_; }

 private:
  std::string text_;
};

// Records every message shown and gives the answers queued in `answers`
// (OK when none is queued).
class ScriptedMessageBoxes : public MessageBoxService {
 public:
  struct Shown {
    std::string text;
    MessageCode code;
    std::string caption;
  };

  MessageAnswer Show(const std::string& text, MessageCode code,
                     const std::string& caption) override;

  std::vector<Shown> shown;
  std::deque<MessageAnswer> answers;
};

// Polls `condition` until it holds, for at most a minute: a wait for what
// another process or thread does, generous enough for a loaded machine,
// never a wait for time to pass. Returns whether it came to hold.
bool WaitUntil(const std::function<bool()>& condition);

// Whether this is the Windows build running under Wine, whose system
// services differ from Windows' own in a few known ways.
bool UnderWine();

// A wake handle (platform/wake.h) that a test makes ready: the reading end
// of a pipe on POSIX systems, a manual-reset event on Windows.
class TestWake {
 public:
  TestWake();
  TestWake(const TestWake&) = delete;
  TestWake& operator=(const TestWake&) = delete;
  ~TestWake();

  WakeHandle handle() const { return handle_; }
  // Makes handle() ready until DrainWake takes what it holds.
  void Set();

 private:
  WakeHandle handle_ = -1;
  WakeHandle setter_ = -1;  // the writing end of the pipe; unused on Windows
};

// The real file system, counting the walk's work on folders: a test of how
// the work grows with a tree counts it instead of timing it.
class CountingFileSystem : public SystemFileSystem {
 public:
  Status OpenFolder(const std::string& path, const WalkFolder* parent,
                    std::unique_ptr<WalkFolder>* folder) override;
  Status ListFolder(WalkFolder& folder, const std::string& path,
                    const std::vector<std::string>& endings, FolderListing* listing) override;
  std::unique_ptr<WalkFolder> OpenParentAgain(const WalkFolder& child, FolderId id) override;

  // Folders opened from their parent, or found again on the way back up.
  std::atomic<std::size_t> folders_opened{0};
  std::atomic<std::size_t> folders_listed{0};
};

// The real file system with failures injected by path: folders that cannot
// be entered, files that cannot be read, and a hook run before each folder
// of a walk is listed (to change the tree while a scan runs).
class FaultyFileSystem : public CountingFileSystem {
 public:
  Status OpenFolder(const std::string& path, const WalkFolder* parent,
                    std::unique_ptr<WalkFolder>* folder) override;
  Status ListFolder(WalkFolder& folder, const std::string& path,
                    const std::vector<std::string>& endings, FolderListing* listing) override;
  Status EnterableFolder(const std::string& path, FolderId* id) override;
  Status ReadLines(const std::string& path, const LineHandler& on_line) override;
  Status ReadLinesIn(const WalkFolder& folder, const std::string& path, const LineHandler& on_line,
                     FileTime* modified) override;
  Status ReadFileIn(const WalkFolder& folder, const std::string& path, std::size_t most_bytes,
                    std::string* bytes, FileTime* modified) override;
  // Reads nothing ahead, so that a scan on reader threads meets the failures too.
  std::unique_ptr<FileBatchReader> NewBatchReader(unsigned in_flight) override {
    return FileSystem::NewBatchReader(in_flight);
  }

  std::set<std::string> unenterable;  // folder paths, without a trailing "/"
  std::set<std::string> unreadable;   // file paths
  std::function<void(const std::string& folder)> before_listing;  // gets the folder's path
};

}  // namespace linkloom::testing
