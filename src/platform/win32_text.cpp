/*
 * Converts text, paths, error codes and file times from the system's forms to the program's, and
 * text and paths back. SystemPath works on the UTF-16 form: it settles the slashes, lets the
 * system resolve what is relative or has dot components, and only then adds the long-path prefix.
 * WindowsError passes the system's message through the UTF-8 conversion.
 */
#include "platform/win32_text.h"

#include <vector>

#include "platform/path_text.h"

namespace linkloom {
namespace {

constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

// Whether `path` (absolute, with backslashes) may take the long-path prefix
// as it is: the prefix turns off the system's own clean-up, so a path with
// "." or ".." components must be made normal first.
bool IsPlain(std::wstring_view path) {
  for (std::size_t at = 0; at < path.size();) {
    std::size_t end = path.find(L'\\', at);
    if (end == std::wstring_view::npos) end = path.size();
    const std::wstring_view component = path.substr(at, end - at);
    if (component == L"." || component == L"..") return false;
    at = end + 1;
  }
  return true;
}

// `path` made absolute and normal by the system.
std::wstring FullPath(const std::wstring& path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (size == 0) return path;
    // On success the size leaves out the terminating null and so is below the buffer's; when the
    // buffer is too small it counts the null, so resizing to it makes room for the next try.
    if (size < buffer.size()) return std::wstring(buffer.data(), size);
    buffer.resize(size);
  }
}

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
  // The system's conversion reports a length of 0 as an error, so empty text is answered here. The
  // first call below only measures; the second fills the string.
  if (text.empty()) return std::wstring();
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string WideToUtf8(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                        nullptr, nullptr);
  return narrow;
}

std::wstring SystemPath(const std::string& path) {
  std::wstring wide = Utf8ToWide(path);
  // A path already prefixed is passed on untouched, even its forward slashes.
  if (wide.starts_with(kLongPathPrefix)) return wide;
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  if (!IsAbsolutePath(path) || !IsPlain(wide)) wide = FullPath(wide);
  // A network path such as \\server\share becomes \\?\UNC\server\share: its two leading
  // backslashes give way to the longer prefix.
  if (wide.starts_with(L"\\\\")) return std::wstring(kLongUncPrefix) + wide.substr(2);
  return std::wstring(kLongPathPrefix) + wide;
}

Status WindowsError(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD size = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = size == 0 ? std::string() : WideToUtf8(std::wstring_view(text, size));
  if (text != nullptr) ::LocalFree(text);
  // System messages usually end in a full stop and a line break, which would spoil a reason shown
  // within a line.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  if (reason.empty()) reason = "Windows error " + std::to_string(code);
  return Status::Error(std::move(reason));
}

// Call this straight after the failure, before another system call can replace the thread's last
// error.
Status LastWindowsError() { return WindowsError(::GetLastError()); }

FileTime FileTimeOf(const FILETIME& time) {
  // 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
  constexpr std::int64_t kEpochDifference = 116444736000000000;
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime) -
      kEpochDifference;
  std::int64_t seconds = ticks / 10000000;
  std::int64_t rest = ticks % 10000000;
  // Division rounds toward zero, so times before 1970 need a borrow to keep the fraction positive:
  // -1 tick gives 0 seconds and rest -1, which become -1 second and 9999999 ticks, or 999999900
  // nanoseconds.
  if (rest < 0) {
    --seconds;
    rest += 10000000;
  }
  return FileTime{seconds, static_cast<std::int32_t>(rest * 100)};
}

}  // namespace linkloom
