// What the modern page and the exports show beside each link, as the
// commands gather it: the links' icons (their shortcuts' own files, the icon
// cache) and a saved check report, with the errors a report can give.

#include "cli/link_marking.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/command_line_run.h"
#include "cli/generate.h"
#include "platform/paths.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using Outcome = testing::CommandOutcome;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A tree with one shortcut for each source of an icon: Own names an icon file, Cached has only an
// entry in the icon cache, and Plain has neither. The environment points the home, settings and
// cache folders into root_, so a run does not touch the user's own.
class LinkMarkingTest : public ::testing::Test {
 protected:
  LinkMarkingTest() {
    testing::MakeFolder(root_ / "home");
    testing::MakeFolder(out_);
    testing::MakeFolder(root_ / "cache/linkloom/icons");
    // The tests expect these few bytes to come out as image/gif, so the signature at the start
    // matters and the rest only tells the two icons apart.
    WriteFile(root_ / "icons/own.gif", "GIF89a-own");
    WriteFile(tree_ + "/Own.url", "[InternetShortcut]\r\nURL=http://127.0.0.1:9/own\r\nIconFile=" +
                                      (root_ / "icons/own.gif") + "\r\n");
    WriteFile(tree_ + "/Cached.url", "[InternetShortcut]\r\nURL=http://127.0.0.2:9/page\r\n");
    WriteFile(tree_ + "/Plain.url", "[InternetShortcut]\r\nURL=ftp://127.0.0.1/file\r\n");
    WriteFile(root_ / "cache/linkloom/icons/http_127.0.0.2_9", "GIF89a-cached");
  }

  // Declared first because tree_, out_ and environment_ are built from it, and members are
  // initialized in order of declaration.
  TempDir root_;
  const std::string tree_ = root_ / "tree";
  const std::string out_ = root_ / "out";
  testing::ScopedEnvironment environment_{{"HOME", root_ / "home"},
                                          {"XDG_CONFIG_HOME", root_ / "config"},
                                          {"XDG_CACHE_HOME", root_ / "cache"},
                                          {"SOURCE_DATE_EPOCH", "1700000000"}};
};

TEST_F(LinkMarkingTest, ExportsCarryTheIconsOfTheShortcutsFilesAndOfTheCache) {
  const Outcome netscape = testing::RunInProcess({"export", tree_});
  ASSERT_EQ(netscape.status, 0) << netscape.err;
  // The data is the base64 of the file's own text, "GIF89a-own", so a match shows that the bytes
  // were embedded unchanged.
  EXPECT_TRUE(Contains(netscape.out, " ICON=\"data:image/gif;base64,R0lGODlhLW93bg==\">Own</A>"))
      << netscape.out;
  EXPECT_TRUE(
      Contains(netscape.out, " ICON=\"data:image/gif;base64,R0lGODlhLWNhY2hlZA==\">Cached</A>"));
  EXPECT_TRUE(Contains(netscape.out, "\">Plain</A>"));
  // Plain must not take over the icon of the shortcut beside it.
  EXPECT_FALSE(Contains(netscape.out, "ICON=\"data:image/gif;base64,R0lGODlhLW93bg==\">Plain"));

  const Outcome json = testing::RunInProcess({"export", tree_, "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(Contains(json.out, "\"icon_data\":\"data:image/gif;base64,R0lGODlhLW93bg==\""));
  // A link without an icon keeps the key in JSON, with null as its value; Plain is the one here.
  EXPECT_TRUE(Contains(json.out, "\"icon_data\":null"));
}

// The rows fail at successive stages: the file cannot be read, its text is not JSON, and it is
// JSON without a "links" list. The modern style is needed, because the classic page only warns
// about --health and still succeeds.
TEST_F(LinkMarkingTest, AHealthReportThatCannotBeUsedStopsTheRunBeforeAnythingIsWritten) {
  WriteFile(root_ / "text.json", "dead: http://127.0.0.1:9/own\n");
  WriteFile(root_ / "other.json", "{\"bookmarks\": []}");
  const struct {
    std::string report;
    std::string message;
  } rows[] = {
      {root_ / "missing.json",
       "cannot read the health report " + (root_ / "missing.json") + ": No such file or directory"},
      {root_ / "text.json",
       "cannot use the health report " + (root_ / "text.json") + ": it is not JSON"},
      {root_ / "other.json", "cannot use the health report " + (root_ / "other.json") +
                                 ": it is not a report of linkloom check --format json (no "
                                 "\"links\" list)"},
  };
  for (const auto& row : rows) {
    const Outcome outcome = testing::RunInProcess(
        {"generate", tree_, "-o", out_ + "/page.htm", "--style", "modern", "--health", row.report});
    EXPECT_EQ(outcome.status, 2) << row.report;
    EXPECT_EQ(outcome.err, "linkloom: " + row.message + "\n");
    // The report is applied before the page is written, so a failure leaves no page behind.
    EXPECT_FALSE(PathExists(out_ + "/page.htm")) << row.report;
  }
}

TEST_F(LinkMarkingTest, TheClassicPageLeavesIconsAndHealthOutAndSaysSo) {
  // An empty list is still a usable report, so the warning comes from the page style and not from
  // the file.
  WriteFile(root_ / "report.json", "{\"links\": []}");
  const Outcome outcome = testing::RunInProcess(
      {"generate", tree_, "-o", out_ + "/page.htm", "--health", root_ / "report.json"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(Contains(outcome.err, "warning: --health marks the links of the modern page"));
  // The tree has icons to offer, both a shortcut's own and a cached one, so their absence is the
  // classic style's doing.
  EXPECT_FALSE(Contains(ReadFile(out_ + "/page.htm"), "data:image"));
}

TEST_F(LinkMarkingTest, FetchingIconsIsStoredBySaveAndAStoredValueThatIsNoChoiceIsNoted) {
  const Outcome saved = testing::RunInProcess({"generate", tree_, "-o", out_ + "/page.htm",
                                               "--style", "modern", "--no-fetch-icons", "--save"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  // The line breaks on both sides make this match a whole line, not a part of a longer name or
  // value.
  EXPECT_TRUE(Contains(testing::RunInProcess({"settings"}).out, "\nIcons=cache\n"));

  const std::string page = ReadFile(out_ + "/page.htm");
  EXPECT_TRUE(Contains(page, "data:image/gif;base64,R0lGODlhLW93bg==")) << "the shortcut's own";
  EXPECT_TRUE(Contains(page, "data:image/gif;base64,R0lGODlhLWNhY2hlZA==")) << "the cache's";

  const struct {
    const char* stored;
    bool fetch;
    const char* note;
  } rows[] = {
      {"fetch", true, ""},
      {"cache", false, ""},
      {"sideways", false,
       "linkloom: note: the stored Icons \"sideways\" is not cache or fetch; taking icons from "
       "the cache alone\n"},
  };
  // These rows call PlanPage directly and read the choice from the plan. The stored value is set
  // in memory, apart from the one saved above, and the options name no icon choice, so the stored
  // one decides. An unknown word falls back to the cache with a note, and the status stays 0.
  for (const auto& row : rows) {
    StoredSettings stored;
    stored.Set(kIconsName, row.stored);
    GenerateOptions options;
    options.folder = tree_;
    options.output = out_ + "/page.htm";
    options.style = PageStyle::kModern;
    SystemFileSystem fs;
    std::ostringstream err;
    PagePlan plan;
    ASSERT_EQ(PlanPage(options, stored, fs, DriveTable(), err, &plan), 0) << err.str();
    EXPECT_EQ(plan.fetch_icons, row.fetch) << row.stored;
    EXPECT_EQ(err.str(), row.note);
  }
}

}  // namespace
}  // namespace linkloom
