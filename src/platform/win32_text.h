#pragma once

// What the Windows implementations of the platform services share: text
// turned between the program's UTF-8 and the system's UTF-16, paths as the
// system's calls take them, and the system's reasons for failures.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"

namespace linkloom {

// UTF-8 text as UTF-16; a byte that is not UTF-8 becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view text);

// UTF-16 text as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// `path` as the file system's calls take it: absolute (made so against the
// working folder), with backslashes, and with the "\\?\" prefix that lifts
// the limit of 260 characters on a path's length.
std::wstring SystemPath(const std::string& path);

// The system's reason for the error `code` (GetLastError), one line of text.
Status WindowsError(DWORD code);

// The same for the calling thread's last error.
Status LastWindowsError();

// A FILETIME (100 ns since 1601) as a FileTime (seconds since 1970).
FileTime FileTimeOf(const FILETIME& time);

// Closes a handle when it goes out of scope; INVALID_HANDLE_VALUE and null
// hold none.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : handle_(other.release()) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~Handle() { reset(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  void reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

}  // namespace linkloom
