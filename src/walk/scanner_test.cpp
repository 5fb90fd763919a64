#include "walk/scanner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#include "testing/memory_file_system.h"
#include "testing/test_support.h"
#include "walk/scan.h"

namespace linkloom {
namespace {

using testing::FaultyFileSystem;
using testing::MakeFolder;
using testing::MemoryDir;
using testing::MemoryFileSystem;
using testing::TempDir;
using testing::WriteFile;

// An entry as the list holds it. Expected entries name their kind by their
// title: a section's is " ", which no shortcut's trimmed title can be.
struct Entry {
  Entry(std::string target_text, std::string title_text)
      : Entry(std::move(target_text), std::move(title_text), EntryKind::kLink) {
    if (title == " ") kind = EntryKind::kSection;
  }
  Entry(std::string target_text, std::string title_text, EntryKind entry_kind)
      : target(std::move(target_text)), title(std::move(title_text)), kind(entry_kind) {}

  std::string target;
  std::string title;
  EntryKind kind;
  friend bool operator==(const Entry&, const Entry&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << (e.kind == EntryKind::kLink ? "link" : "section") << "{\"" << e.target << "\", \""
               << e.title << "\"}";
  }
};
using Entries = std::vector<Entry>;

std::string Shortcut(const std::string& address) {
  return "[InternetShortcut]\r\nURL=" + address + "\r\nIconIndex=0\r\n";
}

// Where a test's shortcut tree lies: in memory, or, for what only the real
// system shows, in a temporary folder read through the real file system
// with failures injected by path. Each is a base of the fixture, which
// uses its folder and file system as its own members.
struct InMemory {
  MemoryFileSystem fs_;
  MemoryDir dir_{fs_, "/home/tester/links"};
};
struct OnDisk {
  TempDir dir_;
  FaultyFileSystem fs_;
};

// A shortcut tree scanned with a drive table whose only drive is "/".
template <typename Tree>
class ScannerFixture : public ::testing::Test, protected Tree {
 protected:
  using Tree::dir_;
  using Tree::fs_;

  ScannerFixture() : drives_({}, dir_.path()) {}

  // Scans `folder` (relative to the tree) as the generation command does.
  Entries Scan(const std::string& folder = "") {
    const std::string root = folder.empty() ? dir_.path() : dir_ / folder;
    Scanner scanner(fs_, catalog_, kinds_);
    scanner.set_subfolders(subfolders_);
    scanner.set_max_depth(max_depth_);
    scanner.set_exclude(exclude_);
    scanner.set_drives(&drives_);
    scanner.set_jobs(jobs_);
    scanner.set_skipped(skipped_);
    std::string strPath = root;
    scanner.SearchTheDirs(strPath);
    EXPECT_EQ(strPath, root + "/");
    problems_ = scanner.problems();
    no_address_ = scanner.no_address();
    // As the page lists them: a link's address and title, a section's name
    // and " ".
    Entries entries;
    for (std::size_t i = 1; i < catalog_.size(); ++i) {
      const Catalog::Entry& entry = catalog_[i];
      const bool link = entry.kind == EntryKind::kLink;
      entries.emplace_back(std::string(link ? entry.address : entry.title),
                           std::string(link ? entry.title : " "), entry.kind);
    }
    return entries;
  }

  DriveTable drives_;
  bool subfolders_ = true;
  std::optional<std::size_t> max_depth_;
  std::vector<std::string> exclude_;
  Catalog catalog_;
  ShortcutKinds kinds_ = kDefaultShortcutKinds;
  unsigned jobs_ = 1;
  std::vector<FileInFolder> skipped_;
  std::vector<ScanProblem> problems_;
  std::vector<NoAddress> no_address_;
};
using ScannerTest = ScannerFixture<InMemory>;
// On disk: lookups past the links one may follow, /proc and tmpfs, folders
// removed during a scan, files known by device and inode, and the folders
// listed, which FaultyFileSystem counts.
using ScannerDiskTest = ScannerFixture<OnDisk>;

TEST_F(ScannerTest, OwnShortcutsFirstThenEachSubfolderDepthFirst) {
  fs_.AddFile(dir_ / "Alpha.url", Shortcut("http://alpha.example/"));
  fs_.AddFile(dir_ / "Beta.url", "[InternetShortcut]\r\nIconIndex=0\r\n");
  fs_.AddFile(dir_ / "News/Daily.url", Shortcut("ftp://daily.example/"));
  EXPECT_EQ(Scan(), (Entries{{"http://alpha.example/", "Alpha"},
                             {"", "Beta"},
                             {"News", " "},
                             {"ftp://daily.example/", "Daily"}}));
  EXPECT_EQ(no_address_, std::vector<NoAddress>{{dir_ / "Beta.url"}});
}

// Every shortcut file is a link and every folder a section, whatever their
// text looks like.
// The files of every kind chosen come in one list in name order, each read
// by the rules of its kind; a desktop entry that is not a link is no entry
// at all, and files of kinds not chosen are not read.
TEST_F(ScannerTest, FilesOfEveryKindChosenInOneListInNameOrder) {
  fs_.AddFile(
      dir_ / "b.webloc",
      "<plist version=\"1.0\"><dict><key>URL</key><string>http://b/</string></dict></plist>");
  fs_.AddFile(dir_ / "a.url", Shortcut("http://a/"));
  fs_.AddFile(dir_ / "C.Website", Shortcut("http://c/"));
  fs_.AddFile(dir_ / "d.DESKTOP", "[Desktop Entry]\nType=Link\nURL=http://d/\n");
  fs_.AddFile(dir_ / "app.desktop", "[Desktop Entry]\nType=Application\nURL=http://app/\n");
  fs_.AddFile(dir_ / "e.webloc", "not a property list");
  fs_.AddFile(dir_ / "Sub/f.desktop", "[Desktop Entry]\nType=Link\nURL=http://f/\n");
  const Entry a{"http://a/", "a"}, b{"http://b/", "b"}, c{"http://c/", "C"}, d{"http://d/", "d"},
      e{"", "e"}, sub{"Sub", " "}, f{"http://f/", "f"};
  using Kind = ShortcutKind;
  struct Case {
    ShortcutKinds kinds;
    Entries entries;
    std::vector<NoAddress> no_address;
  };
  const Case cases[] = {
      {kDefaultShortcutKinds, {a, sub}, {}},
      {{Kind::kWebloc, Kind::kDesktopLink}, {b, d, e, sub, f}, {{dir_ / "e.webloc"}}},
      {{Kind::kWebsite}, {c, sub}, {}},
      {{Kind::kInternetShortcut, Kind::kWebsite, Kind::kWebloc, Kind::kDesktopLink},
       {a, b, c, d, e, sub, f},
       {{dir_ / "e.webloc"}}},
  };
  for (const Case& row : cases) {
    kinds_ = row.kinds;
    EXPECT_EQ(Scan(), row.entries) << KindsText(row.kinds);
    EXPECT_EQ(no_address_, row.no_address) << KindsText(row.kinds);
    EXPECT_TRUE(problems_.empty()) << KindsText(row.kinds);
  }
  // The last scan, of every kind: the catalog says what each was read from.
  const Kind read_from[] = {Kind::kInternetShortcut, Kind::kWebloc, Kind::kWebsite,
                            Kind::kDesktopLink,      Kind::kWebloc, Kind::kDesktopLink};
  ASSERT_EQ(catalog_.size(), 8u);
  for (std::size_t i = 1, link = 0; i < catalog_.size(); ++i) {
    if (catalog_[i].kind != EntryKind::kLink) continue;
    EXPECT_EQ(catalog_[i].shortcut_kind, read_from[link++]) << catalog_[i].name;
  }
}

TEST_F(ScannerTest, EntriesAreOfTheKindTheirOriginGivesWhateverTheirText) {
  fs_.AddFile(dir_ / "empty.url", "");
  fs_.AddFile(dir_ / "mail.url", Shortcut("mailto:a@b.example"));
  fs_.AddFile(dir_ / "script.url", Shortcut("JavaScript:alert(1)"));
  fs_.AddFile(dir_ / "https stuff/in.url", Shortcut("http://in.example/"));
  fs_.AddFolder(dir_ / "ftp:");
  const Entries entries = Scan();
  EXPECT_EQ(entries, (Entries{{"", "empty", EntryKind::kLink},
                              {"mailto:a@b.example", "mail", EntryKind::kLink},
                              {"", "script", EntryKind::kLink},
                              {"ftp:", " ", EntryKind::kSection},
                              {"https stuff", " ", EntryKind::kSection},
                              {"http://in.example/", "in", EntryKind::kLink}}));
  EXPECT_EQ(no_address_,
            (std::vector<NoAddress>{{dir_ / "empty.url", false}, {dir_ / "script.url", true}}));
}

TEST_F(ScannerTest, NestedEmptyAndSameNamedFolders) {
  fs_.AddFile(dir_ / "top.url", Shortcut("http://top/"));
  fs_.AddFile(dir_ / "b/deep/d.url", Shortcut("http://d/"));
  fs_.AddFile(dir_ / "b/c.url", Shortcut("http://c/"));
  fs_.AddFolder(dir_ / "A/Misc");
  fs_.AddFolder(dir_ / "b/Misc");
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
  fs_.AddFile(dir_ / "a.url", Shortcut("http://a/"));
  fs_.AddFile(dir_ / "sub/b.url", Shortcut("http://b/"));
  subfolders_ = false;
  EXPECT_EQ(Scan(), (Entries{{"http://a/", "a"}}));
}

// Each drive's current folder ends at the last folder scanned on it, a
// folder deeper or shallower than the one before it on that drive included.
TEST(ScanDepthTest, ADepthIsPlainDigits) {
  const std::pair<const char*, std::optional<std::size_t>> rows[] = {
      {"0", 0},        {"7", 7},
      {"007", 7},      {"1000000", 1000000},
      {"1000001", {}}, {"", {}},
      {"-1", {}},      {"+1", {}},
      {" 1", {}},      {"1 ", {}},
      {"1.5", {}},     {"0x10", {}},
      {"1e3", {}},     {"99999999999999999999999", {}},
  };
  for (const auto& [text, depth] : rows) EXPECT_EQ(ParseDepth(text), depth) << text;
}

// A tree three folders deep, for the depth and the exclude patterns: the
// entries as the scan lists them, each folder's name followed by "/".
class ScannerLimitTest : public ScannerTest {
 protected:
  ScannerLimitTest() {
    for (const char* file :
         {"top.url", "Old.url", "a/one.url", "a/Old/two.url", "a/b/three.url", "a/b/c/four.url",
          "Work/Old/five.url", "Work/keep.url", "Work/draft.tmp.url"}) {
      fs_.AddFile(dir_ / file, Shortcut("http://x.example/"));
    }
  }

  // Scanned one file after another and reading ahead, which must agree.
  std::vector<std::string> Names() {
    std::vector<std::string> names[2];
    for (const unsigned jobs : {1u, 4u}) {
      jobs_ = jobs;
      Scan();
      for (std::size_t i = 1; i < catalog_.size(); ++i) {
        const bool folder = catalog_[i].kind == EntryKind::kSection;
        names[jobs == 4].push_back(std::string(catalog_[i].name) + (folder ? "/" : ""));
        // Whatever gets an entry below the scanned folder is entered.
        if (folder) {
          EXPECT_TRUE(catalog_[i].entered) << catalog_[i].name;
        }
      }
    }
    EXPECT_EQ(names[0], names[1]);
    return names[0];
  }
};

// Depth 0 is the scanned folder alone, as without subfolders; each step
// lists one level more; no subfolders at all wins over any depth.
TEST_F(ScannerLimitTest, MaxDepthStopsTheWalkThatManyLevelsDown) {
  using NameList = std::vector<std::string>;
  const NameList level0 = {"Old.url", "top.url"};
  const NameList level1 = {"Old.url", "top.url",       "a/",      "one.url",
                           "Work/",   "draft.tmp.url", "keep.url"};
  const NameList level2 = {"Old.url",   "top.url", "a/",      "one.url", "b/",
                           "three.url", "Old/",    "two.url", "Work/",   "draft.tmp.url",
                           "keep.url",  "Old/",    "five.url"};
  NameList whole = level2;
  whole.insert(whole.begin() + 6, {"c/", "four.url"});
  const std::pair<std::optional<std::size_t>, NameList> rows[] = {
      {0, level0}, {1, level1}, {2, level2}, {3, whole}, {50, whole}, {std::nullopt, whole}};
  for (const auto& [depth, expected] : rows) {
    max_depth_ = depth;
    EXPECT_EQ(Names(), expected) << (depth ? std::to_string(*depth) : "none");
  }
  subfolders_ = false;
  max_depth_ = 2;
  EXPECT_EQ(Names(), level0);
}

// A pattern leaves out files and folders by their path from the scanned
// folder or by their name, in any letter case; a folder left out is not
// entered (what lies below it is never read) and gets no section.
TEST_F(ScannerLimitTest, ExcludedFilesAndFoldersAreLeftOutAndNotEntered) {
  fs_.FailEntering(dir_ / "a/b");  // entering it would be a problem
  struct Row {
    std::vector<std::string> patterns;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {{"old", "B", "*.TMP.url"},  // "old" is not "Old.url"
       {"Old.url", "top.url", "a/", "one.url", "Work/", "keep.url"}},
      {{"Work/Old", "a/[a-c]"},
       {"Old.url", "top.url", "a/", "one.url", "Old/", "two.url", "Work/", "draft.tmp.url",
        "keep.url"}},
      {{"*/*", "*.url"}, {"a/", "Work/"}},
  };
  for (const Row& row : rows) {
    exclude_ = row.patterns;
    EXPECT_EQ(Names(), row.expected) << ::testing::PrintToString(row.patterns);
    EXPECT_TRUE(problems_.empty()) << ::testing::PrintToString(row.patterns);
  }
}

TEST_F(ScannerTest, MakesTheLastFolderScannedOnEachDriveItsCurrentFolder) {
  fs_.AddFile(dir_ / "x/1/a.url", Shortcut("http://a/"));
  fs_.AddFolder(dir_ / "x/2/deep");
  fs_.AddFolder(dir_ / "y/z");
  fs_.AddFolder(dir_ / "y/z2");
  DriveTable drives({dir_ / "x", dir_ / "elsewhere"}, dir_.path());
  Catalog catalog;
  Scanner scanner(fs_, catalog);
  scanner.set_drives(&drives);
  std::string strPath = dir_.path();
  scanner.SearchTheDirs(strPath);
  EXPECT_EQ(drives.CurrentFolder(dir_ / "x"), dir_ / "x/2/deep");
  EXPECT_EQ(drives.CurrentFolder("/"), dir_ / "y/z2");
  EXPECT_EQ(drives.CurrentFolder(dir_ / "elsewhere"), dir_ / "elsewhere");
}

TEST_F(ScannerTest, AFolderReachedAgainGetsItsSectionButIsNotEnteredAgain) {
  fs_.AddFile(dir_ / "in/a.url", Shortcut("http://a/"));
  fs_.AddFile(dir_ / "in/sub/s.url", Shortcut("http://s/"));
  fs_.AddFile(dir_ / "in/other/o.url", Shortcut("http://o/"));
  fs_.AddFile(dir_ / "outside/t.url", Shortcut("http://t/"));
  fs_.AddLink(dir_ / "in/sub/up", dir_ / "in");
  fs_.AddLink(dir_ / "in/sub/self", dir_ / "in/sub");
  fs_.AddLink(dir_ / "in/sub/sideways", dir_ / "in/other");
  fs_.AddLink(dir_ / "in/sub/there", dir_ / "outside");
  fs_.AddLink(dir_ / "in/there too", dir_ / "outside");
  EXPECT_EQ(Scan("in"), (Entries{{"http://a/", "a"},
                                 {"other", " "},
                                 {"http://o/", "o"},
                                 {"sub", " "},
                                 {"http://s/", "s"},
                                 {"self", " "},
                                 {"sideways", " "},  // entered before, though not above
                                 {"there", " "},
                                 {"http://t/", "t"},
                                 {"up", " "},
                                 {"there too", " "}}));  // a second link to one folder
  EXPECT_TRUE(problems_.empty());
}

// Two links on each level to the next one: each level is entered and listed
// once, so the page and the work grow with the levels, not with the 2^19
// ways down.
TEST_F(ScannerDiskTest, ALadderOfLinksIsWalkedOnce) {
  constexpr int kLevels = 20;
  Entries expected;
  for (int level = 0; level < kLevels; ++level) {
    const std::string folder = dir_ / ("L" + std::to_string(level));
    WriteFile(folder + "/s.url", Shortcut("http://level" + std::to_string(level) + ".example/"));
    expected.push_back({"http://level" + std::to_string(level) + ".example/", "s"});
    if (level + 1 == kLevels) break;
    const std::string next = dir_ / ("L" + std::to_string(level + 1));
    std::filesystem::create_directory_symlink(next, folder + "/a");
    std::filesystem::create_directory_symlink(next, folder + "/b");
    expected.push_back({"a", " "});
  }
  for (int level = 0; level + 1 < kLevels; ++level) expected.push_back({"b", " "});
  EXPECT_EQ(Scan("L0"), expected);
  EXPECT_EQ(fs_.folders_listed, static_cast<std::size_t>(kLevels));
}

// Deeper than the walk holds folders open: on the way back up each level
// is found again (by "..", or past a link by name from above, as a path
// through more links than one lookup may follow cannot be opened) and gives
// its remaining subfolder "e" from the right folder, as the name of the
// folder in it shows.
TEST_F(ScannerDiskTest, LevelsLetGoOnTheWayDownAreFoundAgainOnTheWayUp) {
  constexpr int kLevels = 120;  // past the open folders and the links one lookup may follow
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "each level a link to the next" : "nested folders");
    const std::string base = dir_ / (linked ? "linked" : "nested");
    std::string folder = base + "/0";
    Entries expected, way_up;
    for (int level = 0; level <= kLevels; ++level) {
      MakeFolder(folder + "/e/" + std::to_string(level));
      way_up.insert(way_up.begin(), {{"e", " "}, {std::to_string(level), " "}});
      if (level == kLevels) break;
      expected.push_back({"d", " "});
      const std::string next = linked ? base + "/" + std::to_string(level + 1) : folder + "/d";
      MakeFolder(next);
      if (linked) std::filesystem::create_directory_symlink(next, folder + "/d");
      folder = next;
    }
    expected.insert(expected.end(), way_up.begin(), way_up.end());
    EXPECT_EQ(Scan((linked ? "linked" : "nested") + std::string("/0")), expected);
    EXPECT_TRUE(problems_.empty());
  }
}

// Links into the kernel's file systems get their sections and are not
// entered; a tmpfs folder holds shortcuts like any other.
TEST_F(ScannerDiskTest, PseudoFileSystemsAreNotEntered) {
  WriteFile(dir_ / "in/a.url", Shortcut("http://a/"));
  WriteFile(dir_ / "in/z/z.url", Shortcut("http://z/"));
  std::filesystem::create_directory_symlink("/proc", dir_ / "in/p");
  std::filesystem::create_directory_symlink("/sys", dir_ / "in/s");
  std::filesystem::create_directory_symlink("/proc/self/fd", dir_ / "in/self fd");
  Entries expected = {{"http://a/", "a"}, {"p", " "}, {"s", " "}, {"self fd", " "}};
  std::size_t listed = 2;  // "in" and "z"
  std::string memory_folder;
  if (std::filesystem::is_directory("/dev/shm")) {
    char name[] = "/dev/shm/linkloom-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    memory_folder = name;
    WriteFile(memory_folder + "/m.url", Shortcut("http://m/"));
    std::filesystem::create_directory_symlink(memory_folder, dir_ / "in/tmpfs");
    expected.insert(expected.end(), {{"tmpfs", " "}, {"http://m/", "m"}});
    ++listed;
  }
  expected.insert(expected.end(), {{"z", " "}, {"http://z/", "z"}});
  EXPECT_EQ(Scan("in"), expected);
  EXPECT_TRUE(problems_.empty());
  EXPECT_EQ(fs_.folders_listed, listed);
  if (!memory_folder.empty()) std::filesystem::remove_all(memory_folder);
}

// /proc itself as the shortcut folder: listed, but none of its subfolders
// entered, so each name shows once and nothing from below (/proc/sys/kernel).
TEST_F(ScannerDiskTest, ProcAsTheFolderGivesItsSubfoldersOnly) {
  std::string strPath = "/proc";
  Scanner scanner(fs_, catalog_);
  scanner.set_drives(&drives_);
  scanner.SearchTheDirs(strPath);
  EXPECT_EQ(fs_.folders_listed, 1u);
  std::set<std::string> names;
  for (std::size_t i = 1; i < catalog_.size(); ++i) {
    EXPECT_EQ(catalog_[i].kind, EntryKind::kSection) << catalog_[i].name;
    EXPECT_FALSE(catalog_[i].entered) << catalog_[i].name;
    EXPECT_TRUE(names.insert(std::string(catalog_[i].name)).second) << catalog_[i].name;
  }
  EXPECT_EQ(names.count("sys"), 1u);
  EXPECT_EQ(names.count("self"), 1u);
  EXPECT_EQ(names.count("kernel"), 0u);
  EXPECT_EQ(drives_.CurrentFolder("/"), "/proc");
}

TEST_F(ScannerTest, AFolderThatCannotBeEnteredGetsItsSectionAndNothingBelow) {
  fs_.AddFile(dir_ / "a/x.url", Shortcut("http://x/"));
  fs_.AddFile(dir_ / "locked/inner/y.url", Shortcut("http://y/"));
  fs_.AddFile(dir_ / "z/z.url", Shortcut("http://z/"));
  fs_.FailEntering(dir_ / "locked");
  EXPECT_EQ(
      Scan(),
      (Entries{{"a", " "}, {"http://x/", "x"}, {"locked", " "}, {"z", " "}, {"http://z/", "z"}}));
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].path, dir_ / "locked");
  EXPECT_EQ(problems_[0].reason, "Permission denied");
}

TEST_F(ScannerDiskTest, FoldersThatVanishDuringTheScanAreSkipped) {
  WriteFile(dir_ / "a/x.url", Shortcut("http://x/"));
  WriteFile(dir_ / "b/deep/y.url", Shortcut("http://y/"));
  fs_.before_listing = [&](const std::string& folder) {
    if (folder == dir_ / "a") std::filesystem::remove_all(dir_ / "b");
  };
  EXPECT_EQ(Scan(), (Entries{{"a", " "}, {"http://x/", "x"}, {"b", " "}}));
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].path, dir_ / "b");
}

TEST_F(ScannerTest, AShortcutThatCannotBeReadKeepsItsTitle) {
  fs_.AddFile(dir_ / "a.url", Shortcut("http://a/"));
  fs_.AddFile(dir_ / "bad.url", Shortcut("http://bad/"));
  fs_.AddFile(dir_ / "c.url", Shortcut("http://c/"));
  fs_.FailReading(dir_ / "bad.url", "Input/output error");
  EXPECT_EQ(Scan(), (Entries{{"http://a/", "a"}, {"", "bad"}, {"http://c/", "c"}}));
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].path, dir_ / "bad.url");
  EXPECT_EQ(problems_[0].reason, "Input/output error");
  EXPECT_EQ(no_address_, std::vector<NoAddress>{{dir_ / "bad.url"}});  // it has none either
}

// A file of any kind that cannot be read is reported; it keeps its link,
// without an address, except a desktop entry, which only its text could
// show to be a link.
TEST_F(ScannerTest, ShortcutsOfEveryKindThatCannotBeReadAreReported) {
  using Kind = ShortcutKind;
  kinds_ = {Kind::kInternetShortcut, Kind::kWebsite, Kind::kWebloc, Kind::kDesktopLink};
  for (const char* name : {"a.url", "b.website", "c.webloc", "d.desktop"}) {
    fs_.AddFile(dir_ / name, "");
    fs_.FailReading(dir_ / name, "Input/output error");
  }
  EXPECT_EQ(Scan(), (Entries{{"", "a"}, {"", "b"}, {"", "c"}}));
  std::vector<std::string> reported;
  for (const ScanProblem& problem : problems_) {
    reported.push_back(problem.path);
    EXPECT_EQ(problem.reason, "Input/output error") << problem.path;
  }
  EXPECT_EQ(reported, (std::vector<std::string>{dir_ / "a.url", dir_ / "b.website",
                                                dir_ / "c.webloc", dir_ / "d.desktop"}));
  EXPECT_EQ(no_address_,
            (std::vector<NoAddress>{{dir_ / "a.url"}, {dir_ / "b.website"}, {dir_ / "c.webloc"}}));
}

TEST_F(ScannerTest, FolderNamesThatAreNotUtf8AreReadAsWindows1252) {
  fs_.AddFolder(dir_ / "Caf\xE9");
  EXPECT_EQ(Scan(), (Entries{{"Caf\xC3\xA9", " "}}));
}

// The catalog holds the tree behind the page: each entry's folder, depth,
// name, path and modification time, each shortcut's icon, and which folders
// were walked.
TEST_F(ScannerTest, TheCatalogHoldsTheTreeWithPathsTimesAndIcons) {
  fs_.AddFile(dir_ / "a.url",
              "[InternetShortcut]\r\nURL=http://a/\r\nIconFile=http://a/favicon.ico\r\n");
  fs_.AddFile(dir_ / "s/b.url", Shortcut("http://b/"));
  fs_.AddFolder(dir_ / "locked");
  fs_.FailEntering(dir_ / "locked");
  fs_.SetModified(dir_ / "s/b.url", FileTime{1700000000, 250});
  fs_.SetModified(dir_ / "s", FileTime{1700000000, 250});
  EXPECT_EQ(Scan(), (Entries{{"http://a/", "a"}, {"locked", " "}, {"s", " "}, {"http://b/", "b"}}));

  struct Expected {
    EntryKind kind;
    std::uint32_t parent, depth;
    std::string path, icon_file;
    bool entered;
  };
  const Expected expected[] = {
      {EntryKind::kSection, 0, 0, dir_.path(), "", true},
      {EntryKind::kLink, 0, 1, dir_ / "a.url", "http://a/favicon.ico", false},
      {EntryKind::kSection, 0, 1, dir_ / "locked", "", false},
      {EntryKind::kSection, 0, 1, dir_ / "s", "", true},
      {EntryKind::kLink, 3, 2, dir_ / "s/b.url", "", false},
  };
  ASSERT_EQ(catalog_.size(), std::size(expected));
  for (std::size_t i = 0; i < catalog_.size(); ++i) {
    const Catalog::Entry& entry = catalog_[i];
    EXPECT_EQ(entry.kind, expected[i].kind) << i;
    EXPECT_EQ(entry.parent, expected[i].parent) << i;
    EXPECT_EQ(entry.depth, expected[i].depth) << i;
    EXPECT_EQ(catalog_.PathOf(i), expected[i].path) << i;
    EXPECT_EQ(entry.icon_file, expected[i].icon_file) << i;
    EXPECT_EQ(entry.entered, expected[i].entered) << i;
  }
  EXPECT_EQ(catalog_[3].modified, (FileTime{1700000000, 250}));
  EXPECT_EQ(catalog_[4].modified, (FileTime{1700000000, 250}));
  EXPECT_NE(catalog_[1].modified, FileTime{});
}

// Files given to skip (a watch's own page and export) are neither read nor
// listed, whether the walk meets them by the path they were given as or
// through another name of their folder, on reader threads too.
TEST_F(ScannerDiskTest, SkipsTheFilesGivenWhicheverPathLeadsToThem) {
  WriteFile(dir_ / "a.url", Shortcut("http://a.example/"));
  WriteFile(dir_ / "own.url", Shortcut("http://own.example/"));
  WriteFile(dir_ / "gone.url", Shortcut("http://gone.example/"));
  WriteFile(dir_ / "Sub/own.url", Shortcut("http://sub.example/"));
  WriteFile(dir_ / "Sub/export.url", Shortcut("http://export.example/"));
  const TempDir other;
  std::filesystem::create_directory_symlink(dir_ / "Sub", other / "alias");
  skipped_ = {FindFileInFolder(dir_ / "own.url"), FindFileInFolder(other / "alias/export.url"),
              FileInFolder{dir_ / "gone.url", std::nullopt}};
  ASSERT_TRUE(skipped_[1].folder.has_value());
  for (const unsigned jobs : {1u, 4u}) {
    jobs_ = jobs;
    EXPECT_EQ(Scan(),
              (Entries{{"http://a.example/", "a"}, {"Sub", " "}, {"http://sub.example/", "own"}}))
        << jobs << " jobs";
  }
}

TEST_F(ScannerTest, ReportsProgressAfterEachShortcut) {
  fs_.AddFile(dir_ / "a.url", "");
  fs_.AddFile(dir_ / "s/b.url", "");
  std::vector<std::size_t> counts;
  Scanner scanner(fs_, catalog_);
  scanner.set_progress([&](std::size_t read) { counts.push_back(read); });
  std::string strPath = dir_.path();
  scanner.SearchTheDirs(strPath);
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2}));
}

// The real file system, keeping the files of each batch its readers are
// asked for and the reads each batch reader was made to keep in flight.
class BatchRecordingFileSystem : public SystemFileSystem {
 public:
  class Batch : public FileBatchReader {
   public:
    Batch(std::unique_ptr<FileBatchReader> inner, BatchRecordingFileSystem& fs)
        : inner_(std::move(inner)), fs_(fs) {}
    void Read(const WalkFolder& folder, std::vector<BatchFile>& files) override {
      {
        const std::lock_guard lock(fs_.mutex);
        fs_.batches.push_back(files.size());
      }
      inner_->Read(folder, files);
    }

   private:
    std::unique_ptr<FileBatchReader> inner_;
    BatchRecordingFileSystem& fs_;
  };

  std::unique_ptr<FileBatchReader> NewBatchReader(unsigned in_flight) override {
    {
      const std::lock_guard lock(mutex);
      in_flights.insert(in_flight);
    }
    return std::make_unique<Batch>(SystemFileSystem::NewBatchReader(in_flight), *this);
  }

  std::mutex mutex;
  std::vector<std::size_t> batches;  // files in each
  std::set<unsigned> in_flights;
};

// A reader is handed a folder's files as many at a time as it keeps in
// flight, so that those that wait for the device wait together: a folder's
// files make full batches and one for the rest, none split into a full
// round and a round of a file or two. Two readers keep many in flight each.
TEST(ScannerReadAheadTest, AFoldersFilesAreReadInFullBatches) {
  const TempDir dir;
  constexpr std::size_t kFiles = 200;
  for (std::size_t i = 0; i < kFiles; ++i) {
    WriteFile(dir / ("big/" + std::to_string(i) + ".url"), Shortcut("http://a.example/"));
  }
  for (const char* name : {"small/a.url", "small/b.url", "small/c.url"}) {
    WriteFile(dir / name, Shortcut("http://b.example/"));
  }
  BatchRecordingFileSystem fs;
  Catalog catalog;
  Scanner scanner(fs, catalog);
  scanner.set_jobs(2);
  std::string root = dir.path();
  scanner.SearchTheDirs(root);
  ASSERT_EQ(catalog.size(), 1 + 2 + kFiles + 3);
  ASSERT_EQ(fs.in_flights.size(), 1u) << "the readers keep as many in flight each";
  const std::size_t in_flight = *fs.in_flights.begin();
  EXPECT_GE(in_flight, 32u);
  std::multiset<std::size_t> expected(std::initializer_list<std::size_t>{3, kFiles % in_flight});
  for (std::size_t full = 0; full < kFiles / in_flight; ++full) expected.insert(in_flight);
  expected.erase(0);
  EXPECT_EQ(std::multiset<std::size_t>(fs.batches.begin(), fs.batches.end()), expected);
}

}  // namespace
}  // namespace linkloom
