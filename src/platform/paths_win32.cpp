#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/ascii.h"
#include "platform/paths.h"
#include "platform/win32_text.h"

namespace linkloom {
namespace {

DWORD AttributesOf(const std::string& path) {
  return ::GetFileAttributesW(SystemPath(path).c_str());
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
  const std::wstring wide = Utf8ToWide(path);
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (size == 0) return NormalPath(path);
    // On success the size leaves out the terminator and is below the buffer's size; when the
    // buffer is too small it is the size needed with the terminator. That is why the loop can
    // resize to exactly this number and ask again.
    if (size < buffer.size()) return WideToUtf8(std::wstring_view(buffer.data(), size));
    buffer.resize(size);
  }
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  // The invalid value has all bits set, so the folder bit alone would make a failed lookup look
  // like a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool PathExists(const std::string& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool PathIsMissing(const std::string& path) {
  if (AttributesOf(path) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Asks for the right to write a file's data, or to add a file to a folder
// (the same right), without changing anything.
Status CheckWritable(const std::string& path) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened at all; OPEN_EXISTING keeps a
  // missing file from being made.
  const Handle opened(::CreateFileW(SystemPath(path).c_str(), FILE_WRITE_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return opened.valid() ? Status() : LastWindowsError();
}

// A pipe is told by its name, since opening one would take an instance of
// it from its server; a device ("NUL", "CON") by opening it for nothing.
bool IsDeviceOrPipe(const std::string& path) {
  if (StartsWithIgnoringAsciiCase(path, "\\\\.\\pipe\\") ||
      StartsWithIgnoringAsciiCase(path, "//./pipe/")) {
    return true;
  }
  const Handle opened(::CreateFileW(Utf8ToWide(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return opened.valid() && ::GetFileType(opened.get()) == FILE_TYPE_CHAR;
}

Status MakePrivateFolders(const std::string& folder) {
  const DWORD attributes = AttributesOf(folder);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Status()
                                                        : WindowsError(ERROR_ALREADY_EXISTS);
  }
  const std::size_t separator = folder.find_last_of("\\/");
  if (separator != std::string::npos && separator > 0 && folder[separator - 1] != ':') {
    if (const Status made = MakePrivateFolders(folder.substr(0, separator)); !made.ok())
      return made;
  }
  // Default rights: those the folder above passes on.
  if (::CreateDirectoryW(SystemPath(folder).c_str(), nullptr) ||
      ::GetLastError() == ERROR_ALREADY_EXISTS) {
    return Status();
  }
  return LastWindowsError();
}

Status MakeTemporaryFolder(std::string_view prefix, std::string* folder) {
  folder->clear();
  wchar_t temporary[MAX_PATH + 1];
  const DWORD size = ::GetTempPathW(MAX_PATH + 1, temporary);
  if (size == 0 || size > MAX_PATH) return LastWindowsError();
  static std::atomic<std::uint64_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The atomic counter gives each call its own number, so two threads in the same clock tick
    // still get different seeds.
    std::uint64_t seed = (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
                         ::GetTickCount64() ^ (counter++ * 0x9E3779B97F4A7C15ull);
    std::string name(prefix);
    // Each round takes one of 36 characters and stirs the seed. A seed of 37 gives index 1, "b",
    // then becomes 1 + 1147 = 1148, which gives index 32, "6".
    for (int i = 0; i < 6; ++i, seed = seed / 36 + seed * 31) {
      name += "abcdefghijklmnopqrstuvwxyz0123456789"[seed % 36];
    }
    const std::string path = WideToUtf8(std::wstring_view(temporary, size)) + name;
    if (::CreateDirectoryW(SystemPath(path).c_str(), nullptr)) {
      *folder = path;
      return Status();
    }
    // Only a name already in use is worth another try; other errors would come back for the next
    // name too.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return LastWindowsError();
  }
  return WindowsError(ERROR_ALREADY_EXISTS);
}

}  // namespace linkloom
