// --sort, --exclude and --max-depth on every command that scans, and the
// stored Sort, Exclude and MaxDepth they leave for later runs.

#include "cli/scan_options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line_run.h"
#include "settings/settings_session.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using Outcome = testing::CommandOutcome;

// One time for every shortcut of a test, so that those given the same
// hours are modified at the same moment.
const std::filesystem::file_time_type kNow = std::filesystem::file_time_type::clock::now();

void AddShortcut(const std::string& path, const std::string& address, int hours_ago) {
  WriteFile(path, "[InternetShortcut]\r\nURL=" + address + "\r\n");
  std::filesystem::last_write_time(testing::NativePath(path), kNow - std::chrono::hours(hours_ago));
}

// The order `addresses` come in within `text`: those it holds, by where
// each first stands.
std::vector<std::string> InOrder(const std::string& text, std::vector<std::string> addresses) {
  std::erase_if(addresses, [&](const std::string& a) { return text.find(a) == std::string::npos; });
  std::sort(addresses.begin(), addresses.end(), [&](const std::string& a, const std::string& b) {
    return text.find(a) < text.find(b);
  });
  return addresses;
}

// A tree two levels deep whose shortcuts were modified hours apart: b
// newest, then c, then a; the folder Old, and the folders Sub and Sub/Deep,
// whose two shortcuts were modified at the same moment.
// HOME and the settings store are temporary folders for the length of a test.
class ScanOptionsTest : public ::testing::Test {
 protected:
  ScanOptionsTest() {
    testing::MakeFolder(root_ / "home");
    testing::MakeFolder(out_);
    AddShortcut(tree_ + "/a.url", "http://a.example/", 30);
    AddShortcut(tree_ + "/b.url", "http://b.example/", 10);
    AddShortcut(tree_ + "/c.url", "http://c.example/", 20);
    AddShortcut(tree_ + "/Old/old.url", "http://old.example/", 1);
    AddShortcut(tree_ + "/Sub/sub.url", "http://sub.example/", 1);
    AddShortcut(tree_ + "/Sub/Deep/deep.url", "http://deep.example/", 1);
    AddShortcut(tree_ + "/Sub/Deep/draft.tmp.url", "http://draft.example/", 1);
  }

  // Every address of the tree that `text` holds, in the order it holds them.
  std::vector<std::string> Addresses(const std::string& text) const {
    return InOrder(
        text, {"http://a.example/", "http://b.example/", "http://c.example/", "http://old.example/",
               "http://sub.example/", "http://deep.example/", "http://draft.example/"});
  }

  std::string Page() const { return ReadFile(out_ + "/page.htm"); }

  std::optional<std::string> Stored(std::string_view name) {
    std::string text;
    if (!SettingsSession().ReadValue(name, &text).ok()) return std::nullopt;
    return text;
  }

  TempDir root_;
  const std::string tree_ = root_ / "tree";
  const std::string out_ = root_ / "out";
  testing::ScopedEnvironment environment_{{"HOME", root_ / "home"},
                                          {"XDG_CONFIG_HOME", root_ / "config"},
                                          {"SOURCE_DATE_EPOCH", "1700000000"}};
};

const std::vector<std::string> kByName = {"http://a.example/", "http://b.example/",
                                          "http://c.example/"};
const std::vector<std::string> kNewest = {"http://b.example/", "http://c.example/",
                                          "http://a.example/"};
const std::vector<std::string> kOldest = {"http://a.example/", "http://c.example/",
                                          "http://b.example/"};

// Each folder's shortcuts come in the order asked for on the modern page and
// in every export; the folders keep theirs. The classic page stays as it is,
// with a warning that --sort is left out of it.
TEST_F(ScanOptionsTest, SortOrdersTheModernPageAndTheExportsButNotTheClassicPage) {
  const auto top_three = [](std::vector<std::string> addresses) {
    addresses.resize(3);
    return addresses;
  };
  struct Row {
    std::vector<std::string> args;
    std::string file;  // where the output goes; standard output when empty
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {{"export", tree_, "--format", "markdown"}, "", kByName},
      {{"export", tree_, "--format", "markdown", "--sort", "newest"}, "", kNewest},
      {{"export", tree_, "--format", "json", "--sort", "Oldest"}, "", kOldest},
      {{"export", tree_, "--sort", "newest"}, "", kNewest},
      {{"generate", tree_, "-o", out_ + "/page", "--style", "modern", "--sort", "newest"},
       "page.htm",
       kNewest},
      {{"generate", tree_, "-o", out_ + "/page", "--style", "modern", "--sort", "oldest"},
       "page.htm",
       kOldest},
  };
  for (const Row& row : rows) {
    const std::string name = ::testing::PrintToString(row.args);
    const Outcome run = testing::RunInProcess(row.args);
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    const std::string text = row.file.empty() ? run.out : ReadFile(out_ + "/" + row.file);
    const std::vector<std::string> addresses = Addresses(text);
    EXPECT_EQ(top_three(addresses), row.expected) << name;
    // The folders follow the scanned folder's own shortcuts, in name order,
    // and shortcuts of the same time keep theirs.
    EXPECT_EQ(std::vector<std::string>(addresses.begin() + 3, addresses.end()),
              (std::vector<std::string>{"http://old.example/", "http://sub.example/",
                                        "http://deep.example/", "http://draft.example/"}))
        << name;
  }

  ASSERT_EQ(testing::RunInProcess({"generate", tree_, "-o", out_ + "/page"}).status, 0);
  const std::string classic = Page();
  const Outcome sorted =
      testing::RunInProcess({"generate", tree_, "-o", out_ + "/page", "--sort", "newest"});
  EXPECT_EQ(sorted.status, 0);
  EXPECT_EQ(sorted.err,
            "linkloom: warning: --sort orders the modern page and the exports; the classic page "
            "keeps name order\n");
  EXPECT_EQ(Page(), classic);
}

// Patterns and the depth leave the same things out of the page in either
// style, the export and the check; a folder left out is not entered.
TEST_F(ScanOptionsTest, ExcludeAndMaxDepthApplyToEveryCommandThatScans) {
  // Duplicates across the tree, for the check to find or not (a host in
  // another letter case is the same page).
  AddShortcut(tree_ + "/Old/again.url", "http://A.EXAMPLE/", 1);
  AddShortcut(tree_ + "/Sub/Deep/again.url", "http://B.EXAMPLE/", 1);
  struct Row {
    std::vector<std::string> options;
    std::vector<std::string> expected;
    const char* duplicates;  // the check's count of groups
  };
  const Row rows[] = {
      {{},
       {"http://a.example/", "http://b.example/", "http://c.example/", "http://old.example/",
        "http://sub.example/", "http://deep.example/", "http://draft.example/"},
       "2 groups of duplicates"},
      {{"--exclude", "OLD", "--exclude", "*.tmp.url"},
       {"http://a.example/", "http://b.example/", "http://c.example/", "http://sub.example/",
        "http://deep.example/"},
       "1 group of duplicates"},
      {{"--exclude", "Sub/Deep", "--exclude", "[ab].url"},
       {"http://c.example/", "http://old.example/", "http://sub.example/"},
       "0 groups of duplicates"},
      {{"--max-depth", "1"},
       {"http://a.example/", "http://b.example/", "http://c.example/", "http://old.example/",
        "http://sub.example/"},
       "1 group of duplicates"},
      {{"--max-depth", "0"},
       {"http://a.example/", "http://b.example/", "http://c.example/"},
       "0 groups of duplicates"},
  };
  for (const Row& row : rows) {
    const std::string name = ::testing::PrintToString(row.options);
    const auto run = [&](std::vector<std::string> args) {
      args.insert(args.end(), row.options.begin(), row.options.end());
      const Outcome outcome = testing::RunInProcess(args);
      EXPECT_EQ(outcome.status, 0) << name << ": " << outcome.err;
      EXPECT_EQ(outcome.err.find("linkloom: "), std::string::npos) << name << ": " << outcome.err;
      return outcome;
    };
    for (const char* style : {"classic", "modern"}) {
      run({"generate", tree_, "-o", out_ + "/page", "--style", style});
      EXPECT_EQ(Addresses(Page()), row.expected) << name << ", " << style;
    }
    EXPECT_EQ(Addresses(run({"export", tree_, "--format", "json"}).out), row.expected) << name;
    const Outcome checked = run({"check", tree_, "--duplicates-only"});
    EXPECT_NE(checked.out.find(row.duplicates), std::string::npos) << name << "\n" << checked.out;
  }
}

TEST_F(ScanOptionsTest, BadValuesAreUsageErrorsAndNothingIsWritten) {
  struct Row {
    std::vector<std::string> options;
    std::string message;  // how standard error starts
  };
  const std::string depth = "linkloom: --max-depth needs a whole number from 0 to 1000000, not ";
  const Row rows[] = {
      {{"--max-depth", "x"}, depth + "\"x\""},
      {{"--max-depth=-1"}, depth + "\"-1\""},
      {{"--max-depth", "-1"}, depth + "\"-1\""},
      {{"--max-depth", "1.5"}, depth + "\"1.5\""},
      {{"--max-depth", " 2"}, depth + "\" 2\""},
      {{"--max-depth", ""}, depth + "\"\""},
      {{"--max-depth", "1000001"}, depth + "\"1000001\""},
      {{"--max-depth", "2", "--subdirs"},
       "linkloom: give --max-depth or --subdirs, not both: --no-subdirs is --max-depth 0, and "
       "--subdirs the whole tree\n"},
      {{"--no-subdirs", "--max-depth", "0"},
       "linkloom: give --max-depth or --no-subdirs, not both"},
      {{"--exclude", "a\nb"}, "linkloom: --exclude: a pattern cannot hold a line break"},
      {{"--sort", "date"}, "linkloom: --sort: name, newest or oldest, not date"},
  };
  for (const Row& row : rows) {
    const std::string name = ::testing::PrintToString(row.options);
    std::vector<std::vector<std::string>> commands = {
        {"generate", tree_, "-o", out_ + "/page", "--save"},
        {"export", tree_, "-o", out_ + "/bookmarks.htm"},
        {"watch", tree_, "-o", out_ + "/page"}};
    if (row.options[0] != "--sort") commands.push_back({"check", tree_, "-o", out_ + "/report"});
    for (std::vector<std::string> args : commands) {
      args.insert(args.end(), row.options.begin(), row.options.end());
      const Outcome run = testing::RunInProcess(args);
      EXPECT_EQ(run.status, 2) << name << " " << args[0];
      EXPECT_TRUE(run.err.starts_with(row.message)) << name << " " << args[0] << ": " << run.err;
      EXPECT_TRUE(std::filesystem::is_empty(out_)) << name << " " << args[0];
      // --save stored nothing.
      EXPECT_EQ(Stored(kSortName), std::nullopt) << name << " " << args[0];
      EXPECT_EQ(Stored(kExcludeName), std::nullopt) << name << " " << args[0];
    }
  }
}

// --save stores the order, the patterns (one a line) and the depth as they
// stand after the run; later runs of every command take them. --subdirs
// says the whole tree and --exclude '' none, over stored ones.
TEST_F(ScanOptionsTest, SavedValuesAreTheNextRunsDefaults) {
  const Outcome saved = testing::RunInProcess(
      {"generate", tree_, "-o", out_ + "/page", "--style", "modern", "--sort", "newest",
       "--exclude", "Old", "--exclude", "*.tmp.url", "--max-depth", "2", "--save"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  const Outcome listed = testing::RunInProcess({"settings"});
  for (const char* line :
       {"\nSubDir=1\n", "\nSort=newest\n", "\nExclude=Old\\n*.tmp.url\n", "\nMaxDepth=2\n"}) {
    EXPECT_NE(listed.out.find(line), std::string::npos) << line << "\n" << listed.out;
  }
  const std::vector<std::string> kept = {"http://b.example/", "http://c.example/",
                                         "http://a.example/", "http://sub.example/",
                                         "http://deep.example/"};
  ASSERT_EQ(testing::RunInProcess({"generate"}).status, 0);
  EXPECT_EQ(Addresses(Page()), kept);
  EXPECT_EQ(Addresses(testing::RunInProcess({"export", "--format", "markdown"}).out), kept);

  ASSERT_EQ(testing::RunInProcess({"generate", "--max-depth", "1", "--save"}).status, 0);
  EXPECT_EQ(Stored(kMaxDepthName), "1");
  EXPECT_EQ(Addresses(testing::RunInProcess({"export"}).out),
            (std::vector<std::string>{"http://b.example/", "http://c.example/", "http://a.example/",
                                      "http://sub.example/"}));
  // --no-subdirs, and --max-depth 0 as it, leave the stored depth for when
  // the subfolders are on again.
  for (const char* off : {"--no-subdirs", "--max-depth=0"}) {
    ASSERT_EQ(testing::RunInProcess({"generate", off, "--save"}).status, 0) << off;
    EXPECT_EQ(Stored(kMaxDepthName), "1") << off;
    EXPECT_EQ(Addresses(testing::RunInProcess({"export"}).out), kNewest) << off;
  }
  ASSERT_EQ(
      testing::RunInProcess({"generate", "--subdirs", "--exclude", "", "--sort", "name", "--save"})
          .status,
      0);
  EXPECT_EQ(Stored(kMaxDepthName), "");
  EXPECT_EQ(Stored(kExcludeName), "");
  EXPECT_EQ(Stored(kSortName), "name");
  EXPECT_EQ(Addresses(testing::RunInProcess({"export"}).out).size(), 7u);
}

// A stored value that does not parse is named in exactly one note, and the
// run takes the default; export and check read the store the same way.
TEST_F(ScanOptionsTest, AStoredValueThatDoesNotParseGivesOneNoteAndTheDefault) {
  ASSERT_EQ(testing::RunInProcess({"generate", tree_, "-o", out_ + "/page", "--save"}).status, 0);
  for (const auto& [name, text] : {std::pair{kSortName, "sideways"}, {kMaxDepthName, "-2"}}) {
    ASSERT_TRUE(SettingsSession().SaveValue(name, text).ok());
  }
  const std::string depth_note =
      "linkloom: note: the stored MaxDepth \"-2\" is no depth (a whole number, or empty for the "
      "whole tree); walking the whole tree\n";
  const std::string notes = depth_note +
                            "linkloom: note: the stored Sort \"sideways\" is not name, newest or "
                            "oldest; keeping name order\n";
  const Outcome page = testing::RunInProcess({"generate", "--style", "modern"});
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.err, notes);
  EXPECT_EQ(Addresses(Page()).size(), 7u);
  const Outcome exported = testing::RunInProcess({"export"});
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.err, notes);
  EXPECT_EQ(Addresses(exported.out), Addresses(Page()));
  const Outcome checked = testing::RunInProcess({"check", "--duplicates-only"});
  EXPECT_EQ(checked.err, depth_note);  // check has no order
}

}  // namespace
}  // namespace linkloom
