// `linkloom generate --style` and the stored Style value, and the pages
// SOURCE_DATE_EPOCH makes reproducible.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// A small tree, with HOME and the settings store in temporary folders for
// the length of a test.
class GenerateStyleTest : public ::testing::Test {
 protected:
  GenerateStyleTest() {
    testing::MakeFolder(root_ / "home");
    testing::MakeFolder(out_);
    WriteFile(tree_ + "/A.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n");
    WriteFile(tree_ + "/Sub/B.url", "[InternetShortcut]\r\nURL=http://b.example/\r\n");
  }

  std::optional<std::string> StoredStyle() {
    std::string style;
    if (!SettingsSession().ReadStyle(&style).ok()) return std::nullopt;
    return style;
  }

  void StoreStyle(const std::string& text) { ASSERT_TRUE(SettingsSession().SaveStyle(text).ok()); }

  // Whether the page written is the modern one.
  bool PageIsModern() const {
    const std::string page = ReadFile(out_ + "/page.htm");
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>") || page.starts_with("<HTML>")) << page;
    return page.starts_with("<!DOCTYPE html>");
  }

  TempDir root_;
  const std::string tree_ = root_ / "tree";
  const std::string out_ = root_ / "out";
  const std::string store_ = root_ / "config/linkloom/registry.db";
  testing::ScopedEnvironment environment_{{"HOME", root_ / "home"},
                                          {"XDG_CONFIG_HOME", root_ / "config"},
                                          {"SOURCE_DATE_EPOCH", std::nullopt}};
};

// The option wins over the stored value, which wins over classic; only
// --save stores the style the run wrote.
TEST_F(GenerateStyleTest, OptionThenStoredValueThenClassic) {
  struct Step {
    std::vector<std::string> options;  // after "generate TREE -o out/page"
    bool modern;
    std::optional<std::string> stored_after;
  };
  const Step steps[] = {
      {{}, false, std::nullopt},
      {{"--style", "modern"}, true, std::nullopt},
      {{"--save"}, false, "classic"},
      {{"--style", "modern", "--save"}, true, "modern"},
      {{}, true, "modern"},
      {{"--style", "classic"}, false, "modern"},
      {{"--style", "classic", "--save"}, false, "classic"},
  };
  for (const Step& step : steps) {
    std::vector<std::string> args = {"generate", tree_, "-o", out_ + "/page"};
    args.insert(args.end(), step.options.begin(), step.options.end());
    const std::string row = ::testing::PrintToString(step.options);
    const Outcome run = testing::RunInProcess(args);
    EXPECT_EQ(run.status, 0) << row << ": " << run.err;
    EXPECT_EQ(run.err, "") << row;
    EXPECT_EQ(PageIsModern(), step.modern) << row;
    EXPECT_EQ(StoredStyle(), step.stored_after) << row;
  }
}

TEST_F(GenerateStyleTest, AStoredValueThatIsNoStyleIsNotedAndClassicWritten) {
  ASSERT_EQ(testing::RunInProcess({"generate", tree_, "-o", out_ + "/page", "--save"}).status, 0);
  StoreStyle("Modern\n");
  const Outcome run = testing::RunInProcess({"generate"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(PageIsModern());
  EXPECT_EQ(run.err,
            "linkloom: note: the stored Style \"Modern\\n\" is neither classic nor modern; "
            "writing the classic page\n");
  EXPECT_EQ(StoredStyle(), "Modern\n");
}

// Style names are words, not spellings: as with the kinds, letter case
// does not matter, given or stored.
TEST_F(GenerateStyleTest, StyleNamesIgnoreLetterCase) {
  const Outcome given =
      testing::RunInProcess({"generate", tree_, "-o", out_ + "/page", "--style", "Modern"});
  EXPECT_EQ(given.status, 0) << given.err;
  EXPECT_TRUE(PageIsModern());
  ASSERT_EQ(testing::RunInProcess({"generate", tree_, "-o", out_ + "/page", "--save"}).status, 0);
  StoreStyle("MODERN");
  const Outcome stored = testing::RunInProcess({"generate"});
  EXPECT_EQ(stored.status, 0) << stored.err;
  EXPECT_EQ(stored.err, "");
  EXPECT_TRUE(PageIsModern());
}

// The classic page writes colours as typed; the modern page takes only CSS
// colour tokens and names each one it leaves out.
TEST_F(GenerateStyleTest, AColourTheModernPageCannotUseIsWarnedAbout) {
  const std::vector<std::string> colours = {"--bgcolor", "red;}",         "--text-color",
                                            "#fff",      "--vlink-color", "a b"};
  std::vector<std::string> args = {"generate", tree_, "-o", out_ + "/page"};
  args.insert(args.end(), colours.begin(), colours.end());
  const Outcome classic = testing::RunInProcess(args);
  EXPECT_EQ(classic.status, 0);
  EXPECT_EQ(classic.err, "");
  args.insert(args.end(), {"--style", "modern"});
  const Outcome modern = testing::RunInProcess(args);
  EXPECT_EQ(modern.status, 0);
  EXPECT_EQ(modern.err,
            "linkloom: warning: the background colour \"red;}\" is not a CSS colour (#rgb, "
            "#rrggbb or a name); the modern page leaves it out\n"
            "linkloom: warning: the visited-link colour \"a b\" is not a CSS colour (#rgb, "
            "#rrggbb or a name); the modern page leaves it out\n");
  EXPECT_TRUE(PageIsModern());
}

TEST_F(GenerateStyleTest, AStyleOtherThanClassicOrModernIsAUsageError) {
  for (const char* style : {"fancy", "modern ", ""}) {
    const Outcome run =
        testing::RunInProcess({"generate", tree_, "-o", out_ + "/page", "--style", style});
    EXPECT_EQ(run.status, 2) << style;
    EXPECT_TRUE(run.err.starts_with("linkloom: --style: classic or modern, not ")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out_ + "/page.htm")) << style;
  }
}

// With SOURCE_DATE_EPOCH two runs give the same bytes, the time stamp
// telling that time in UTC, not the time of the run; a value that is no time
// stops the run before anything is written, the settings store included.
TEST_F(GenerateStyleTest, SourceDateEpochMakesPagesReproducible) {
  for (const char* style : {"classic", "modern"}) {
    std::string pages[2];
    for (std::string& page : pages) {
      testing::ScopedEnvironment fixed{{"SOURCE_DATE_EPOCH", "1700000000"}, {"TZ", "Asia/Tokyo"}};
      std::filesystem::remove(out_ + "/page.htm");
      const Outcome run = testing::RunInProcess(
          {"generate", tree_, "-o", out_ + "/page", "--style", style, "--index"});
      ASSERT_EQ(run.status, 0) << run.err;
      page = ReadFile(out_ + "/page.htm");
    }
    EXPECT_EQ(pages[0], pages[1]) << style;
    EXPECT_NE(pages[0].find("This document created: 11/14/23 22:13:20"), std::string::npos)
        << style;
  }

  std::filesystem::remove_all(root_ / "config");
  for (const char* value : {"", "-1", "1.5", "17e8", " 1", "now", "999999999999999"}) {
    testing::ScopedEnvironment bad{{"SOURCE_DATE_EPOCH", value}};
    const Outcome run = testing::RunInProcess({"generate", tree_, "-o", out_ + "/other", "--save"});
    EXPECT_EQ(run.status, 2) << value;
    EXPECT_TRUE(run.err.starts_with(std::string("linkloom: SOURCE_DATE_EPOCH is \"") + value))
        << run.err;
    EXPECT_EQ(run.out, "") << value;
    EXPECT_FALSE(std::filesystem::exists(out_ + "/other.htm")) << value;
    EXPECT_FALSE(std::filesystem::exists(store_)) << value;
    const Outcome exported =
        testing::RunInProcess({"export", tree_, "-o", out_ + "/other.json", "--format", "json"});
    EXPECT_EQ(exported.status, 2) << value;
    EXPECT_FALSE(std::filesystem::exists(out_ + "/other.json")) << value;
  }
}

// The export's own time stamp is SOURCE_DATE_EPOCH's too.
TEST_F(GenerateStyleTest, SourceDateEpochMakesExportsReproducible) {
  // The Netscape file has no time stamp of its own; JSON's "generated" is it.
  for (auto [format, stamp] : {std::pair{"netscape", ""}, {"json", "\"2023-11-14T22:13:20Z\""}}) {
    std::string files[2];
    for (std::string& file : files) {
      testing::ScopedEnvironment fixed{{"SOURCE_DATE_EPOCH", "1700000000"}};
      const Outcome run =
          testing::RunInProcess({"export", tree_, "-o", out_ + "/bookmarks", "--format", format});
      ASSERT_EQ(run.status, 0) << run.err;
      file = ReadFile(out_ + "/bookmarks");
    }
    EXPECT_EQ(files[0], files[1]) << format;
    if (*stamp != '\0') {
      EXPECT_NE(files[0].find(stamp), std::string::npos) << format << "\n" << files[0];
    }
  }
}

// 1970-01-01T00:00:00Z is a time like any other: SOURCE_DATE_EPOCH=0 stamps
// the page and the export with it, and files and folders modified then
// carry it into the export.
TEST_F(GenerateStyleTest, TimeZeroIsATime) {
  const timespec zero[2] = {{0, 0}, {0, 0}};
  for (const std::string& path : {tree_ + "/A.url", tree_ + "/Sub/B.url", tree_ + "/Sub"}) {
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), zero, 0), 0) << path;
  }
  testing::ScopedEnvironment fixed{{"SOURCE_DATE_EPOCH", "0"}, {"TZ", "Asia/Tokyo"}};
  const Outcome page = testing::RunInProcess({"generate", tree_, "-o", out_ + "/page"});
  ASSERT_EQ(page.status, 0) << page.err;
  EXPECT_NE(ReadFile(out_ + "/page.htm").find("This document created: 01/01/70 00:00:00<BR>"),
            std::string::npos);

  struct Row {
    const char* format;
    std::vector<std::string> parts;  // what the export must hold
  };
  const std::string zero_dates = " ADD_DATE=\"0\" LAST_MODIFIED=\"0\"";
  const Row rows[] = {
      {"json",
       {"\"generated\":\"1970-01-01T00:00:00Z\"",
        "\"url\":\"http://a.example/\",\"file\":\"A.url\",\"modified\":\"1970-01-01T00:00:00Z\"",
        "\"name\":\"Sub\",\"modified\":\"1970-01-01T00:00:00Z\"",
        "\"url\":\"http://b.example/\",\"file\":\"B.url\",\"modified\":\"1970-01-01T00:00:00Z\""}},
      {"netscape",
       {"<A HREF=\"http://a.example/\"" + zero_dates + ">A</A>", "<H3" + zero_dates + ">Sub</H3>",
        "<A HREF=\"http://b.example/\"" + zero_dates + ">B</A>"}},
  };
  for (const Row& row : rows) {
    const Outcome run = testing::RunInProcess({"export", tree_, "--format", row.format});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& part : row.parts) {
      EXPECT_NE(run.out.find(part), std::string::npos) << row.format << ": " << part << "\n"
                                                       << run.out;
    }
    EXPECT_EQ(run.out.find("\"modified\":null"), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace linkloom
