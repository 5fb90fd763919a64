// The drives of Windows: the drive letters the system has, each written as
// "c:", with the current folder the system keeps for each.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/ascii.h"
#include "platform/drives.h"
#include "platform/path_text.h"
#include "platform/win32_text.h"

namespace linkloom {
namespace {

// The drive text of a path that starts with a drive letter ("c:"); empty
// for any other.
std::string DriveText(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return std::string();
  const char letter = AsciiLower(path[0]);
  if (letter < 'a' || letter > 'z') return std::string();
  return std::string{letter, ':'};
}

// The current folder the system keeps for `drive` ("c:"), or its root.
std::string SystemCurrentFolder(const std::string& drive) {
  const std::wstring relative = Utf8ToWide(drive);
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = ::GetFullPathNameW(relative.c_str(), static_cast<DWORD>(buffer.size()),
                                          buffer.data(), nullptr);
    if (size == 0) return drive + "\\";
    if (size < buffer.size()) return WideToUtf8(std::wstring_view(buffer.data(), size));
    buffer.resize(size);
  }
}

std::string WorkingFolder() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(size, L'\0');
  const DWORD written = ::GetCurrentDirectoryW(size, folder.data());
  folder.resize(written < size ? written : 0);
  return WideToUtf8(folder);
}

// The roots of the drives the system has ("C:\"), of every type but those
// with no root folder.
std::vector<std::string> DriveRoots() {
  std::vector<std::string> roots;
  wchar_t buffer[4 * 26 + 1];
  const DWORD size = ::GetLogicalDriveStringsW(static_cast<DWORD>(std::size(buffer)), buffer);
  if (size == 0 || size >= std::size(buffer)) return roots;
  for (const wchar_t* root = buffer; *root != L'\0'; root += wcslen(root) + 1) {
    const UINT type = ::GetDriveTypeW(root);
    if (type != DRIVE_NO_ROOT_DIR && type != DRIVE_UNKNOWN) roots.push_back(WideToUtf8(root));
  }
  return roots;
}

}  // namespace

DriveTable::DriveTable() {
  *this = DriveTable(DriveRoots(), WorkingFolder());
  for (auto& [drive, folder] : current_folders_) {
    if (drive != current_drive_) folder = SystemCurrentFolder(drive);
  }
}

// On Windows the mount points are the drives' roots ("C:\"); a table always
// holds at least drive c:.
DriveTable::DriveTable(std::vector<std::string> mount_points, const std::string& working_folder) {
  for (const std::string& point : mount_points) {
    if (std::string drive = DriveText(point); !drive.empty()) drives_.push_back(std::move(drive));
  }
  if (drives_.empty()) drives_.push_back("c:");
  std::sort(drives_.begin(), drives_.end());
  drives_.erase(std::unique(drives_.begin(), drives_.end()), drives_.end());
  for (const std::string& drive : drives_) current_folders_[drive] = drive + "\\";
  current_drive_ = DriveOf(working_folder);
  if (DriveText(working_folder) == current_drive_)
    current_folders_[current_drive_] = working_folder;
}

bool DriveTable::IsDrive(std::string_view text) const {
  return current_folders_.find(text) != current_folders_.end();
}

const std::string& DriveTable::DriveOf(std::string_view folder) const {
  const std::string drive = DriveText(folder);
  const auto found = std::find(drives_.begin(), drives_.end(), drive);
  return found != drives_.end() ? *found : drives_.front();
}

std::string DriveTable::CurrentFolder(std::string_view drive) const {
  const auto found = current_folders_.find(drive);
  return found == current_folders_.end() ? std::string() : found->second;
}

void DriveTable::SetCurrentFolder(const std::string& folder) {
  const std::string drive = DriveText(folder);
  if (IsDrive(drive)) current_folders_[drive] = folder;
}

}  // namespace linkloom
