// OK and what follows it in the Win32 window, driven through window
// messages: the busy pointer, the empty-name message, the completion
// prompt, the quit sequence, and the page that cannot be written.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/win32_text.h"
#include "settings/settings_session.h"
#include "winui/window_test_fixture.h"

namespace linkloom {
namespace {

using Fixture = Win32WindowFixture;
using testing::ReadFile;

std::string Prompt(const std::string& name) {
  return "The " + name +
         " file has been created! Select Yes to create another HTML file, or No to Exit";
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every field's main value, to compare before and after.
std::map<std::string, std::string> FieldValues(Fields& fields) {
  std::map<std::string, std::string> values;
  for (const ControlRow& row : FrmUrlControls()) {
    if (const std::optional<FieldRef> field = FieldNamed(fields, row.name)) {
      values[std::string(row.name)] = MainValue(*field);
    }
  }
  return values;
}

TEST(Win32WindowRunTest, EnterRunsOkUnderTheBusyPointer) {
  Fixture f;
  FrmUrlWin32& window = f.Open();
  HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
  std::vector<bool> busy;
  f.fs.before_listing = [&](const std::string&) { busy.push_back(::GetCursor() == wait); };
  f.boxes.answers = {MessageAnswer::kNone};  // the prompt dismissed: the window stays
  f.ClickTab(2);
  f.AltKey('T');
  f.Key(VK_RETURN);
  EXPECT_TRUE(Contains(ReadFile(f.favorites + "\\links.htm"), "HREF=\"ftp://d.example/\""));
  // One listing for each folder of the tree: Favorites, News and software.
  EXPECT_EQ(busy, std::vector<bool>(3, true));
  EXPECT_NE(::GetCursor(), wait);
  ASSERT_EQ(f.boxes.shown.size(), 1u);
  EXPECT_EQ(f.boxes.shown[0].text, Prompt("links.htm"));
  EXPECT_EQ(f.boxes.shown[0].code, MessageCode::kQuestionYesNo);
  EXPECT_EQ(f.boxes.shown[0].caption, "Linkloom");
  EXPECT_FALSE(window.closed());
}

TEST(Win32WindowRunTest, AnEmptyFileNameShowsItsMessageAndNothingElse) {
  Fixture f;
  FrmUrlWin32& window = f.Open();
  f.Retype("txtHTML", L"");
  const auto before = FieldValues(window.fields());
  f.Click(f.Control("cmdGrab"));
  ASSERT_EQ(f.boxes.shown.size(), 1u);
  EXPECT_EQ(f.boxes.shown[0].text, std::string(kNoFileNameMessage));
  EXPECT_EQ(f.boxes.shown[0].code, MessageCode::kInformation);
  EXPECT_EQ(f.boxes.shown[0].caption, "Linkloom");
  EXPECT_FALSE(std::filesystem::exists(testing::NativePath(f.favorites + "\\links.htm")));
  EXPECT_EQ(FieldValues(window.fields()), before);
  EXPECT_FALSE(window.closed());
}

// After Yes every field stays as it was, the name with ".htm" included,
// and OK writes the page again in place of the first.
TEST(Win32WindowRunTest, YesKeepsEveryFieldAndOkReplacesThePage) {
  Fixture f;
  FrmUrlWin32& window = f.Open();
  f.Retype("txtHTML", L"page");
  f.Retype("txtTitle", L"My Links");
  f.boxes.answers = {MessageAnswer::kYes, MessageAnswer::kYes};
  auto expected = FieldValues(window.fields());
  expected["txtHTML"] = "page.htm";

  f.Click(f.Control("cmdGrab"));
  EXPECT_FALSE(window.closed());
  EXPECT_EQ(FieldValues(window.fields()), expected);
  EXPECT_EQ(TextOf(f.Control("txtHTML")), "page.htm");
  EXPECT_TRUE(Contains(ReadFile(f.favorites + "\\page.htm"), "<TITLE>My Links</TITLE>"));

  testing::WriteFile(f.favorites + "\\Zed.url", ShortcutTo("http://zed.example/"));
  f.Click(f.Control("cmdGrab"));
  EXPECT_TRUE(Contains(ReadFile(f.favorites + "\\page.htm"), "HREF=\"http://zed.example/\""));
  EXPECT_FALSE(std::filesystem::exists(testing::NativePath(f.favorites + "\\page.htm.htm")));
  ASSERT_EQ(f.boxes.shown.size(), 2u);
  EXPECT_EQ(f.boxes.shown[1].text, Prompt("page.htm"));
  EXPECT_FALSE(window.closed());
}

// No and Exit save the fields when "Save these settings." is checked, then
// close the window; the close box never saves.
TEST(Win32WindowRunTest, LeavingSavesOnlyWhenAsked) {
  const struct {
    const char* how;
    bool save;
    const char* saved_name;  // empty when nothing is saved
  } rows[] = {{"No", true, "page.htm"},
              {"No", false, ""},
              {"Exit", true, "page"},
              {"Exit", false, ""},
              {"close box", true, ""}};
  for (const auto& row : rows) {
    Fixture f;
    FrmUrlWin32& window = f.Open();
    int closings = 0;
    window.set_on_closed([&] { ++closings; });
    f.Retype("txtHTML", L"page");
    f.Retype("txtTitle", L"Changed");
    if (!row.save) f.Click(f.Control("chkSave"), POINT{6, 6});
    EXPECT_EQ(window.fields().chkSave.Value(), row.save ? 1 : 0);
    const std::string how = row.how;
    if (how == "No") {
      f.boxes.answers = {MessageAnswer::kNo};
      f.Click(f.Control("cmdGrab"));
    } else if (how == "Exit") {
      f.Click(f.Control("cmdExit"));
    } else {
      f.Post(window.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    EXPECT_TRUE(window.closed()) << how;
    EXPECT_EQ(closings, 1) << how;
    std::map<std::string, std::string> stored = f.StoredSettings();
    const bool saved = *row.saved_name != '\0';
    EXPECT_EQ(stored["Filename"], saved ? row.saved_name : "links.htm") << how << row.save;
    EXPECT_EQ(stored["Title"], saved ? "Changed" : "") << how << row.save;
  }
}

// The window writes the page in the stored style and reads the stored
// kinds, quietly the classic page and ".url" files alone when the stored
// value is of no use, and leaves both stored values alone.
TEST(Win32WindowRunTest, StoredStyleAndKindsAreReadAndLeftAlone) {
  const struct {
    const char* style;  // empty: none stored
    const char* kinds;
    bool modern;
    bool webloc_read;
  } rows[] = {{"", "", false, false},
              {"modern", "url,webloc", true, true},
              {"Modern ", "url,,lnk", false, false}};
  for (const auto& row : rows) {
    Fixture f;
    testing::WriteFile(f.favorites + "\\Mac.webloc",
                       "<plist><dict><key>URL</key><string>http://mac.example/</string></dict>"
                       "</plist>");
    f.StoreSettings();
    {
      SettingsSession settings(f.settings_key);
      if (*row.style) {
        EXPECT_TRUE(settings.SaveStyle(row.style).ok());
      }
      if (*row.kinds) {
        EXPECT_TRUE(settings.SaveKinds(row.kinds).ok());
      }
    }
    FrmUrlWin32& window = f.OpenStored();
    f.boxes.answers = {MessageAnswer::kNo};  // No: save and leave
    f.Click(f.Control("cmdGrab"));
    const std::string page = ReadFile(f.favorites + "\\links.htm");
    EXPECT_EQ(page.starts_with("<!DOCTYPE html>"), row.modern) << row.style;
    EXPECT_EQ(Contains(page, "mac.example"), row.webloc_read) << row.kinds;
    EXPECT_TRUE(window.closed());
    std::string style;
    std::string kinds;
    SettingsSession settings(f.settings_key);
    (void)settings.ReadStyle(&style);
    (void)settings.ReadKinds(&kinds);
    EXPECT_EQ(style, row.style);
    EXPECT_EQ(kinds, row.kinds);
  }
}

// Instead of the completion prompt: why the page could not be written; the
// window stays.
TEST(Win32WindowRunTest, APageThatCannotBeWrittenIsReported) {
  const std::string sorry = "Sorry, the links.htm file could not be created: ";
  for (const bool folder_removed : {false, true}) {
    Fixture f;
    const std::string out = f.root / "out";
    testing::MakeFolder(out);
    FrmUrlWin32& window =
        f.Open([&](Fields& fields) { EXPECT_TRUE(fields.dirHTML.SetPath(out).ok()); });
    if (folder_removed) {
      std::filesystem::remove_all(testing::NativePath(out));
    } else {
      testing::MakeFolder(out + "\\links.htm");
    }
    f.Click(f.Control("cmdGrab"));
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    const std::string& text = f.boxes.shown[0].text;
    EXPECT_TRUE(text.starts_with(sorry) && text.size() > sorry.size()) << text;
    EXPECT_EQ(f.boxes.shown[0].code, MessageCode::kWarning);
    EXPECT_EQ(f.boxes.shown[0].caption, "Linkloom");
    EXPECT_FALSE(window.closed());
  }
}

// A run moves the shortcut folder list through every folder of the tree;
// the list on screen is not built again for each move, only once the run
// is over, back where it was.
TEST(Win32WindowRunTest, TheFolderListStaysOnTheScannedFolderThroughoutARun) {
  Fixture f;
  FrmUrlWin32& window = f.Open();
  HWND list = f.Control("dirURL");
  const auto selected = [&] {
    const LRESULT index = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    const std::vector<std::string> entries = f.Entries("dirURL");
    return index < 0 ? std::string() : entries[static_cast<std::size_t>(index)];
  };
  std::vector<std::string> shown_while_listing;
  f.fs.before_listing = [&](const std::string&) { shown_while_listing.push_back(selected()); };
  f.boxes.answers = {MessageAnswer::kYes};
  f.Click(f.Control("cmdGrab"));
  // Favorites, News and software are listed; the list never leaves Favorites.
  EXPECT_EQ(shown_while_listing, std::vector<std::string>(3, "Favorites"));
  EXPECT_EQ(selected(), "Favorites");
  EXPECT_EQ(window.fields().dirURL.Path(), f.favorites);
}

}  // namespace
}  // namespace linkloom
