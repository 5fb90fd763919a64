// linkloom.exe started with no arguments, seen and driven from this other
// process as a user's tools would: the window found by its class and
// caption, every control by its identifier at its place, a file name typed
// in, OK pressed, the prompt answered No; then the page is there and the
// settings are in the registry. The program keeps its settings in
// HKEY_CURRENT_USER itself, which every test of this Wine prefix shares:
// this test runs alone (RUN_SERIAL) and leaves the key as it found none.

#include <gtest/gtest.h>
#include <windows.h>

#include <map>

#include "platform/drives.h"
#include "platform/win32_text.h"
#include "settings/settings_session.h"
#include "testing/processes.h"
#include "testing/test_support.h"
#include "winui/frm_url_win32.h"

namespace linkloom {
namespace {

constexpr const wchar_t* kProductKey = L"Software\\Orrisdale\\Linkloom";

void ForgetSettings() {
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kProductKey);
  ::RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey);
}

std::string TextOf(HWND window) {
  wchar_t text[512] = {};
  ::SendMessageW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
  return WideToUtf8(text);
}

// Every window below `parent`, by its identifier.
std::map<int, HWND> ByIdentifier(HWND parent) {
  std::map<int, HWND> found;
  ::EnumChildWindows(
      parent,
      [](HWND child, LPARAM into) {
        (*reinterpret_cast<std::map<int, HWND>*>(into))[::GetDlgCtrlID(child)] = child;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The message box the program shows, found by its class and caption.
HWND MessageBoxOf(DWORD process) {
  HWND box = nullptr;
  while ((box = ::FindWindowExW(nullptr, box, L"#32770", L"Linkloom")) != nullptr) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(box, &owner);
    if (owner == process && ::IsWindowVisible(box)) return box;
  }
  return nullptr;
}

class SettingsLeftAsFound {
 public:
  SettingsLeftAsFound() { ForgetSettings(); }
  ~SettingsLeftAsFound() { ForgetSettings(); }
};

TEST(Win32WindowProgramTest, TheWindowOpensInPlaceWritesThePageAndKeepsTheSettings) {
  SettingsLeftAsFound clean;
  testing::TempDir root;
  const std::string favorites = root / "Favorites";
  testing::WriteFile(favorites + "\\A.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n");
  testing::WriteFile(favorites + "\\News\\D.url", "[InternetShortcut]\r\nURL=ftp://d.example/\r\n");
  {
    SystemFileSystem fs;
    DriveTable drives;
    testing::ScriptedMessageBoxes boxes;
    Fields fields(fs, drives, boxes);
    SettingsSession settings;
    settings.LoadInto(fields);
    ASSERT_TRUE(fields.Drive1.SetDrive(drives.DriveOf(favorites)).ok());
    ASSERT_TRUE(fields.Drive2.SetDrive(drives.DriveOf(favorites)).ok());
    ASSERT_TRUE(fields.dirURL.SetPath(favorites).ok());
    ASSERT_TRUE(fields.dirHTML.SetPath(favorites).ok());
    ASSERT_TRUE(fields.chkSave.SetValue(1).ok());
    ASSERT_TRUE(settings.SaveFrom(fields).ok());
  }

  const char* program = std::getenv("LINKLOOM");
  ASSERT_NE(program, nullptr);
  // Started in the tree's folder, on the tree's drive, which the drive lists
  // start on.
  testing::RunningProgram linkloom({.command = {program}, .folder = root.path()});
  HWND window = nullptr;
  ASSERT_TRUE(testing::WaitUntil([&] {
    window = ::FindWindowW(kFrmUrlClass, L"Linkloom");
    return (window != nullptr && ::IsWindowVisible(window)) || linkloom.Ended();
  }));
  ASSERT_FALSE(linkloom.Ended()) << linkloom.Finish().err;

  const int dpi = static_cast<int>(::GetDpiForWindow(window));
  const auto px = [dpi](int twips) { return ::MulDiv(twips, dpi, 1440); };
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, px(FrmUrlWindow().client_width));
  EXPECT_EQ(client.bottom, px(FrmUrlWindow().client_height));
  const std::map<int, HWND> controls = ByIdentifier(window);
  for (const ControlRow& row : FrmUrlControls()) {
    const auto found = controls.find(ControlId(row));
    ASSERT_NE(found, controls.end()) << row.name;
    if (row.kind == ControlKind::kLabel && (row.properties.auto_size || row.name == "Label1(10)"))
      continue;  // sized to its caption
    RECT box{};
    ::GetWindowRect(found->second, &box);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(found->second), reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(box.left, px(row.box.left)) << row.name;
    EXPECT_EQ(box.top, px(row.box.top)) << row.name;
    EXPECT_EQ(box.right - box.left, px(row.box.left + row.box.width) - px(row.box.left))
        << row.name;
    EXPECT_EQ(box.bottom - box.top, px(row.box.top + row.box.height) - px(row.box.top)) << row.name;
    EXPECT_EQ(::IsWindowVisible(found->second) != 0, row.properties.visible) << row.name;
  }

  HWND file_name = controls.at(ControlId(*FindControl("txtHTML")));
  ::SendMessageW(file_name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"outside"));
  EXPECT_EQ(TextOf(file_name), "outside");
  ::PostMessageW(controls.at(ControlId(*FindControl("cmdGrab"))), BM_CLICK, 0, 0);

  HWND prompt = nullptr;
  ASSERT_TRUE(testing::WaitUntil([&] {
    prompt = MessageBoxOf(static_cast<DWORD>(linkloom.pid()));
    return prompt != nullptr || linkloom.Ended();
  }));
  ASSERT_NE(prompt, nullptr);
  std::string text;
  for (const auto& [id, child] : ByIdentifier(prompt)) {
    if (TextOf(child).starts_with("The ")) text = TextOf(child);
  }
  EXPECT_EQ(text,
            "The outside.htm file has been created! Select Yes to create another HTML file, or No "
            "to Exit");
  HWND no = ::GetDlgItem(prompt, IDNO);
  ASSERT_NE(no, nullptr);
  ::PostMessageW(prompt, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(no));

  const testing::ProgramResult result = linkloom.Finish();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::string page = testing::ReadFile(favorites + "\\outside.htm");
  EXPECT_NE(page.find("HREF=\"ftp://d.example/\""), std::string::npos);
  std::map<std::string, std::string> stored;
  const StoredSettings all = SettingsSession().ReadAll();
  for (const auto& [name, value] : all.values()) {
    stored[name] = value.value_or("(missing)");
  }
  EXPECT_EQ(stored["Filename"], "outside.htm");
  EXPECT_EQ(stored["HTML Directory"], favorites);
}

}  // namespace
}  // namespace linkloom
