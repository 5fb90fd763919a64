/*
 * Builds the table of drives from the system's list of mounts and tells which drive a path lies
 * on. The default constructor reads the mounts text, keeps the mount points of storage types that
 * are folders, and hands them with the working folder to the other constructor, which fills the
 * drive list and the map of current folders. Finding a path's drive searches the list; questions
 * about a drive's text go to the map, the only part that a change of folder writes to.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/drives.h"

namespace linkloom {
namespace {

constexpr std::array<std::string_view, 18> kStorageTypes = {
    "ext2",  "ext3",    "ext4",    "xfs", "btrfs",   "f2fs", "vfat", "exfat", "ntfs",
    "ntfs3", "fuseblk", "iso9660", "udf", "hfsplus", "zfs",  "nfs",  "nfs4",  "cifs"};

bool IsStorageType(std::string_view type) {
  return type == "smb3" ||
         std::find(kStorageTypes.begin(), kStorageTypes.end(), type) != kStorageTypes.end();
}

// Mount points escape space, tab, newline and backslash as \ooo.
std::string DecodeMountPath(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash without three octal digits after it is kept as it is. "\040" gives 0 * 64 + 4 *
    // 8 + 0 = 32, a space.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string WorkingFolder() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the buffer is too small, so it doubles; any other failure, such as a deleted
    // working folder, gives "/".
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.c_str();
}

bool IsUnder(std::string_view folder, std::string_view mount_point) {
  // "/" already ends in a slash, so the test below would look for a second one and refuse "/home".
  if (mount_point == "/") return !folder.empty() && folder.front() == '/';
  // The prefix must end where a component ends: "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab".
  return folder.substr(0, mount_point.size()) == mount_point &&
         (folder.size() == mount_point.size() || folder[mount_point.size()] == '/');
}

}  // namespace

std::vector<std::string> StorageMountPoints(std::string_view mounts_table) {
  std::vector<std::string> points;
  std::istringstream lines{std::string(mounts_table)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, mount_point, type;
    // Splitting at spaces works because the paths are still escaped here; they are decoded only
    // afterwards.
    if (!(fields >> device >> mount_point >> type)) continue;
    if (IsStorageType(type)) points.push_back(DecodeMountPath(mount_point));
  }
  return points;
}

DriveTable::DriveTable() {
  std::vector<std::string> points;
  // Bind mounts of single files appear in the table too; only folders are drives.
  for (std::string& point : StorageMountPoints(ReadFile("/proc/self/mounts"))) {
    if (IsFolder(point)) points.push_back(std::move(point));
  }
  *this = DriveTable(std::move(points), WorkingFolder());
}

DriveTable::DriveTable(std::vector<std::string> mount_points, const std::string& working_folder) {
  mount_points.erase(std::remove(mount_points.begin(), mount_points.end(), "/"),
                     mount_points.end());
  std::sort(mount_points.begin(), mount_points.end());
  mount_points.erase(std::unique(mount_points.begin(), mount_points.end()), mount_points.end());
  drives_.push_back("/");
  drives_.insert(drives_.end(), mount_points.begin(), mount_points.end());
  for (const std::string& drive : drives_) current_folders_[drive] = drive;
  // DriveOf searches drives_, so the list must be full by now; the working folder is stored after
  // the loop, which would otherwise overwrite it.
  current_drive_ = DriveOf(working_folder);
  current_folders_[current_drive_] = working_folder;
}

bool DriveTable::IsDrive(std::string_view text) const {
  return current_folders_.find(text) != current_folders_.end();
}

const std::string& DriveTable::DriveOf(std::string_view folder) const {
  // Starts at "/", which is also the answer when no mount point matches.
  const std::string* best = &drives_.front();
  for (const std::string& drive : drives_) {
    if (IsUnder(folder, drive) && drive.size() > best->size()) best = &drive;
  }
  return *best;
}

std::string DriveTable::CurrentFolder(std::string_view drive) const {
  const auto found = current_folders_.find(drive);
  return found == current_folders_.end() ? std::string() : found->second;
}

void DriveTable::SetCurrentFolder(const std::string& folder) {
  // current_drive_ stays as it was, even when the folder lies on another drive.
  current_folders_[DriveOf(folder)] = folder;
}

}  // namespace linkloom
