#pragma once

// The drives of the system and the current folder of each.
//
// A drive is a mounted file system of real storage, named by its mount point
// ("/" first, then the others sorted by path). Every drive keeps a current
// folder for the life of the program; making a folder current updates this
// table only, never the process's working folder. On Windows a drive is a
// drive letter, written "c:", and its mount point is its root ("C:\").

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace linkloom {

class DriveTable {
 public:
  // The system's drives (on Linux, the storage file systems of
  // /proc/self/mounts); the working folder's drive starts with the working
  // folder as its current folder.
  DriveTable();
  // Drives at the given mount points ("/" is always added); the drive of
  // `working_folder` starts there, every other drive at its mount point.
  DriveTable(std::vector<std::string> mount_points, const std::string& working_folder);

  // The drive texts, "/" first.
  const std::vector<std::string>& drives() const { return drives_; }
  bool IsDrive(std::string_view text) const;

  // The drive holding the absolute `folder`: the mount point that is its
  // longest whole-component prefix.
  const std::string& DriveOf(std::string_view folder) const;

  // The drive of the process's working folder at start.
  const std::string& current_drive() const { return current_drive_; }

  // The current folder of `drive`; empty when `drive` is not a drive.
  std::string CurrentFolder(std::string_view drive) const;

  // Makes the absolute `folder` the current folder of its drive.
  void SetCurrentFolder(const std::string& folder);

 private:
  std::vector<std::string> drives_;
  std::map<std::string, std::string, std::less<>> current_folders_;
  std::string current_drive_;
};

// The mount points of real storage file systems in the text of a mounts
// table (the format of /proc/self/mounts), with their escapes decoded.
std::vector<std::string> StorageMountPoints(std::string_view mounts_table);

}  // namespace linkloom
