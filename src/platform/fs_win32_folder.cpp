// Opening the folders of a walk, and telling files and folders apart by
// their identity, on Windows.

#include <windows.h>

#include "platform/file_system.h"
#include "platform/win32_text.h"
#include "platform/win32_walk_folder.h"

namespace linkloom {
namespace {

// Whether the reparse point `tag` is a link to a folder: a junction or a
// symbolic link, which are followed; any other kind is listed, not entered.
bool IsFolderLink(DWORD tag) {
  return tag == IO_REPARSE_TAG_MOUNT_POINT || tag == IO_REPARSE_TAG_SYMLINK;
}

// Whether the entry at `path` itself (not what it leads to) is a reparse
// point that is no link to a folder.
bool IsOtherReparsePoint(const std::wstring& path) {
  const Handle entry(::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!entry.valid() ||
      !::GetFileInformationByHandleEx(entry.get(), FileAttributeTagInfo, &tag, sizeof tag)) {
    return false;
  }
  return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !IsFolderLink(tag.ReparseTag);
}

// What the folder at the system path `path` is: its identity and time. A
// folder must be one that may be listed. Fails for anything but a folder.
Status FolderInfo(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info) {
  const Handle folder(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.valid()) return LastWindowsError();
  if (!::GetFileInformationByHandle(folder.get(), info)) return LastWindowsError();
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return WindowsError(ERROR_DIRECTORY);
  }
  return Status();
}

Status OpenAt(std::wstring path, std::unique_ptr<WalkFolder>* folder) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (Status status = FolderInfo(path, &info); !status.ok()) return status;
  const bool not_entered = IsOtherReparsePoint(path);
  *folder = std::make_unique<WindowsWalkFolder>(std::move(path), FolderIdOf(info), not_entered,
                                                FileTimeOf(info.ftLastWriteTime));
  return Status();
}

}  // namespace

Status WindowsFileSystem::OpenFolder(const std::string& path, const WalkFolder* parent,
                                     std::unique_ptr<WalkFolder>* folder) {
  folder->reset();
  if (parent != nullptr) {
    return OpenAt(static_cast<const WindowsWalkFolder*>(parent)->PathOf(LastComponent(path)),
                  folder);
  }
  return OpenAt(SystemPath(path), folder);
}

std::unique_ptr<WalkFolder> WindowsFileSystem::OpenParentAgain(const WalkFolder& child,
                                                               FolderId id) {
  const std::wstring& path = static_cast<const WindowsWalkFolder&>(child).path();
  const std::size_t separator = path.find_last_of(L'\\');
  if (separator == std::wstring::npos) return nullptr;
  std::wstring parent_path = path.substr(0, separator);
  // A drive's root keeps its separator: "\\?\C:\".
  if (parent_path.ends_with(L':')) parent_path += L'\\';
  std::unique_ptr<WalkFolder> parent;
  if (!OpenAt(std::move(parent_path), &parent).ok() || parent->id() != id) return nullptr;
  return parent;
}

Status WindowsFileSystem::EnterableFolder(const std::string& path, FolderId* id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (Status status = FolderInfo(SystemPath(path), &info); !status.ok()) return status;
  *id = FolderIdOf(info);
  return Status();
}

Status IdentityOf(const std::string& path, FolderId* id) {
  const Handle entry = OpenForAttributes(SystemPath(path));
  if (!entry.valid()) return LastWindowsError();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(entry.get(), &info)) return LastWindowsError();
  *id = FolderIdOf(info);
  return Status();
}

}  // namespace linkloom
