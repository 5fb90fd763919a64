/*
 * Checks a drive table built from given mount points and a working folder, so those results do not
 * depend on the machine, and the reading of a mount table from a string. The last test uses the
 * real system and so asserts only that the root comes first and the current drive is listed.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>

namespace linkloom {
namespace {

TEST(DriveTableTest, ListsRootFirstThenSortedMountPoints) {
  const DriveTable drives({"/mnt/usb", "/home", "/", "/home"}, "/home/ann");
  EXPECT_EQ(drives.drives(), (std::vector<std::string>{"/", "/home", "/mnt/usb"}));
  EXPECT_EQ(drives.current_drive(), "/home");
}

TEST(DriveTableTest, DriveOfAFolderIsItsLongestWholeComponentMountPoint) {
  // The root is not passed in, yet "/homework" is expected to fall to it: the table has to supply
  // "/" itself.
  const DriveTable drives({"/home", "/home/ann/disk"}, "/");
  EXPECT_EQ(drives.DriveOf("/home/ann"), "/home");
  EXPECT_EQ(drives.DriveOf("/home"), "/home");
  EXPECT_EQ(drives.DriveOf("/homework"), "/");
  EXPECT_EQ(drives.DriveOf("/home/ann/disk/x"), "/home/ann/disk");
  EXPECT_EQ(drives.DriveOf("/home/ann/diskette"), "/home");
}

TEST(DriveTableTest, EachDriveKeepsItsOwnCurrentFolder) {
  DriveTable drives({"/home", "/mnt/usb"}, "/home/ann");
  EXPECT_EQ(drives.CurrentFolder("/home"), "/home/ann");
  EXPECT_EQ(drives.CurrentFolder("/mnt/usb"), "/mnt/usb");
  EXPECT_EQ(drives.CurrentFolder("/"), "/");

  drives.SetCurrentFolder("/mnt/usb/photos");
  // "/etc" lies under neither listed mount point, so this changes the root's folder and must leave
  // those of the others alone.
  drives.SetCurrentFolder("/etc");
  EXPECT_EQ(drives.CurrentFolder("/mnt/usb"), "/mnt/usb/photos");
  EXPECT_EQ(drives.CurrentFolder("/"), "/etc");
  EXPECT_EQ(drives.CurrentFolder("/home"), "/home/ann");
  EXPECT_EQ(drives.CurrentFolder("/nowhere"), "");
  EXPECT_FALSE(drives.IsDrive("/home/ann"));
}

TEST(DriveTableTest, ReadsStorageMountsAndDecodesEscapes) {
  const char* table =
      "proc /proc proc rw 0 0\n"
      "/dev/vda / ext4 rw 0 0\n"
      "tmpfs /tmp tmpfs rw 0 0\n"
      "/dev/sdb1 /media/My\\040Stick vfat rw 0 0\n"
      "server:/x /net/x nfs4 rw 0 0\n"
      "overlay /var/lib/docker/o overlay rw 0 0\n";
  // The proc, tmpfs and overlay lines drop out; \040 is octal for 32, a space.
  EXPECT_EQ(StorageMountPoints(table),
            (std::vector<std::string>{"/", "/media/My Stick", "/net/x"}));
}

TEST(DriveTableTest, TheSystemTableHasTheRootFirst) {
  const DriveTable drives;
  // Stops the test here, since front() on an empty vector is undefined.
  ASSERT_FALSE(drives.drives().empty());
  EXPECT_EQ(drives.drives().front(), "/");
  EXPECT_TRUE(drives.IsDrive(drives.current_drive()));
}

}  // namespace
}  // namespace linkloom
