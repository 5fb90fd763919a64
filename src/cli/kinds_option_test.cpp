// `linkloom generate --kinds` and `linkloom export --kinds` on a tree of every kind of shortcut
// file, and the stored Kinds value: written by --save alone, used when no --kinds is given.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/command_line_run.h"
#include "form/fields.h"
#include "platform/drives.h"
#include "settings/settings_session.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using Outcome = testing::CommandOutcome;

std::string Desktop(const std::string& type, const std::string& url) {
  return "[Desktop Entry]\nType=" + type + "\nName=x\nURL=" + url + "\n";
}

std::string Webloc(const std::string& url) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>URL</key>\n\t<string>" +
         url + "</string>\n</dict>\n</plist>\n";
}

// A tree holding every kind of shortcut file, with HOME and the settings
// store in temporary folders for the length of a test.
class GenerateKindsTest : public ::testing::Test {
 protected:
  GenerateKindsTest() {
    testing::MakeFolder(root_ / "home");
    testing::MakeFolder(out_);
    const std::string shortcut = "[InternetShortcut]\r\nURL=";
    WriteFile(tree_ + "/A.url", shortcut + "http://a.example/\r\n");
    WriteFile(tree_ + "/B.webloc", Webloc("http://b.example/?x=1&amp;y=2"));
    WriteFile(tree_ + "/C.WEBSITE", shortcut + "http://c.example/\r\n");
    WriteFile(tree_ + "/D.desktop", Desktop("Link", "http://d.example/my\\spage"));
    WriteFile(tree_ + "/App.desktop", Desktop("Application", "http://app.example/"));
    WriteFile(tree_ + "/Sub/E.webloc", "not a property list");
    WriteFile(tree_ + "/Sub/F.url", shortcut + "http://f.example/\r\n");
  }

  // The stored Kinds value; nothing when none is stored.
  std::optional<std::string> StoredKinds() {
    std::string kinds;
    if (!SettingsSession().ReadKinds(&kinds).ok()) return std::nullopt;
    return kinds;
  }

  // The page's counts line for a run that wrote out/page.htm.
  std::string Wrote(const std::string& counts) const {
    return "Wrote " + out_ + "/page.htm: " + counts + "\n";
  }

  TempDir root_;
  const std::string tree_ = root_ / "tree";
  const std::string out_ = root_ / "out";
  testing::ScopedEnvironment environment_{{"HOME", root_ / "home"},
                                          {"XDG_CONFIG_HOME", root_ / "config"}};
};

TEST_F(GenerateKindsTest, EveryKindIsReadInOneListInNameOrder) {
  const Outcome run = testing::RunInProcess(
      {"generate", tree_, "-o", out_ + "/page", "--kinds", "url,webloc,website,desktop"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Wrote("6 links in 1 section"));
  EXPECT_EQ(run.err, "linkloom: warning: " + tree_ + "/Sub/E.webloc: no address\n");
  const std::string page = ReadFile(out_ + "/page.htm");
  const std::array<std::string, 7> in_order = {"HREF=\"http://a.example/\">A<",
                                               "HREF=\"http://b.example/?x=1&amp;y=2\">B<",
                                               "HREF=\"http://c.example/\">C<",
                                               "HREF=\"http://d.example/my page\">D<",
                                               "<B>Sub</B>",
                                               "HREF=\"\">E<",
                                               "HREF=\"http://f.example/\">F<"};
  std::size_t at = 0;
  for (const std::string& part : in_order) {
    const std::size_t found = page.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << " after byte " << at << " of:\n" << page;
    at = found + part.size();
  }
  EXPECT_EQ(page.find("app.example"), std::string::npos);

  // An export reads the same kinds in the same order, leaving out the
  // shortcut without an address.
  const Outcome exported = testing::RunInProcess(
      {"export", tree_, "--format", "markdown", "--kinds", "url,webloc,website,desktop"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, run.err);
  std::size_t links = 0;
  for (std::size_t at = exported.out.find("- ["); at != std::string::npos;
       at = exported.out.find("- [", at + 1)) {
    ++links;
  }
  EXPECT_EQ(links, 5u) << exported.out;
  EXPECT_LT(exported.out.find("(http://a.example/)"), exported.out.find("(http://b.example/"));
  EXPECT_EQ(exported.out.find("app.example"), std::string::npos);

  // Without --kinds, and none stored: the page of .url files alone.
  const Outcome classic = testing::RunInProcess({"generate", tree_, "-o", out_ + "/page"});
  EXPECT_EQ(classic.status, 0) << classic.err;
  EXPECT_EQ(classic.out, Wrote("2 links in 1 section"));
  EXPECT_EQ(classic.err, "");
}

// --save stores the kinds the run read; a run without --save leaves the
// stored ones, which the runs without --kinds then read.
TEST_F(GenerateKindsTest, OnlySaveStoresTheKindsAndRunsWithoutKindsUseThem) {
  struct Step {
    std::vector<std::string> options;  // after "generate TREE -o out/page"
    const char* counts;
    std::optional<std::string> stored_after;
  };
  const Step steps[] = {
      {{"--kinds", "webloc"}, "2 links in 1 section", std::nullopt},
      {{"--save"}, "2 links in 1 section", "url"},
      {{"--kinds", "Desktop, WEBLOC,desktop", "--save"}, "3 links in 1 section", "webloc,desktop"},
      {{}, "3 links in 1 section", "webloc,desktop"},
      {{"--kinds", "url"}, "2 links in 1 section", "webloc,desktop"},
      {{"--kinds", "website"}, "1 link in 1 section", "webloc,desktop"},
  };
  for (const Step& step : steps) {
    std::vector<std::string> args = {"generate", tree_, "-o", out_ + "/page"};
    args.insert(args.end(), step.options.begin(), step.options.end());
    const std::string row = ::testing::PrintToString(step.options);
    const Outcome run = testing::RunInProcess(args);
    EXPECT_EQ(run.status, 0) << row << ": " << run.err;
    EXPECT_EQ(run.out, Wrote(step.counts)) << row;
    EXPECT_EQ(StoredKinds(), step.stored_after) << row;
  }
  // A run of nothing but the stored settings reads the stored kinds.
  std::filesystem::remove(out_ + "/page.htm");
  const Outcome stored = testing::RunInProcess({"generate"});
  EXPECT_EQ(stored.status, 0) << stored.err;
  EXPECT_EQ(stored.out, Wrote("3 links in 1 section"));
  EXPECT_TRUE(ReadFile(out_ + "/page.htm").find(">D<") != std::string::npos);
}

TEST_F(GenerateKindsTest, AStoredValueThatCannotBeUsedIsWarnedAboutAndUrlRead) {
  ASSERT_EQ(testing::RunInProcess({"generate", tree_, "-o", out_ + "/page", "--save"}).status, 0);
  { ASSERT_TRUE(SettingsSession().SaveKinds("url,,lnk\n").ok()); }
  const Outcome run = testing::RunInProcess({"generate"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Wrote("2 links in 1 section"));
  EXPECT_EQ(run.err,
            "linkloom: warning: the stored Kinds \"url,,lnk\\n\" cannot be used: an empty item in "
            "the shortcut kinds \"url,,lnk\\n\"; the kinds are url, website, webloc and desktop; "
            "reading url files only\n");
}

TEST_F(GenerateKindsTest, ABadKindsListIsAUsageErrorNamingTheWord) {
  struct Case {
    const char* kinds;
    const char* names;
  };
  const Case cases[] = {
      {"url,lnk", "unknown shortcut kind \"lnk\""},
      {"url,,webloc", "an empty item in the shortcut kinds \"url,,webloc\""},
      {"", "no shortcut kind given"},
  };
  for (const Case& c : cases) {
    const Outcome run =
        testing::RunInProcess({"generate", tree_, "-o", out_ + "/page", "--kinds", c.kinds});
    EXPECT_EQ(run.status, 2) << c.kinds;
    EXPECT_TRUE(run.err.starts_with(std::string("linkloom: --kinds: ") + c.names)) << run.err;
    EXPECT_EQ(run.out, "") << c.kinds;
  }
  EXPECT_FALSE(std::filesystem::exists(out_ + "/page.htm"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "config/linkloom/registry.db"));
}

}  // namespace
}  // namespace linkloom
