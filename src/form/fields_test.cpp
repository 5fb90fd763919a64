/*
 * Checks how the form's fields treat values set by the program: a text selection is cut to the
 * text, while a bad check box value, folder or drive is refused and the old one stays. The folder
 * and drive tests share a fixture that builds a real temporary tree and a drive table over it, so
 * they go through the real file system. SetUp makes the folders before a test body creates its
 * list.
 */
#include "form/fields.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::MakeFolder;
using testing::TempDir;

TEST(TextBoxTest, SelectionCountsCharactersAndStopsAtTheEnd) {
  TextBox box;
  box.SetText("caf\xC3\xA9 au lait");  // 12 characters, 13 bytes
  box.SetSelStart(2);
  // From character 2 of 12 only 10 remain, so the requested 50 becomes 10; counting bytes would
  // give 11.
  box.SetSelLength(50);
  EXPECT_EQ(box.SelStart(), 2u);
  EXPECT_EQ(box.SelLength(), 10u);
  box.SetSelStart(99);
  EXPECT_EQ(box.SelStart(), 12u);
  EXPECT_EQ(box.SelLength(), 0u);
  box.SetText("new");
  EXPECT_EQ(box.SelStart(), 0u);
  EXPECT_EQ(box.SelLength(), 0u);
}

TEST(CheckBoxTest, TakesOnlyItsThreeValues) {
  CheckBox box;
  EXPECT_TRUE(box.SetValue(2).ok());
  EXPECT_FALSE(box.SetValue(3).ok());
  EXPECT_FALSE(box.SetValue(-1).ok());
  EXPECT_EQ(box.Value(), 2);
}

// A folder list over a temporary tree with two drives: the tree's root and
// its "usb" folder.
class FolderListTest : public ::testing::Test {
 protected:
  FolderListTest() : drives_({dir_ / "usb"}, dir_ / "home") {}

  void SetUp() override {
    // The names are made out of order and one starts with a dot: listing "home" must give A, then
    // b, and leave .hidden out.
    for (const char* folder : {"home/b", "home/A", "home/.hidden", "usb/photos/2024"}) {
      MakeFolder(dir_ / folder);
    }
  }

  // Must stay declared before drives_, whose constructor arguments are built from dir_; members
  // are initialised in declaration order.
  TempDir dir_;
  SystemFileSystem fs_;
  DriveTable drives_;
};

TEST_F(FolderListTest, ListsTheSubfoldersOfTheFolderShown) {
  FolderList list(fs_, drives_);
  ASSERT_TRUE(list.SetPath(dir_ / "home/").ok());
  EXPECT_EQ(list.Path(), dir_ / "home");
  ASSERT_EQ(list.ListCount(), 2u);
  EXPECT_EQ(list.List(0), dir_ / "home/A");
  EXPECT_EQ(list.List(1), dir_ / "home/b");
}

TEST_F(FolderListTest, KeepsShowingItsFolderWhenRefused) {
  FolderList list(fs_, drives_);
  ASSERT_TRUE(list.SetPath(dir_ / "home").ok());
  for (const std::string& bad : {dir_ / "missing", std::string("relative"), std::string()}) {
    EXPECT_FALSE(list.SetPath(bad).ok()) << bad;
  }
  EXPECT_FALSE(list.SetPathToDrive("/nowhere").ok());
  EXPECT_EQ(list.Path(), dir_ / "home");
  EXPECT_EQ(list.ListCount(), 2u);
}

TEST_F(FolderListTest, ADriveTextMovesToThatDrivesCurrentFolder) {
  FolderList list(fs_, drives_);
  ASSERT_TRUE(list.SetPathToDrive(dir_ / "usb").ok());
  EXPECT_EQ(list.Path(), dir_ / "usb");
  drives_.SetCurrentFolder(dir_ / "usb/photos/2024");
  ASSERT_TRUE(list.SetPathToDrive(dir_ / "usb").ok());
  EXPECT_EQ(list.Path(), dir_ / "usb/photos/2024");
}

TEST_F(FolderListTest, StartsAtTheCurrentFolderOfTheCurrentDrive) {
  FolderList list(fs_, drives_);
  EXPECT_EQ(list.Path(), dir_ / "home");
}

TEST_F(FolderListTest, DriveListRaisesChangeOnlyWhenTheDriveChanges) {
  DriveList list(drives_);
  int changes = 0;
  list.Change.Connect([&] { ++changes; });
  EXPECT_EQ(list.Drive(), "/");
  EXPECT_TRUE(list.SetDrive("/").ok());
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(list.SetDrive(dir_ / "usb").ok());
  EXPECT_EQ(changes, 1);
  // "home" exists, but it is a folder on the "/" drive and not a drive itself, so it is refused
  // and raises no Change.
  EXPECT_FALSE(list.SetDrive(dir_ / "home").ok());
  EXPECT_EQ(list.Drive(), dir_ / "usb");
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace linkloom
