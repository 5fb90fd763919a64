/*
 * Runs the generation command whole, from fields to page, over a small tree of shortcuts that the
 * fixture builds anew for each test. The fixture is a template over where the tree lies: most
 * tests use memory, and the one that needs the system itself to refuse a write uses the disk.
 * Message boxes, clock and pointer changes are scripted or recorded, so a test can check what the
 * user would have seen as well as the report, the catalog and the page.
 */
#include "window/generator.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "testing/memory_file_system.h"
#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::FixedClock;
using testing::MemoryDir;
using testing::MemoryFileSystem;
using testing::ReadFile;
using testing::ScriptedMessageBoxes;
using testing::TempDir;
using testing::WriteFile;

// Where the tree lies: in memory, or, for a write that fails for real, on
// disk. Each is a base of the fixture, which uses its folder and file
// system as its own members and makes the tree through it.
struct InMemory {
  // Declared before dir_, whose initialiser uses it.
  MemoryFileSystem fs_;
  MemoryDir dir_{fs_, "/home/tester"};
  void AddFile(const std::string& path, std::string_view bytes) { fs_.AddFile(path, bytes); }
  void AddFolder(const std::string& path) { fs_.AddFolder(path); }
};
struct OnDisk {
  TempDir dir_;
  PosixFileSystem fs_;
  static void AddFile(const std::string& path, std::string_view bytes) { WriteFile(path, bytes); }
  static void AddFolder(const std::string& path) { testing::MakeFolder(path); }
};

// Shortcuts under dir/in, the page in dir/out.
template <typename Tree>
class GeneratorFixture : public ::testing::Test, protected Tree {
 protected:
  using Tree::AddFile;
  using Tree::AddFolder;
  using Tree::dir_;
  using Tree::fs_;

  // The Tree base is complete before these members are initialised, so dir_ and fs_ can be used
  // here already.
  GeneratorFixture()
      : drives_({}, dir_.path()),
        fields_(fs_, drives_, boxes_),
        generator_(fields_, fs_, drives_, clock_) {
    AddFile(dir_ / "in/a.url", "URL=http://a.example/\r\n");
    AddFile(dir_ / "in/sub/b.url", "URL=http://b.example/\r\n");
    // Has no URL line, so it counts as a link entry with an empty address.
    AddFile(dir_ / "in/sub/note.url", "nothing here\r\n");
    // Lies beside "in", not under it: a run finds it only once dirURL is moved there.
    AddFile(dir_ / "other/c.url", "URL=ftp://c.example/\r\n");
    AddFolder(dir_ / "out");
    // EXPECT, not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(fields_.dirURL.SetPath(dir_ / "in").ok());
    EXPECT_TRUE(fields_.dirHTML.SetPath(dir_ / "out").ok());
    EXPECT_TRUE(fields_.chkSubDir.SetValue(1).ok());
    fields_.txtHTML.SetText("links.htm");
    fields_.MousePointer.changed.Connect([&] { pointers_.push_back(fields_.MousePointer.Get()); });
  }

  // The order matters: fields_ is built from drives_ and boxes_, and generator_ from fields_,
  // drives_ and clock_.
  DriveTable drives_;
  ScriptedMessageBoxes boxes_;
  FixedClock clock_;
  Fields fields_;
  Generator generator_;
  std::vector<MousePointer> pointers_;
};
using GeneratorTest = GeneratorFixture<InMemory>;
using GeneratorDiskTest = GeneratorFixture<OnDisk>;

TEST_F(GeneratorTest, AnEmptyFileNameOnlyShowsTheMessage) {
  // A full run first, so that there are entries the refused run could wrongly clear.
  ASSERT_TRUE(generator_.Run().page_written);
  fields_.txtHTML.SetText("");
  pointers_.clear();
  const RunReport report = generator_.Run();
  EXPECT_TRUE(report.stopped_at_file_name_check);
  EXPECT_FALSE(report.page_written);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "Sorry, you need to enter a filename for the HTML file!");
  EXPECT_EQ(boxes_.shown[0].code, MessageCode::kInformation);
  EXPECT_EQ(boxes_.shown[0].caption, "Linkloom");
  // The check comes before the hourglass, so the pointer never changes.
  EXPECT_TRUE(pointers_.empty());
  // Three links (a, b and note) and the section "sub" make 4.
  EXPECT_EQ(generator_.links().iURLCount(), 4u);  // the last run's entries stay
  EXPECT_EQ(fields_.dirURL.Path(), dir_ / "in");
}

TEST_F(GeneratorTest, ARunScansWritesAndLeavesTheFolderListWhereItWas) {
  const RunReport report = generator_.Run();
  EXPECT_FALSE(report.stopped_at_file_name_check);
  ASSERT_TRUE(report.page_written) << report.write_error;
  EXPECT_EQ(report.page_path, dir_ / "out/links.htm");
  EXPECT_EQ(report.links, 3u);     // the note without an address is one
  EXPECT_EQ(report.sections, 1u);  // the folder "sub"
  EXPECT_TRUE(report.unreadable.empty());
  EXPECT_EQ(report.no_address, std::vector<NoAddress>{{dir_ / "in/sub/note.url"}});
  EXPECT_EQ(fields_.dirURL.Path(), dir_ / "in");
  // Exactly one change each way: the scan and the write share a single busy spell.
  EXPECT_EQ(pointers_, (std::vector{MousePointer::kHourglass, MousePointer::kDefault}));
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(GeneratorTest, OnlyACheckedSubfolderBoxEntersSubfolders) {
  // A grey box (2) is not a checked one.
  const std::pair<int, std::size_t> rows[] = {{0, 1}, {1, 3}, {2, 1}};  // value, links
  for (const auto& [value, links] : rows) {
    ASSERT_TRUE(fields_.chkSubDir.SetValue(value).ok());
    const RunReport report = generator_.Run();
    ASSERT_TRUE(report.page_written) << value;
    EXPECT_EQ(report.links, links) << value;
    EXPECT_EQ(report.sections, value == 1 ? 1u : 0u) << value;
  }
}

// The check refuses only an empty text, so two spaces pass. The ending is then added and the
// finished name put back in the field, with the spaces kept.
TEST_F(GeneratorTest, ANameOfSpacesStillRuns) {
  fields_.txtHTML.SetText("  ");
  const RunReport report = generator_.Run();
  EXPECT_TRUE(report.page_written);
  EXPECT_EQ(fields_.txtHTML.Text(), "  .htm");
  EXPECT_NE(fs_.Contents(dir_ / "out/  .htm"), std::nullopt);
}

TEST_F(GeneratorTest, EachRunHoldsOnlyItsOwnEntries) {
  ASSERT_TRUE(generator_.Run().page_written);
  ASSERT_TRUE(fields_.dirURL.SetPath(dir_ / "other").ok());
  const RunReport report = generator_.Run();
  EXPECT_EQ(report.links, 1u);
  EXPECT_EQ(report.sections, 0u);
  // Both runs write the same path, so the first page's address must be gone from the file as well
  // as from the counts.
  const std::string page = fs_.Contents(dir_ / "out/links.htm").value_or("");
  EXPECT_NE(page.find("ftp://c.example/"), std::string::npos);
  EXPECT_EQ(page.find("a.example"), std::string::npos);
}

TEST_F(GeneratorTest, SubfoldersMadeAfterTheFolderWasChosenAreScannedAndShown) {
  // Added after the fixture chose the folder, so the list does not know it until the run sets the
  // path again. The 3 links become 4, and "later" joins "sub" as the second section, listed ahead
  // of it.
  fs_.AddFile(dir_ / "in/later/n.url", "URL=http://n.example/\r\n");
  const RunReport report = generator_.Run();
  EXPECT_EQ(report.links, 4u);
  EXPECT_EQ(report.sections, 2u);
  ASSERT_EQ(fields_.dirURL.ListCount(), 2u);
  EXPECT_EQ(fields_.dirURL.List(0), dir_ / "in/later");
}

TEST_F(GeneratorTest, AnEmptyFolderStillGivesAPage) {
  fs_.AddFolder(dir_ / "empty");
  ASSERT_TRUE(fields_.dirURL.SetPath(dir_ / "empty").ok());
  const RunReport report = generator_.Run();
  EXPECT_TRUE(report.page_written);
  EXPECT_EQ(report.links + report.sections, 0u);
}

TEST_F(GeneratorDiskTest, AFailedWriteKeepsTheOldPageAndRestoresThePointer) {
  WriteFile(dir_ / "out/links.htm", "old page");
  // Enough entries to outgrow the limit set below: 200 addresses of 20 characters come to 4000
  // bytes, against 2048 allowed.
  for (int i = 0; i < 200; ++i) {
    WriteFile(dir_ / ("in/many/" + std::to_string(i) + ".url"), "URL=http://many.example/\r\n");
  }
  // The size limit holds for a whole process, so it is set in a child and the test's own process
  // can still write. The report and the pointer are checked there too, as the child's changes to
  // them do not reach this process; an empty string means all was as expected.
  EXPECT_EQ(testing::InChild([&] {
              // By default this signal ends the process when a write passes the limit. Ignored, it
              // lets the write fail with EFBIG, whose text is "File too large".
              std::signal(SIGXFSZ, SIG_IGN);
              const rlimit limit{2048, 2048};
              ::setrlimit(RLIMIT_FSIZE, &limit);
              const RunReport report = generator_.Run();
              const bool as_expected = !report.page_written &&
                                       report.write_error == "File too large" &&
                                       report.page_path == dir_ / "out/links.htm" &&
                                       fields_.MousePointer.Get() == MousePointer::kDefault;
              return as_expected ? ""
                                 : "written: " + std::to_string(report.page_written) +
                                       ", error: " + report.write_error;
            }),
            "");
  EXPECT_EQ(ReadFile(dir_ / "out/links.htm"), "old page");
  // One entry means that the failed write left no partial file beside the old page.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "out"),
                          std::filesystem::directory_iterator()),
            1);
}

// The values the window reads from the store: the patterns and the depth
// shape every scan (the depth only with chkSubDir checked); the order only
// the modern page's, the classic page keeping the walk's.
TEST_F(GeneratorTest, TheStoredValuesShapeTheScanAndOrderOnlyTheModernPage) {
  AddFile(dir_ / "in/z.url", "URL=http://z.example/\r\n");
  AddFile(dir_ / "in/sub/deeper/d.url", "URL=http://d.example/\r\n");
  // z.url is the newer, so newest first gives z, a where name order gives a, z; the two orders
  // cannot be confused.
  fs_.SetModified(dir_ / "in/a.url", FileTime{100, 0});
  fs_.SetModified(dir_ / "in/z.url", FileTime{200, 0});
  generator_.set_sort(LinkOrder::kNewest);
  generator_.set_exclude({"note.url"});
  // Depth 1 takes in "sub" but not "sub/deeper", so d.url must not appear.
  generator_.set_max_depth(1);
  const auto names = [&] {
    std::vector<std::string> found;
    // Starts at 1: the catalog's entry 0 is left out of the comparisons.
    for (std::size_t i = 1; i < generator_.catalog().size(); ++i) {
      found.emplace_back(generator_.catalog()[i].name);
    }
    return found;
  };
  ASSERT_TRUE(generator_.Run().page_written);
  // The style is still classic, so the order set above has no effect yet, while the pattern and
  // the depth already have.
  EXPECT_EQ(names(), (std::vector<std::string>{"a.url", "z.url", "sub", "b.url"}));
  const std::string classic = *fs_.Contents(dir_ / "out/links.htm");
  EXPECT_LT(classic.find("http://a.example/"), classic.find("http://z.example/"));

  generator_.set_style(PageStyle::kModern);
  ASSERT_TRUE(generator_.Run().page_written);
  // Only the shortcuts within a folder change places; "sub" still follows those of the folder
  // above it.
  EXPECT_EQ(names(), (std::vector<std::string>{"z.url", "a.url", "sub", "b.url"}));
  const std::string modern = *fs_.Contents(dir_ / "out/links.htm");
  EXPECT_LT(modern.find("http://z.example/"), modern.find("http://a.example/"));

  ASSERT_TRUE(fields_.chkSubDir.SetValue(0).ok());
  // With the depth limit lifted, the unchecked box alone must keep the scan out of "sub".
  generator_.set_max_depth(std::nullopt);
  ASSERT_TRUE(generator_.Run().page_written);
  EXPECT_EQ(names(), (std::vector<std::string>{"z.url", "a.url"}));
}

// The window's modern page shows the icons the cache holds; the classic
// page none.
TEST_F(GeneratorTest, TheModernPageTakesItsIconsFromTheCache) {
  AddFolder(dir_ / "cache");
  AddFile(dir_ / "cache/http_a.example_80", "GIF89a-a");
  // Set before the classic run as well, so that page lacks icons because of its style and not for
  // want of a cache.
  generator_.set_icon_cache(dir_ / "cache");
  ASSERT_TRUE(generator_.Run().page_written);
  EXPECT_EQ(fs_.Contents(dir_ / "out/links.htm")->find("data:image"), std::string::npos);

  generator_.set_style(PageStyle::kModern);
  ASSERT_TRUE(generator_.Run().page_written);
  // The base64 text is the cached file's 8 bytes, "GIF89a-a", in full: "GIF" gives R0lG, "89a"
  // gives ODlh and "-a" gives LWE=.
  EXPECT_NE(fs_.Contents(dir_ / "out/links.htm")->find("data:image/gif;base64,R0lGODlhLWE="),
            std::string::npos);
}

}  // namespace
}  // namespace linkloom
