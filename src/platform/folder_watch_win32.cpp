// The folder watch on Windows: ReadDirectoryChangesW on each watched folder.
//
// Each folder is opened for overlapped reads of its changes, with a
// completion routine instead of an event: the routine runs as an APC in the
// thread that started the read, during an alertable wait, and starts the
// next read itself. Wait therefore waits only on the wake handles, alertably
// (WaitForMultipleObjectsEx), however many folders are watched: nothing is
// bound by the 64 handles one wait may take, and no thread of its own is
// needed. The watch serves the one thread that calls Watch and Wait.
//
// A folder's own watch is not told of the folder itself being renamed, and
// a removed folder may linger as "delete pending" while a handle holds it.
// So a watched folder whose parent is not watched (the shortcut folder, and
// any other top of what is watched) has a second read on its parent that
// tells of its name going, and every read that ends looks whether its
// folder is being deleted; a folder removed or pending deletion is let go at
// once so that it can go (Windows ends the read of a folder being deleted
// with an error). Wine 8 does neither: it ends no read of a removed folder
// and says none is pending deletion, so there a removed watched folder
// stays, empty, until the watch lets it go.

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>

#include "platform/ascii.h"
#include "platform/file_system.h"
#include "platform/folder_watch.h"
#include "platform/win32_text.h"

namespace linkloom {
namespace {

// What a folder's read is told of: names coming, going and renamed, and
// files written or their times or attributes changed.
constexpr DWORD kNotifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE |
                                FILE_NOTIFY_CHANGE_ATTRIBUTES;
// A read of a parent for the name of its watched child: names alone.
constexpr DWORD kParentFilter = FILE_NOTIFY_CHANGE_DIR_NAME;

// The system's buffer of changes for a read; changes beyond it are lost and
// the read ends with no record, which counts as a change. 64 KiB is the
// most a read of a folder on a network share may ask.
constexpr DWORD kBufferBytes = 64 * 1024;

class WindowsFolderWatch;

// One read of changes in flight: the open folder, its buffer, and what it
// watches. It lives until its last read has ended, so that the system never
// writes into freed memory: a read cancelled still runs its routine, which
// then deletes it.
struct Reader {
  WindowsFolderWatch* watch = nullptr;
  Handle folder;
  OVERLAPPED overlapped{};
  std::unique_ptr<DWORD[]> buffer;  // DWORD-aligned, as the records are
  std::string path;                 // the watched folder (UTF-8, as given)
  FolderId id;
  // For a read of a parent: the name of the watched child whose going it
  // tells of; empty for a read of the watched folder itself.
  std::string child;
  bool reading = false;  // a read is in flight
  bool retired = false;  // cancelled; its routine deletes it
};

// Whether opening a folder failed because it is no folder that may be
// watched any longer: gone, going, replaced by a file, or not allowed.
bool IsGone(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_ACCESS_DENIED || error == ERROR_DIRECTORY || error == ERROR_DELETE_PENDING;
}

// Whether `path` is a folder, links followed; false for anything else and
// for what is not there any longer.
bool IsFolder(const std::string& path) {
  const Handle entry(::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  return entry.valid() && ::GetFileInformationByHandle(entry.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether the open folder is being deleted: removed, but kept by a handle.
bool DeletePending(HANDLE folder) {
  FILE_STANDARD_INFO info{};
  return ::GetFileInformationByHandleEx(folder, FileStandardInfo, &info, sizeof info) &&
         info.DeletePending;
}

VOID CALLBACK ReadEnded(DWORD error, DWORD bytes, OVERLAPPED* overlapped);

class WindowsFolderWatch : public FolderWatch {
 public:
  explicit WindowsFolderWatch(std::vector<std::string> endings) : endings_(std::move(endings)) {}

  // Cancels every read and waits, alertably, for their routines to run: only
  // then may the readers go.
  ~WindowsFolderWatch() override {
    for (auto& [path, reader] : readers_) Retire(reader);
    for (auto& [path, reader] : parent_readers_) Retire(reader);
    readers_.clear();
    parent_readers_.clear();
    while (in_flight_ > 0) ::SleepEx(INFINITE, TRUE);
  }

  Status Watch(const std::set<std::string>& folders, std::size_t* added) override {
    if (added != nullptr) *added = 0;
    for (auto it = readers_.begin(); it != readers_.end();) {
      if (folders.contains(it->first)) {
        ++it;
      } else {
        Retire(it->second);
        it = readers_.erase(it);
      }
    }
    for (const std::string& folder : folders) {
      if (readers_.contains(folder)) continue;
      std::unique_ptr<Reader> reader;
      if (const DWORD error = Open(folder, std::string(), &reader); error != ERROR_SUCCESS) {
        // A folder gone since it was found is not a failure of the watch:
        // its parent's watch tells of it.
        if (IsGone(error)) continue;
        return WindowsError(error);
      }
      readers_.emplace(folder, reader.release());
      if (added != nullptr) ++*added;
    }
    WatchParents(folders);
    return Status();
  }

  void KnowSubfolders(std::set<std::string> paths) override { subfolders_ = std::move(paths); }

  void Ignore(std::vector<FileInFolder> files) override { ignored_ = std::move(files); }

  WatchWait Wait(std::chrono::milliseconds timeout, const std::vector<WakeHandle>& wake,
                 std::size_t* woken) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The handles to wait on, without those that are none (-1), and the
    // index each has in `wake`.
    std::vector<HANDLE> handles;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < wake.size() && handles.size() < MAXIMUM_WAIT_OBJECTS; ++i) {
      if (wake[i] == -1) continue;
      handles.push_back(reinterpret_cast<HANDLE>(wake[i]));
      index.push_back(i);
    }
    for (;;) {
      if (changed_) {
        changed_ = false;
        return WatchWait::kChange;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      const DWORD wait =
          static_cast<DWORD>(std::clamp<std::int64_t>(left.count(), 0, std::int64_t{INFINITE} - 1));
      const DWORD result = handles.empty()
                               ? ::SleepEx(wait, TRUE)
                               : ::WaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()),
                                                            handles.data(), FALSE, wait, TRUE);
      if (result == WAIT_IO_COMPLETION) continue;  // routines ran: see what they found
      if (!handles.empty() && result < WAIT_OBJECT_0 + handles.size()) {
        if (woken != nullptr) *woken = index[result - WAIT_OBJECT_0];
        return WatchWait::kWake;
      }
      if (!handles.empty() && result >= WAIT_ABANDONED_0 &&
          result < WAIT_ABANDONED_0 + handles.size()) {
        if (woken != nullptr) *woken = index[result - WAIT_ABANDONED_0];
        return WatchWait::kWake;
      }
      if (result == WAIT_FAILED) return WatchWait::kFailed;
      // The time ran out; a read that ended meanwhile is still seen.
      if (changed_) {
        changed_ = false;
        return WatchWait::kChange;
      }
      return WatchWait::kTimeout;
    }
  }

  // What a read's routine does when the read ends (see ReadEnded).
  void Ended(Reader* reader, DWORD error, DWORD bytes) {
    --in_flight_;
    reader->reading = false;
    if (reader->retired) {
      delete reader;
      return;
    }
    if (error == ERROR_OPERATION_ABORTED) return;  // the folder's handle went
    bool relevant = false;
    if (error == ERROR_NOTIFY_ENUM_DIR || (error == ERROR_SUCCESS && bytes == 0)) {
      relevant = true;  // changes were lost
    } else if (error == ERROR_SUCCESS) {
      relevant = Relevant(*reader, bytes);
    }
    const bool gone = error != ERROR_SUCCESS && error != ERROR_NOTIFY_ENUM_DIR;
    if (gone || DeletePending(reader->folder.get()) || !StartRead(reader)) {
      // The folder is gone, or going: it is let go, and its going is a
      // change (for a parent's read, that of its child too).
      relevant = true;
      Forget(reader);
    }
    changed_ = changed_ || relevant;
  }

 private:
  // Opens `folder` and starts its first read, into *reader; for a parent's
  // read, `child` names the watched child. Returns the system's error, and
  // then *reader is null.
  DWORD Open(const std::string& folder, std::string child, std::unique_ptr<Reader>* reader) {
    reader->reset();
    Handle handle(
        ::CreateFileW(SystemPath(folder).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!handle.valid()) return ::GetLastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return ERROR_DIRECTORY;
    }
    auto opened = std::make_unique<Reader>();
    opened->watch = this;
    opened->folder = std::move(handle);
    opened->buffer = std::make_unique<DWORD[]>(kBufferBytes / sizeof(DWORD));
    opened->path = folder;
    opened->id = {(std::uint64_t{info.dwVolumeSerialNumber}),
                  (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    opened->child = std::move(child);
    if (!StartRead(opened.get())) return ::GetLastError();
    *reader = std::move(opened);
    return ERROR_SUCCESS;
  }

  bool StartRead(Reader* reader) {
    reader->overlapped = OVERLAPPED{};
    if (!::ReadDirectoryChangesW(reader->folder.get(), reader->buffer.get(), kBufferBytes, FALSE,
                                 reader->child.empty() ? kNotifyFilter : kParentFilter, nullptr,
                                 &reader->overlapped, ReadEnded)) {
      return false;
    }
    reader->reading = true;
    ++in_flight_;
    return true;
  }

  // Watches the parent of each watched folder whose parent is not watched
  // itself, for that folder's name going; lets go of the others.
  void WatchParents(const std::set<std::string>& folders) {
    std::set<std::string> tops;
    for (const std::string& folder : folders) {
      const std::string parent(FolderOfPath(folder));
      if (!parent.empty() && parent != folder && !folders.contains(parent)) tops.insert(folder);
    }
    for (auto it = parent_readers_.begin(); it != parent_readers_.end();) {
      if (tops.contains(it->first) && readers_.contains(it->first)) {
        ++it;
      } else {
        Retire(it->second);
        it = parent_readers_.erase(it);
      }
    }
    for (const std::string& top : tops) {
      if (parent_readers_.contains(top) || !readers_.contains(top)) continue;
      std::unique_ptr<Reader> reader;
      // Without a parent's read, the folder's own still tells of what
      // happens in it; its parent may well be one that cannot be read.
      if (Open(std::string(FolderOfPath(top)), std::string(LastComponent(top)), &reader) ==
          ERROR_SUCCESS) {
        parent_readers_.emplace(top, reader.release());
      }
    }
  }

  // Whether the records of a read that ended tell of a relevant change.
  // Every record is looked at: a folder that came is known from then on.
  bool Relevant(Reader& reader, DWORD bytes) {
    bool relevant = false;
    const auto* base = reinterpret_cast<const unsigned char*>(reader.buffer.get());
    constexpr DWORD kHead = offsetof(FILE_NOTIFY_INFORMATION, FileName);
    for (DWORD at = 0; at + kHead <= bytes;) {
      const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + at);
      if (at + kHead + record->FileNameLength > bytes) break;
      const std::string name =
          WideToUtf8(std::wstring_view(record->FileName, record->FileNameLength / sizeof(WCHAR)));
      relevant = (reader.child.empty() ? RelevantIn(reader, record->Action, name)
                                       : RelevantForChild(reader, record->Action, name)) ||
                 relevant;
      if (record->NextEntryOffset == 0) break;
      at += record->NextEntryOffset;
    }
    return relevant;
  }

  bool RelevantForChild(const Reader& reader, DWORD action, std::string_view name) const {
    return (action == FILE_ACTION_REMOVED || action == FILE_ACTION_RENAMED_OLD_NAME) &&
           EqualsIgnoringAsciiCase(name, reader.child);
  }

  bool RelevantIn(const Reader& reader, DWORD action, std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    const std::string path = JoinPath(reader.path, name);
    switch (action) {
      case FILE_ACTION_ADDED:
      case FILE_ACTION_RENAMED_NEW_NAME:
        // A folder, or a link to one, that came; known from then on.
        if (IsFolder(path)) {
          subfolders_.insert(path);
          return true;
        }
        break;
      case FILE_ACTION_REMOVED:
      case FILE_ACTION_RENAMED_OLD_NAME:
        if (subfolders_.contains(path)) return true;
        break;
      default:
        // A folder is "modified" whenever what it holds changes: what
        // changed in it is its own watch's to tell.
        if (IsFolder(path)) return false;
        break;
    }
    return EndsInAny(name, endings_) && !IsIgnored(reader, name);
  }

  bool IsIgnored(const Reader& reader, std::string_view name) const {
    return std::any_of(ignored_.begin(), ignored_.end(), [&](const FileInFolder& file) {
      return file.Is(reader.id, reader.path, name);
    });
  }

  // Cancels a reader's read, if any; its routine then deletes it.
  void Retire(Reader* reader) {
    if (!reader->reading) {
      delete reader;
      return;
    }
    reader->retired = true;
    ::CancelIoEx(reader->folder.get(), &reader->overlapped);
    reader->folder.reset();
  }

  // Lets go of a reader whose folder is gone or going, from its own routine,
  // so with no read in flight.
  void Forget(Reader* reader) {
    auto& map = reader->child.empty() ? readers_ : parent_readers_;
    for (auto it = map.begin(); it != map.end(); ++it) {
      if (it->second != reader) continue;
      map.erase(it);
      break;
    }
    delete reader;
  }

  std::vector<std::string> endings_;
  std::map<std::string, Reader*> readers_;         // watched folder -> its read
  std::map<std::string, Reader*> parent_readers_;  // watched top -> its parent's read
  std::set<std::string> subfolders_;
  std::vector<FileInFolder> ignored_;
  std::size_t in_flight_ = 0;  // reads started whose routines have not run
  bool changed_ = false;       // a relevant change seen and not yet told
};

VOID CALLBACK ReadEnded(DWORD error, DWORD bytes, OVERLAPPED* overlapped) {
  Reader* reader = CONTAINING_RECORD(overlapped, Reader, overlapped);
  reader->watch->Ended(reader, error, bytes);
}

}  // namespace

Status OpenSystemFolderWatch(const std::vector<std::string>& endings,
                             std::unique_ptr<FolderWatch>* watch) {
  *watch = std::make_unique<WindowsFolderWatch>(endings);
  return Status();
}

// Windows sets no count of watches as Linux does: a watch is a handle to an
// open folder and a read in flight, and what runs short first is the
// kernel's memory for them, which the calls report as a quota or system
// resources exhausted.
bool IsWatchLimit(const Status& status) {
  return !status.ok() && (status.reason() == WindowsError(ERROR_NOT_ENOUGH_QUOTA).reason() ||
                          status.reason() == WindowsError(ERROR_NO_SYSTEM_RESOURCES).reason());
}

}  // namespace linkloom
