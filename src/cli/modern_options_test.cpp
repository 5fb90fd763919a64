// --columns and --css of the modern page, the extras they fill in, and the
// stored Columns and Css they leave for later runs.

#include "cli/modern_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_line_run.h"
#include "cli/generate.h"
#include "render/style_sheet.h"
#include "settings/settings_session.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using Outcome = testing::CommandOutcome;

class ModernOptionsTest : public ::testing::Test {
 protected:
  ModernOptionsTest() {
    testing::MakeFolder(root_ / "home");
    testing::MakeFolder(out_);
    WriteFile(tree_ + "/A.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n");
    WriteFile(tree_ + "/Sub/B.url", "[InternetShortcut]\r\nURL=http://b.example/\r\n");
    WriteFile(css_, "main { gap: 2em; } /* \xC3\xA9t\xC3\xA9 */\n");
  }

  // The plan of `generate TREE -o out/page` with `options` set by `change`.
  int Plan(const std::function<void(GenerateOptions&)>& change, PagePlan* plan,
           const StoredSettings& stored = StoredSettings()) {
    GenerateOptions options;
    options.folder = tree_;
    options.output = out_ + "/page";
    change(options);
    SystemFileSystem fs;
    const DriveTable drives;
    return PlanPage(options, stored, fs, drives, err_, plan);
  }

  TempDir root_;
  const std::string tree_ = root_ / "tree";
  const std::string out_ = root_ / "out";
  const std::string css_ = root_ / "my.css";
  std::ostringstream err_;
  testing::ScopedEnvironment environment_{{"HOME", root_ / "home"},
                                          {"XDG_CONFIG_HOME", root_ / "config"},
                                          {"SOURCE_DATE_EPOCH", "1700000000"}};
};

// The modern page's extras come from the options, else from what is
// stored; the style sheet is read when the plan is made, and kept for
// --save by its absolute path.
TEST_F(ModernOptionsTest, ColumnsAndStyleSheetFillTheModernPagesExtras) {
  PagePlan given;
  ASSERT_EQ(Plan(
                [&](GenerateOptions& o) {
                  o.style = PageStyle::kModern;
                  o.columns = PageColumns::kThree;
                  o.css = css_;
                },
                &given),
            0)
      << err_.str();
  EXPECT_EQ(given.extras.columns, PageColumns::kThree);
  EXPECT_EQ(given.extras.css, ReadFile(css_));
  EXPECT_EQ(given.after.Get(kColumnsName), "3");
  EXPECT_EQ(given.after.Get(kCssName), css_);

  StoredSettings stored;
  stored.Set(kStyleName, "modern");
  stored.Set(kColumnsName, "2");
  stored.Set(kCssName, css_);
  PagePlan from_store;
  ASSERT_EQ(Plan([](GenerateOptions&) {}, &from_store, stored), 0) << err_.str();
  EXPECT_EQ(from_store.extras.columns, PageColumns::kTwo);
  EXPECT_EQ(from_store.extras.css, ReadFile(css_));

  // A byte-order mark is not part of the style sheet.
  WriteFile(css_,
            "\xEF\xBB\xBF"
            "a{}");
  PagePlan marked;
  ASSERT_EQ(Plan([](GenerateOptions&) {}, &marked, stored), 0) << err_.str();
  EXPECT_EQ(marked.extras.css, "a{}");
  EXPECT_EQ(err_.str(), "");

  // --css '' and the classic page: no style sheet.
  PagePlan none;
  ASSERT_EQ(Plan([](GenerateOptions& o) { o.css = ""; }, &none, stored), 0);
  EXPECT_EQ(none.extras.css, "");
  EXPECT_EQ(none.after.Get(kCssName), "");
  PagePlan classic;
  stored.Set(kStyleName, "classic");
  ASSERT_EQ(Plan([](GenerateOptions&) {}, &classic, stored), 0);
  EXPECT_EQ(classic.extras.css, "");
  EXPECT_EQ(classic.after.Get(kCssName), css_);  // kept as stored
}

// A style sheet that cannot be used stops the run, naming the file, before
// the page is written or --save stores anything; 1 MiB is the most it may
// hold.
TEST_F(ModernOptionsTest, AStyleSheetThatCannotBeUsedStopsTheRun) {
  WriteFile(root_ / "large.css", std::string(kMostStyleSheetBytes + 1, 'a'));
  WriteFile(root_ / "latin1.css", "/* \xE9t\xE9 */");
  testing::MakeFolder(root_ / "folder.css");
  const std::pair<std::string, std::string> rows[] = {
      {"gone.css", "No such file or directory"},
      {"large.css", "File too large to read whole (more than 1048576 bytes)"},
      {"latin1.css", "Not UTF-8 text"},
      {"folder.css", "Not a regular file"},
  };
  for (const auto& [file, reason] : rows) {
    for (const char* style : {"modern", "classic"}) {
      const Outcome run = testing::RunInProcess({"generate", tree_, "-o", out_ + "/page", "--style",
                                                 style, "--css", root_ / file, "--save"});
      EXPECT_EQ(run.status, 2) << file;
      EXPECT_EQ(run.err,
                "linkloom: cannot use the style sheet " + (root_ / file) + ": " + reason + "\n")
          << file;
      EXPECT_TRUE(std::filesystem::is_empty(out_)) << file;
      std::string stored;
      EXPECT_FALSE(SettingsSession().ReadValue(kCssName, &stored).ok()) << file;  // not saved
    }
  }
  WriteFile(root_ / "large.css", std::string(kMostStyleSheetBytes, 'a'));
  const Outcome largest = testing::RunInProcess(
      {"generate", tree_, "-o", out_ + "/page", "--style", "modern", "--css", root_ / "large.css"});
  EXPECT_EQ(largest.status, 0) << largest.err;

  const Outcome columns =
      testing::RunInProcess({"generate", tree_, "-o", out_ + "/other", "--columns", "auto "});
  EXPECT_EQ(columns.status, 2);
  EXPECT_EQ(columns.err.substr(0, columns.err.find('\n')),
            "linkloom: --columns: auto, 1, 2, 3 or 4, not auto ");
  EXPECT_FALSE(std::filesystem::exists(out_ + "/other.htm"));
}

// --save stores the columns and the style sheet's absolute path; a stored
// value the run cannot use gets one note and the default, and a stored
// style sheet gone since gets a note and the page none.
TEST_F(ModernOptionsTest, SavedValuesAndStoredOnesThatCannotBeUsed) {
  // The style sheet named relative to the working folder.
  const std::filesystem::path working = std::filesystem::current_path();
  std::filesystem::current_path(testing::NativePath(root_.path()));
  const Outcome saved =
      testing::RunInProcess({"generate", tree_, "-o", out_ + "/page", "--style", "modern",
                             "--columns", "4", "--css", "my.css", "--save"});
  std::filesystem::current_path(working);
  ASSERT_EQ(saved.status, 0) << saved.err;
  const Outcome listed = testing::RunInProcess({"settings"});
  EXPECT_NE(listed.out.find("\nColumns=4\nCss=" + css_ + "\n"), std::string::npos) << listed.out;

  ASSERT_TRUE(SettingsSession().SaveValue(kColumnsName, "five").ok());
  ASSERT_TRUE(SettingsSession().SaveValue(kCssName, "my.css").ok());
  const Outcome bad = testing::RunInProcess({"generate"});
  EXPECT_EQ(bad.status, 0);
  EXPECT_EQ(bad.err,
            "linkloom: note: the stored Columns \"five\" is not auto, 1, 2, 3 or 4; laying out as "
            "many columns as fit\n"
            "linkloom: note: the stored Css \"my.css\" is not an absolute path; writing the page "
            "without a style sheet\n");

  ASSERT_TRUE(SettingsSession().SaveValue(kCssName, root_ / "gone.css").ok());
  const Outcome gone = testing::RunInProcess({"generate", "--columns", "1"});
  EXPECT_EQ(gone.status, 0);
  EXPECT_EQ(gone.err, "linkloom: note: the stored style sheet " + (root_ / "gone.css") +
                          " cannot be used: No such file or directory; writing the page without "
                          "it\n");
}

// The stored values the classic page has no use for (the order, the
// columns, the style sheet), even ones that do not parse, change nothing
// on it and say nothing; given ones are warned about.
TEST_F(ModernOptionsTest, TheClassicPageIsUnchangedByValuesThatDoNotApplyToIt) {
  ASSERT_EQ(
      testing::RunInProcess({"generate", tree_, "-o", out_ + "/page", "--index", "--save"}).status,
      0);
  const std::string before = ReadFile(out_ + "/page.htm");
  const std::vector<std::vector<std::pair<std::string_view, std::string>>> stores = {
      {{kSortName, "newest"}, {kColumnsName, "3"}, {kCssName, css_}},
      {{kSortName, "sideways"}, {kColumnsName, "many"}, {kCssName, "not/absolute"}},
  };
  for (const auto& values : stores) {
    for (const auto& [name, text] : values) {
      ASSERT_TRUE(SettingsSession().SaveValue(name, text).ok());
    }
    const Outcome run = testing::RunInProcess({"generate"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "") << values[0].second;
    EXPECT_EQ(ReadFile(out_ + "/page.htm"), before) << values[0].second;
  }
  const Outcome given = testing::RunInProcess({"generate", "--columns", "2", "--css", css_});
  EXPECT_EQ(given.status, 0);
  EXPECT_EQ(given.err,
            "linkloom: warning: --columns lays out the modern page; the classic page leaves it "
            "out\n"
            "linkloom: warning: --css styles the modern page; the classic page leaves it out\n");
  EXPECT_EQ(ReadFile(out_ + "/page.htm"), before);
}

}  // namespace
}  // namespace linkloom
