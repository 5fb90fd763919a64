// Reading text files line by line on Windows.

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/file_system.h"
#include "platform/text_lines.h"
#include "platform/win32_text.h"
#include "platform/win32_walk_folder.h"

namespace linkloom {
namespace {

// An open file's bytes, read by ReadFile.
class HandleBytes : public FileBytesSource {
 public:
  // Borrows the handle without closing it; the owner must keep it open while this object is read
  // from.
  explicit HandleBytes(HANDLE file) : file_(file) {}

  // Returns the count read, 0 at the end of the file, or -1 with *error set. A count below
  // `capacity` does not by itself mean the end.
  std::ptrdiff_t ReadSome(char* to, std::size_t capacity, Status* error) override {
    DWORD read = 0;
    // ReadFile takes a 32-bit count. Uncapped, a capacity of exactly 4 GiB would become 0 and look
    // like the end of the file; capped, it asks for 1 GiB.
    const auto asked = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
    if (!::ReadFile(file_, to, asked, &read, nullptr)) {
      *error = LastWindowsError();
      return -1;
    }
    return static_cast<std::ptrdiff_t>(read);
  }

 private:
  HANDLE file_;
};

}  // namespace

Status OpenRegularFile(const std::wstring& path, Handle* file, BY_HANDLE_FILE_INFORMATION* info) {
  file->reset(::CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file->valid()) return LastWindowsError();
  // The kind is checked on the open handle, so the answer holds for the very file that will be
  // read. On refusal the handle is closed and *file left empty.
  if (::GetFileType(file->get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(file->get(), info) ||
      (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    file->reset();
    return Status::Error("Not a regular file");
  }
  return Status();
}

namespace {

Status ReadLinesOfFile(const std::wstring& path, const LineHandler& on_line, FileTime* modified) {
  Handle file;
  BY_HANDLE_FILE_INFORMATION info{};
  if (Status opened = OpenRegularFile(path, &file, &info); !opened.ok()) return opened;
  // Set before reading, so it is filled in even if the reading then fails.
  if (modified != nullptr) *modified = FileTimeOf(info.ftLastWriteTime);
  // Widened before the shift, which would otherwise exceed 32 bits: high 1 and low 5 give
  // 4294967301.
  const std::uint64_t size =
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  HandleBytes bytes(file.get());
  return ReadLinesFrom(bytes, static_cast<std::size_t>(size), on_line);
}

}  // namespace

Status WindowsFileSystem::ReadLines(const std::string& path, const LineHandler& on_line) {
  return ReadLinesOfFile(SystemPath(path), on_line, nullptr);
}

Status WindowsFileSystem::ReadLinesIn(const WalkFolder& folder, const std::string& path,
                                      const LineHandler& on_line, FileTime* modified) {
  // Just the last component of `path` is used; the folder supplies the rest.
  return ReadLinesOfFile(static_cast<const WindowsWalkFolder&>(folder).PathOf(LastComponent(path)),
                         on_line, modified);
}

}  // namespace linkloom
