// Listing a folder on Windows: FindFirstFileExW with the basic information
// only and large fetches, the entries sorted into the listing order.

#include <windows.h>

#include <algorithm>

#include "platform/file_system.h"
#include "platform/win32_text.h"
#include "platform/win32_walk_folder.h"

namespace linkloom {
namespace {

enum class EntryKind { kFile, kFolder };

struct FindClose {
  void operator()(HANDLE search) const { ::FindClose(search); }
};

// Calls on_entry(name, kind) for each visible entry of the folder at the
// system path `folder`: files (links to files too), and folders and links
// to folders. Devices and the like never appear in a folder on Windows.
template <typename OnEntry>
Status ReadEntries(const std::wstring& folder, OnEntry on_entry) {
  WIN32_FIND_DATAW found;
  const std::wstring pattern = folder + (folder.ends_with(L'\\') ? L"*" : L"\\*");
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    // An empty folder has no entries at all, not even "." on some file systems.
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? Status() : WindowsError(error);
  }
  const std::unique_ptr<void, FindClose> closer(search);
  do {
    if (found.cFileName[0] == L'.') continue;
    const bool folder_entry = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    on_entry(WideToUtf8(found.cFileName), folder_entry ? EntryKind::kFolder : EntryKind::kFile);
  } while (::FindNextFileW(search, &found));
  const DWORD error = ::GetLastError();
  return error == ERROR_NO_MORE_FILES ? Status() : WindowsError(error);
}

void SortNames(std::vector<std::string>* names) {
  std::sort(names->begin(), names->end(),
            [](const std::string& a, const std::string& b) { return NameLess(a, b); });
}

}  // namespace

Status WindowsFileSystem::ListFolder(WalkFolder& folder, const std::string&,
                                     const std::vector<std::string>& endings,
                                     FolderListing* listing) {
  listing->shortcut_files.clear();
  listing->subfolders.clear();
  const Status status = ReadEntries(static_cast<WindowsWalkFolder&>(folder).path(),
                                    [&](std::string name, EntryKind kind) {
                                      if (kind == EntryKind::kFolder) {
                                        listing->subfolders.push_back(std::move(name));
                                      } else if (EndsInAny(name, endings)) {
                                        listing->shortcut_files.push_back(std::move(name));
                                      }
                                    });
  SortNames(&listing->shortcut_files);
  SortNames(&listing->subfolders);
  return status;
}

Status WindowsFileSystem::ListSubfolders(const std::string& folder,
                                         std::vector<std::string>* names) {
  names->clear();
  const Status status = ReadEntries(SystemPath(folder), [&](std::string name, EntryKind kind) {
    if (kind == EntryKind::kFolder) names->push_back(std::move(name));
  });
  SortNames(names);
  return status;
}

}  // namespace linkloom
