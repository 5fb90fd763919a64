/*
 * Lays out small shortcut trees in a temporary folder, scans them and compares what was gathered,
 * in order, with a written-out list. Scan does one whole run: it points the field model at the
 * folder, walks it and copies out both the entries and the problems, which the tests then check.
 * In the expected lists a folder's section is an entry with the folder's name as target and a
 * single space as title, while a shortcut has its address and its file name without the extension.
 * Faults are set on fs_ before the scan starts, since the walk reads the disk as it goes.
 */
#include "gen/scanner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::FaultyFileSystem;
using testing::MakeFolder;
using testing::ScriptedMessageBoxes;
using testing::TempDir;
using testing::WriteFile;

// One line of the result. Equality compares both strings, so a section and a shortcut can't be
// mixed up even when the target text is the same.
struct Entry {
  std::string target;
  std::string title;
  friend bool operator==(const Entry&, const Entry&) = default;
  // Lets a failed comparison print the entries as quoted pairs, so that a title of one space or an
  // empty target can be seen.
  friend std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{\"" << e.target << "\", \"" << e.title << "\"}";
  }
};
using Entries = std::vector<Entry>;

std::string Shortcut(const std::string& address) {
  return "[InternetShortcut]\r\nURL=" + address + "\r\nIconIndex=0\r\n";
}

// A shortcut tree in a temporary folder, scanned through a field model whose
// only drive is "/".
class ScannerTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, not in the order written here: dir_ must
  // exist before drives_ asks for its path, and fs_, drives_ and boxes_ before fields_ is given
  // them.
  ScannerTest() : drives_({}, dir_.path()), fields_(fs_, drives_, boxes_) {
    // Enter goes below the scanned folder only when this value is exactly 1, so the tests scan
    // whole trees unless they change it.
    EXPECT_TRUE(fields_.chkSubDir.SetValue(1).ok());
  }

  // Scans `folder` (relative to the tree) as the generation command does.
  Entries Scan(const std::string& folder = "") {
    const std::string root = folder.empty() ? dir_.path() : dir_ / folder;
    EXPECT_TRUE(fields_.dirURL.SetPath(root).ok());
    // A test may scan more than once; without this the second run would be compared together with
    // the entries of the first.
    links_.Clear();
    Scanner scanner(fields_, fs_, drives_, links_);
    std::string strPath = root;
    scanner.SearchTheDirs(strPath);
    // SearchTheDirs changes its argument: a root given without a closing slash comes back with
    // one.
    EXPECT_EQ(strPath, root + "/");
    // Copied because the scanner, which owns the list, is gone when Scan returns.
    problems_ = scanner.problems();
    Entries entries;
    // The list counts from 1, so the last index is the count itself.
    for (std::size_t i = 1; i <= links_.iURLCount(); ++i) {
      entries.push_back({std::string(links_.strURLList(i)), std::string(links_.strNameList(i))});
    }
    return entries;
  }

  TempDir dir_;
  FaultyFileSystem fs_;
  DriveTable drives_;
  ScriptedMessageBoxes boxes_;
  Fields fields_;
  LinkList links_;
  std::vector<ScanProblem> problems_;
};

TEST_F(ScannerTest, OwnShortcutsFirstThenEachSubfolderDepthFirst) {
  WriteFile(dir_ / "Alpha.url", Shortcut("http://alpha.example/"));
  WriteFile(dir_ / "Beta.url", "[InternetShortcut]\r\nIconIndex=0\r\n");
  WriteFile(dir_ / "News/Daily.url", Shortcut("ftp://daily.example/"));
  // Beta.url has no line with an address, yet it keeps its place with an empty target. News gets
  // its section only after both files of the root, although the walk finds all three names in one
  // listing.
  EXPECT_EQ(Scan(), (Entries{{"http://alpha.example/", "Alpha"},
                             {"", "Beta"},
                             {"News", " "},
                             {"ftp://daily.example/", "Daily"}}));
}

TEST_F(ScannerTest, NestedEmptyAndSameNamedFolders) {
  WriteFile(dir_ / "top.url", Shortcut("http://top/"));
  WriteFile(dir_ / "b/deep/d.url", Shortcut("http://d/"));
  WriteFile(dir_ / "b/c.url", Shortcut("http://c/"));
  MakeFolder(dir_ / "A/Misc");
  MakeFolder(dir_ / "b/Misc");
  // The order of names ignores case: "deep" comes before "Misc", while by byte value "M" (77)
  // would come before "d" (100). The two Misc folders are different folders, so each gets a
  // section, and being empty adds nothing below it.
  EXPECT_EQ(Scan(), (Entries{{"http://top/", "top"},
                             {"A", " "},
                             {"Misc", " "},
                             {"b", " "},
                             {"http://c/", "c"},
                             {"deep", " "},
                             {"http://d/", "d"},
                             {"Misc", " "}}));
}

TEST_F(ScannerTest, WithoutSubdirectoriesOnlyTheFolderItself) {
  WriteFile(dir_ / "a.url", Shortcut("http://a/"));
  WriteFile(dir_ / "sub/b.url", Shortcut("http://b/"));
  // The scanner compares with 1 instead of testing for nonzero, so 2 must behave like 0: sub gets
  // no section either.
  for (int value : {0, 2}) {
    ASSERT_TRUE(fields_.chkSubDir.SetValue(value).ok());
    EXPECT_EQ(Scan(), (Entries{{"http://a/", "a"}})) << "chkSubDir " << value;
  }
}

TEST_F(ScannerTest, LeavesTheFolderListAtTheLastSubfolderAndMakesItCurrent) {
  WriteFile(dir_ / "x/1/a.url", Shortcut("http://a/"));
  MakeFolder(dir_ / "y");
  Scan();
  EXPECT_EQ(fields_.dirURL.Path(), dir_ / "y");
  // The folders are entered in the order root, x, x/1, y. The drive ends at y, the last one
  // entered, though it is empty and less deep than x/1.
  EXPECT_EQ(drives_.CurrentFolder("/"), dir_ / "y");
}

TEST_F(ScannerTest, LinkCyclesGetTheirSectionButAreNotEnteredAgain) {
  WriteFile(dir_ / "a.url", Shortcut("http://a/"));
  WriteFile(dir_ / "sub/s.url", Shortcut("http://s/"));
  WriteFile(dir_ / "other/o.url", Shortcut("http://o/"));
  // This link leads back to the scanned folder, whose device and inode are noted before the walk
  // begins, so it gets a section and the walk does not go round.
  std::filesystem::create_directory_symlink(dir_.path(), dir_ / "sub/up");
  std::filesystem::create_directory_symlink(dir_ / "sub", dir_ / "sub/self");
  std::filesystem::create_directory_symlink(dir_ / "other", dir_ / "sub/sideways");
  EXPECT_EQ(Scan(), (Entries{{"http://a/", "a"},
                             {"other", " "},
                             {"http://o/", "o"},
                             {"sub", " "},
                             {"http://s/", "s"},
                             {"self", " "},
                             {"sideways", " "},  // not an ancestor: entered
                             {"http://o/", "o"},
                             {"up", " "}}));
}

TEST_F(ScannerTest, AFolderThatCannotBeEnteredGetsItsSectionAndNothingBelow) {
  WriteFile(dir_ / "a/x.url", Shortcut("http://x/"));
  WriteFile(dir_ / "locked/inner/y.url", Shortcut("http://y/"));
  WriteFile(dir_ / "z/z.url", Shortcut("http://z/"));
  fs_.unenterable.insert(dir_ / "locked");
  // The section is added before the folder is opened, so "locked" is listed though opening it
  // fails. Its subfolder "inner" is never seen, and the walk goes on with z.
  EXPECT_EQ(Scan(), (Entries{{"a", " "},
                             {"http://x/", "x"},
                             {"locked", " "},
                             {"z", " "},
                             {"http://z/", "z"}}));
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].path, dir_ / "locked");
  EXPECT_EQ(problems_[0].reason, "Permission denied");
}

TEST_F(ScannerTest, FoldersThatVanishDuringTheScanAreSkipped) {
  WriteFile(dir_ / "a/x.url", Shortcut("http://x/"));
  WriteFile(dir_ / "b/deep/y.url", Shortcut("http://y/"));
  // The root has been listed by the time a is, so the walk already holds the name b when the
  // folder disappears.
  fs_.before_listing = [&](const std::string& folder) {
    if (folder == dir_ / "a/") std::filesystem::remove_all(dir_ / "b");
  };
  // b still gets its section from that earlier listing; the failed opening then gives one problem,
  // and nothing of b/deep appears.
  EXPECT_EQ(Scan(), (Entries{{"a", " "}, {"http://x/", "x"}, {"b", " "}}));
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].path, dir_ / "b");
}

TEST_F(ScannerTest, AShortcutThatCannotBeReadKeepsItsTitle) {
  WriteFile(dir_ / "a.url", Shortcut("http://a/"));
  WriteFile(dir_ / "bad.url", Shortcut("http://bad/"));
  WriteFile(dir_ / "c.url", Shortcut("http://c/"));
  fs_.unreadable.insert(dir_ / "bad.url");
  // The title comes from the file name, so it needs nothing from the unreadable content. The entry
  // stays between its neighbours with an empty target, and c.url is still read.
  EXPECT_EQ(Scan(), (Entries{{"http://a/", "a"}, {"", "bad"}, {"http://c/", "c"}}));
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].path, dir_ / "bad.url");
  EXPECT_EQ(problems_[0].reason, "Input/output error");
}

TEST_F(ScannerTest, FolderNamesThatAreNotUtf8AreReadAsWindows1252) {
  MakeFolder(dir_ / "Caf\xE9");
  // E9 with no continuation byte after it is not valid UTF-8; in Windows-1252 it is U+00E9, which
  // is C3 A9 in UTF-8. Only the shown name is converted: the walk's path keeps the bytes found on
  // disk, so the folder can still be opened.
  EXPECT_EQ(Scan(), (Entries{{"Caf\xC3\xA9", " "}}));
}

TEST_F(ScannerTest, ReportsProgressAfterEachShortcut) {
  WriteFile(dir_ / "a.url", "");
  WriteFile(dir_ / "s/b.url", "");
  std::vector<std::size_t> counts;
  EXPECT_TRUE(fields_.dirURL.SetPath(dir_.path()).ok());
  // Scan builds its own scanner, so this test makes one itself to set the callback before the
  // walk.
  Scanner scanner(fields_, fs_, drives_, links_);
  scanner.set_progress([&](std::size_t read) { counts.push_back(read); });
  std::string strPath = dir_.path();
  scanner.SearchTheDirs(strPath);
  // Empty files count as read, and the count runs on across folders: 1 after a.url in the root, 2
  // after b.url in s.
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2}));
}

}  // namespace
}  // namespace linkloom
