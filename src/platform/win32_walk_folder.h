#pragma once

// The Windows file system's folder of a walk, shared by its opening,
// listing and reading: the folder's path as the system's calls take it, and
// what was known of it when it was opened.

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/win32_text.h"

namespace linkloom {

class WindowsWalkFolder : public WalkFolder {
 public:
  WindowsWalkFolder(std::wstring path, FolderId id, bool not_entered, FileTime modified)
      : path_(std::move(path)), id_(id), not_entered_(not_entered), modified_(modified) {}

  FolderId id() const override { return id_; }
  // A reparse point that is no link to a folder (a cloud file's placeholder,
  // say) is listed but not entered, as a pseudo file system's folder is.
  bool pseudo() const override { return not_entered_; }
  FileTime modified() const override { return modified_; }

  // The system path ("\\?\C:\...") of the folder.
  const std::wstring& path() const { return path_; }
  // The system path of its entry `name` (UTF-8).
  std::wstring PathOf(std::string_view name) const {
    return path_ + (path_.ends_with(L'\\') ? L"" : L"\\") + Utf8ToWide(name);
  }

 private:
  std::wstring path_;
  FolderId id_;
  bool not_entered_;
  FileTime modified_;
};

// The identity of the file or folder `info` tells of.
inline FolderId FolderIdOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return FolderId{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Opens the file or folder at the system path `path` for its attributes
// (links followed), sharing it with every other user.
inline Handle OpenForAttributes(const std::wstring& path) {
  return Handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Opens the regular file at the system path `path` for reading into *file,
// and what the system knows of it into *info; anything but a regular file
// is refused ("Not a regular file").
Status OpenRegularFile(const std::wstring& path, Handle* file, BY_HANDLE_FILE_INFORMATION* info);

}  // namespace linkloom
