#include "winui/window_test_fixture.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/win32_text.h"
#include "settings/settings_session.h"
#include "winui/control_bindings.h"
#include "winui/win32_api.h"

namespace linkloom {
namespace {

// No two windows share a settings key, not even an empty parent: tests run
// in processes side by side.
std::string PrivateKey() {
  static std::atomic<int> counter{0};
  return "Software\\LinkloomWindowTests-" + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(counter++);
}

LPARAM Point(POINT at) { return MAKELPARAM(at.x, at.y); }

}  // namespace

std::string ShortcutTo(const std::string& url) {
  return "[InternetShortcut]\r\nURL=" + url + "\r\n";
}

std::string TextOf(HWND control) { return WideToUtf8(WindowText(control)); }

Win32WindowFixture::Win32WindowFixture() : settings_key(PrivateKey()) {
  testing::WriteFile(favorites + "\\A.url", ShortcutTo("http://a.example/"));
  testing::WriteFile(favorites + "\\B.url", ShortcutTo("http://b.example/"));
  testing::WriteFile(favorites + "\\News\\D.url", ShortcutTo("ftp://d.example/"));
  testing::MakeFolder(favorites + "\\software");
}

Win32WindowFixture::~Win32WindowFixture() {
  window_.reset();
  const std::wstring key = Utf8ToWide(settings_key);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  ::RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}

WindowServices Win32WindowFixture::Services() {
  return WindowServices{fs, drives, boxes, clock, settings_key};
}

FrmUrlWin32& Win32WindowFixture::Open(const std::function<void(Fields&)>& edit) {
  StoreSettings(edit);
  return OpenStored();
}

void Win32WindowFixture::StoreSettings(const std::function<void(Fields&)>& edit) {
  Fields fields(fs, drives, boxes);
  SettingsSession settings(settings_key);
  settings.LoadInto(fields);
  const std::string drive = drives.DriveOf(favorites);
  EXPECT_TRUE(fields.Drive1.SetDrive(drive).ok());
  EXPECT_TRUE(fields.Drive2.SetDrive(drive).ok());
  EXPECT_TRUE(fields.dirURL.SetPath(favorites).ok());
  EXPECT_TRUE(fields.dirHTML.SetPath(favorites).ok());
  if (edit) edit(fields);
  const Status saved = settings.SaveFrom(fields);
  EXPECT_TRUE(saved.ok()) << saved.reason();
}

FrmUrlWin32& Win32WindowFixture::OpenStored() {
  window_ = std::make_unique<FrmUrlWin32>(Services());
  EXPECT_TRUE(window_->created()) << "the window could not be made: error "
                                  << window_->creation_error();
  ::SetForegroundWindow(window_->hwnd());
  Pump();
  return *window_;
}

void Win32WindowFixture::Pump() {
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (window_ && window_->HandleKey(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void Win32WindowFixture::Post(HWND control, UINT message, WPARAM wparam, LPARAM lparam) {
  ::PostMessageW(control, message, wparam, lparam);
  Pump();
}

void Win32WindowFixture::Click(HWND control, std::optional<POINT> at) {
  RECT client{};
  ::GetClientRect(control, &client);
  const POINT point = at.value_or(POINT{client.right / 2, client.bottom / 2});
  ::PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, Point(point));
  ::PostMessageW(control, WM_LBUTTONUP, 0, Point(point));
  Pump();
}

void Win32WindowFixture::Key(WPARAM key, bool shift) {
  BYTE state[256] = {};
  ::GetKeyboardState(state);
  state[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(state);
  HWND focus = ::GetFocus();
  ::PostMessageW(focus, WM_KEYDOWN, key, 1);
  ::PostMessageW(focus, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  Pump();
  state[VK_SHIFT] = 0;
  ::SetKeyboardState(state);
}

void Win32WindowFixture::AltKey(char letter) {
  constexpr LPARAM kAltDown = 1 << 29;
  Post(::GetFocus(), WM_SYSCHAR, static_cast<WPARAM>(letter - 'A' + 'a'), kAltDown | 1);
}

void Win32WindowFixture::Type(const std::wstring& text) {
  for (wchar_t unit : text) ::PostMessageW(::GetFocus(), WM_CHAR, unit, 1);
  Pump();
}

void Win32WindowFixture::ClickTab(int tab) {
  HWND strip = Control("TabStrip1");
  RECT item{};
  ::SendMessageW(strip, TCM_GETITEMRECT, static_cast<WPARAM>(tab - 1),
                 reinterpret_cast<LPARAM>(&item));
  Click(strip, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
}

void Win32WindowFixture::Retype(std::string_view name, const std::wstring& text) {
  HWND edit = Control(name);
  ::SetFocus(edit);
  Pump();
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  Post(edit, WM_KEYDOWN, VK_DELETE, 1);
  Type(text);
}

std::string Win32WindowFixture::FocusName() const {
  return std::string(window_->NameOf(::GetFocus()));
}

std::string Win32WindowFixture::FrontPanel() const {
  for (HWND child = ::GetWindow(window_->hwnd(), GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    const std::string_view name = window_->NameOf(child);
    if (name.starts_with("pctStuff(")) return std::string(name);
  }
  return {};
}

RECT Win32WindowFixture::Placed(std::string_view name) const {
  HWND control = Control(name);
  RECT box{};
  ::GetWindowRect(control, &box);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&box), 2);
  return box;
}

std::map<std::string, std::string> Win32WindowFixture::StoredSettings() {
  std::map<std::string, std::string> stored;
  const linkloom::StoredSettings all = SettingsSession(settings_key).ReadAll();
  for (const auto& [name, value] : all.values()) stored[name] = value.value_or("(missing)");
  return stored;
}

std::vector<std::string> Win32WindowFixture::Entries(std::string_view name) const {
  HWND list = Control(name);
  std::vector<std::string> entries;
  const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT k = 0; k < count; ++k) {
    std::wstring text(static_cast<std::size_t>(::SendMessageW(list, LB_GETTEXTLEN, k, 0)) + 1,
                      L'\0');
    const LRESULT length =
        ::SendMessageW(list, LB_GETTEXT, k, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
    entries.push_back(WideToUtf8(text));
  }
  return entries;
}

}  // namespace linkloom
