// Reading a small file whole on Windows.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "platform/whole_file.h"
#include "platform/win32_text.h"
#include "platform/win32_walk_folder.h"

namespace linkloom {
namespace {

// Reads `file` to its end into *bytes, refusing more than `most_bytes`
// bytes; `expected` is the size the file had when opened.
Status ReadAll(HANDLE file, std::size_t expected, std::size_t most_bytes, std::string* bytes) {
  return ReadToEnd(
      expected, most_bytes,
      [file](char* into, std::size_t size, std::size_t* read) {
        DWORD got = 0;
        // ReadFile counts in a DWORD, so one call asks for at most 1 GiB.
        const auto asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        // At the end of the file ReadFile succeeds with 0 bytes, which is passed on as a read of 0
        // and no error.
        if (!::ReadFile(file, into, asked, &got, nullptr)) return LastWindowsError();
        *read = got;
        return Status();
      },
      bytes);
}

}  // namespace

// Only the last component of `path` is used, looked up in `folder`. On failure *bytes is empty,
// but *modified may already be set, as for a file that is too large.
Status WindowsFileSystem::ReadFileIn(const WalkFolder& folder, const std::string& path,
                                     std::size_t most_bytes, std::string* bytes,
                                     FileTime* modified) {
  bytes->clear();
  Handle file;
  BY_HANDLE_FILE_INFORMATION info{};
  const std::wstring system_path =
      static_cast<const WindowsWalkFolder&>(folder).PathOf(LastComponent(path));
  if (Status opened = OpenRegularFile(system_path, &file, &info); !opened.ok()) return opened;
  if (modified != nullptr) *modified = FileTimeOf(info.ftLastWriteTime);
  // A high half of 1 and a low half of 5 give 4294967301.
  const std::uint64_t size =
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // Compared in 64 bits, before the size is narrowed to size_t.
  if (size > most_bytes) return FileTooLargeToReadWhole(most_bytes);
  const Status status = ReadAll(file.get(), static_cast<std::size_t>(size), most_bytes, bytes);
  // Drops what was read before the failure, so no caller takes a part for the whole.
  if (!status.ok()) bytes->clear();
  return status;
}

}  // namespace linkloom
