#pragma once

// What each test of the Win32 window builds: a window of its own on a
// temporary tree, with settings under a registry key of its own.
//
// The tree's Favorites folder holds the shortcuts A and B and the
// subfolders News (with the shortcut D) and software; the settings store
// both folder lists there before the window opens, so that what the
// machine's drives hold does not matter. The window's messages are handled
// by Pump, as the program's own loop handles them.

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "testing/test_support.h"
#include "winui/frm_url_win32.h"

namespace linkloom {

class Win32WindowFixture {
 public:
  Win32WindowFixture();
  ~Win32WindowFixture();

  // Stores the settings of a first start with both folder lists on
  // Favorites and `edit` applied (the drive lists do not move the folder
  // lists there, so a stored drive may differ from a stored folder's).
  void StoreSettings(const std::function<void(Fields&)>& edit = {});
  // Builds and shows the window, which runs its start-up, on the settings
  // stored.
  FrmUrlWin32& OpenStored();
  // StoreSettings(edit), then OpenStored().
  FrmUrlWin32& Open(const std::function<void(Fields&)>& edit = {});
  FrmUrlWin32& window() { return *window_; }
  HWND Control(std::string_view name) const { return window_->Control(name); }

  // Handles every message waiting, as the program's loop does.
  void Pump();
  // Posts `message` to `control` and handles it and what it brings.
  void Post(HWND control, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  // A click of the left button at `at` in `control`'s client area; at its
  // middle when not given.
  void Click(HWND control, std::optional<POINT> at = std::nullopt);
  // A key pressed and let go in the control with the focus; with Shift held
  // when `shift`.
  void Key(WPARAM key, bool shift = false);
  // Alt and `letter`, as the keyboard gives it.
  void AltKey(char letter);
  // Typed characters, into the control with the focus.
  void Type(const std::wstring& text);
  // Brings panel `tab` (1 to 3) to the front by clicking its tab.
  void ClickTab(int tab);
  // Replaces a text box's text as typing would.
  void Retype(std::string_view name, const std::wstring& text);

  // The name of the control with the focus.
  std::string FocusName() const;
  // The panel in front of the others.
  std::string FrontPanel() const;
  // A control's rectangle in its container's client area.
  RECT Placed(std::string_view name) const;
  // Every stored setting by its name.
  std::map<std::string, std::string> StoredSettings();
  // The entries a folder list shows.
  std::vector<std::string> Entries(std::string_view name) const;

  testing::TempDir root;
  const std::string favorites = root / "Favorites";
  std::string settings_key;
  // The tree's drive is the working folder's, which the drive lists start on.
  testing::ScopedWorkingFolder working_folder{root.path()};
  DriveTable drives;
  testing::FaultyFileSystem fs;
  testing::ScriptedMessageBoxes boxes;
  testing::FixedClock clock;

 private:
  WindowServices Services();

  std::unique_ptr<FrmUrlWin32> window_;
};

// A shortcut file's text for the address `url`.
std::string ShortcutTo(const std::string& url);

// The control's text as UTF-8.
std::string TextOf(HWND control);

}  // namespace linkloom
