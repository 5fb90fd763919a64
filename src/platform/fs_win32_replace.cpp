// Replacing a file whole on Windows: the new file is written beside the old
// one and put in its place by ReplaceFileW (MoveFileExW for a new file), so
// that the old file keeps its attributes and a reader sees the old file or
// the new one, never a part.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>

#include "platform/file_system.h"
#include "platform/win32_text.h"

namespace linkloom {
namespace {

// --- Temporary files removed when the console ends the process -------------
//
// While at least one replacement file exists, a console control handler
// removes every temporary file on Ctrl+C, Ctrl+Break and the console's
// closing, then lets the next handler (the system's: ending the process)
// have the event. It runs on a thread of its own, so it may take the lock.

std::mutex g_temporaries_mutex;
std::set<std::wstring>* g_temporaries = nullptr;  // made at the first, kept for the handler

BOOL WINAPI RemoveTemporaries(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    const std::lock_guard lock(g_temporaries_mutex);
    // Opened for sharing deletion: the file goes when the process's handle does.
    for (const std::wstring& path : *g_temporaries) ::DeleteFileW(path.c_str());
  }
  return FALSE;
}

void Guard(const std::wstring& path) {
  const std::lock_guard lock(g_temporaries_mutex);
  if (g_temporaries == nullptr) g_temporaries = new std::set<std::wstring>;
  if (g_temporaries->empty()) ::SetConsoleCtrlHandler(RemoveTemporaries, TRUE);
  g_temporaries->insert(path);
}

void Unguard(const std::wstring& path) {
  const std::lock_guard lock(g_temporaries_mutex);
  if (g_temporaries->erase(path) == 1 && g_temporaries->empty()) {
    ::SetConsoleCtrlHandler(RemoveTemporaries, FALSE);
  }
}

// A name for a temporary file that no other process is likely to choose.
std::wstring TemporaryName() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t seed = (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
                       ::GetTickCount64() ^ (counter++ * 0x9E3779B97F4A7C15ull);
  std::wstring name = L".linkloom-";
  for (int i = 0; i < 6; ++i) {
    name += L"abcdefghijklmnopqrstuvwxyz0123456789"[seed % 36];
    seed = seed / 36 + seed * 31;
  }
  return name;
}

// Makes a new temporary file in the folder `folder` (a system path), into
// *file, its path into *path.
Status MakeTemporary(const std::wstring& folder, Handle* file, std::wstring* path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = folder + L"\\" + TemporaryName();
    file->reset(::CreateFileW(path->c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file->valid()) return Status();
    if (::GetLastError() != ERROR_FILE_EXISTS) return LastWindowsError();
  }
  return WindowsError(ERROR_FILE_EXISTS);
}

class WindowsReplacementFile : public ReplacementFile {
 public:
  WindowsReplacementFile(std::wstring target, std::wstring temp, Handle file, bool replacing)
      : target_(std::move(target)),
        temp_(std::move(temp)),
        file_(std::move(file)),
        replacing_(replacing) {
    Guard(temp_);
  }

  ~WindowsReplacementFile() override {
    if (finished_) return;
    file_.reset();
    ::DeleteFileW(temp_.c_str());
    Unguard(temp_);
  }

  void Write(std::string_view bytes) override {
    if (pending_.size() + bytes.size() > kBufferSize) Flush();
    if (bytes.size() >= kBufferSize) {
      WriteAll(bytes);
    } else {
      pending_.append(bytes);
    }
  }

  Status Commit() override {
    Flush();
    if (status_.ok() && !::FlushFileBuffers(file_.get())) status_ = LastWindowsError();
    if (!::CloseHandle(file_.release()) && status_.ok()) status_ = LastWindowsError();
    if (status_.ok()) status_ = PutInPlace();
    if (!status_.ok()) ::DeleteFileW(temp_.c_str());
    Unguard(temp_);
    finished_ = true;
    return status_;
  }

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // The old file, when there is one, is replaced keeping its attributes; a
  // file that appeared or went meanwhile is taken as it now is. A page that
  // another process holds open without letting it be deleted is not tried:
  // ReplaceFileW would fail too, but may leave a file of its own beside it.
  Status PutInPlace() {
    if (replacing_) {
      const Handle probe(::CreateFileW(target_.c_str(), DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!probe.valid() && ::GetLastError() == ERROR_SHARING_VIOLATION) {
        return WindowsError(ERROR_SHARING_VIOLATION);
      }
    }
    if (replacing_ && ::ReplaceFileW(target_.c_str(), temp_.c_str(), nullptr,
                                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      return Status();
    }
    if (replacing_ && ::GetLastError() != ERROR_FILE_NOT_FOUND) return LastWindowsError();
    if (::MoveFileExW(temp_.c_str(), target_.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return Status();
    }
    return LastWindowsError();
  }

  void Flush() {
    WriteAll(pending_);
    pending_.clear();
  }

  void WriteAll(std::string_view bytes) {
    while (status_.ok() && !bytes.empty()) {
      DWORD written = 0;
      const auto asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      if (!::WriteFile(file_.get(), bytes.data(), asked, &written, nullptr)) {
        status_ = LastWindowsError();
        return;
      }
      bytes.remove_prefix(written);
    }
  }

  std::wstring target_;
  std::wstring temp_;
  Handle file_;
  bool replacing_;
  std::string pending_;
  Status status_;
  bool finished_ = false;  // committed, or failed to and removed
};

}  // namespace

Status WindowsFileSystem::BeginReplace(const std::string& path,
                                       std::unique_ptr<ReplacementFile>* file) {
  file->reset();
  const std::wstring target = SystemPath(path);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
  if (replacing && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Status::Error("Is a folder");
  }
  Handle temporary;
  std::wstring temporary_path;
  const std::wstring folder = target.substr(0, target.find_last_of(L'\\'));
  if (Status made = MakeTemporary(folder, &temporary, &temporary_path); !made.ok()) return made;
  *file = std::make_unique<WindowsReplacementFile>(target, std::move(temporary_path),
                                                   std::move(temporary), replacing);
  return Status();
}

}  // namespace linkloom
