#pragma once

// frmURL on Windows: the program's one window, built with the Win32 API and
// the common controls from the layout table of the form layer, its controls
// bound to the field model, which the generation and the settings read and
// write. The handlers are those of the Qt window, in the same order.

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "form/fields.h"
#include "form/frm_url_layout.h"
#include "platform/clock.h"
#include "window/frm_url_events.h"

namespace linkloom {

class ControlBinding;

// What the window works on, owned by whoever makes the window.
struct WindowServices {
  FileSystem& fs;
  DriveTable& drives;
  MessageBoxService& message_boxes;
  Clock& clock;
  // The settings' root key under HKEY_CURRENT_USER; empty for the usual one.
  std::string settings_path;
};

// The identifier of the control made from `row`: the same in every run, so
// that another program can find a control with GetDlgItem.
int ControlId(const ControlRow& row);

// The window class of frmURL, by which FindWindowW finds it.
inline constexpr const wchar_t* kFrmUrlClass = L"LinkloomFrmURL";

class FrmUrlWin32 {
 public:
  // Builds the window, hidden, and runs its start-up: centring and the
  // settings load. Check created() before use: without a desktop to open
  // on, the system refuses the window.
  explicit FrmUrlWin32(const WindowServices& services);
  FrmUrlWin32(const FrmUrlWin32&) = delete;
  FrmUrlWin32& operator=(const FrmUrlWin32&) = delete;
  ~FrmUrlWin32();

  bool created() const { return window_ != nullptr; }
  // The system's reason when the window could not be made.
  DWORD creation_error() const { return creation_error_; }
  HWND hwnd() const { return window_; }
  // The control named `name` in the layout table; null for none.
  HWND Control(std::string_view name) const;
  // The name of the control `control`, or of the one that holds it; empty
  // when it is none of the window's.
  std::string_view NameOf(HWND control) const;
  Fields& fields() { return events_.fields(); }
  // Whether the window is gone: the quit sequence ran or it was closed.
  bool closed() const { return window_ == nullptr; }
  // Runs once the window is gone, whichever way it went.
  void set_on_closed(std::function<void()> on_closed) { on_closed_ = std::move(on_closed); }
  // The font every caption is shown in.
  HFONT window_font() const { return font_; }

  // The controls whose caption does not show whole in their box, or, for an
  // auto-size label, that its caption's size takes out of its container or
  // into a control beside it.
  std::vector<std::string> CaptionsCutOff() const;

  // The window's own handling of a key message before it is dispatched:
  // Tab and Shift+Tab along the tab order, Enter for the default button,
  // Alt and a letter for the access keys. True when the message was taken.
  bool HandleKey(const MSG& message);

 private:
  friend LRESULT CALLBACK FrmUrlProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT CALLBACK ContainerProc(HWND, UINT, WPARAM, LPARAM);

  // Layout (frm_url_win32_layout.cpp), from the layout table.
  void CreateWindowAndControls(HINSTANCE instance);
  void BindFields();
  HWND CreateControl(const ControlRow& row, HWND container, HINSTANCE instance);
  void LayOut();
  void ChooseFont();
  void ApplyFont(int hundredths_of_points);
  RECT Pixels(const TwipsRect& box) const;
  int Px(int twips) const;

  // Keyboard (frm_url_win32_keys.cpp).
  void MoveFocus(bool forward);
  bool AccessKey(wchar_t letter);
  bool TakesFocus(const ControlRow& row) const;

  // Behaviour (frm_url_win32.cpp).
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleContainer(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void Command(HWND control, WORD code);
  void Notify(const NMHDR& header);
  LRESULT ColourOf(HWND control, HDC dc);
  void PaintFrame(HWND frame);
  void Form_Load();
  void Centre();
  void TabStrip1_Click();
  void cmdGrab_Click();
  void cmdExit_Click();
  void Close();
  void ShowPointer();
  void Closed();

  FrmUrlEvents events_;
  std::function<void()> on_closed_;

  HWND window_ = nullptr;
  DWORD creation_error_ = 0;
  UINT dpi_ = 96;
  HFONT font_ = nullptr;
  HFONT own_font_ = nullptr;  // Label1(5)'s
  HICON icon_large_ = nullptr;
  HICON icon_small_ = nullptr;
  HICON icon_about_ = nullptr;
  bool busy_ = false;
  std::map<std::string_view, HWND, std::less<>> controls_;
  std::map<HWND, const ControlRow*> rows_;
  std::map<HWND, HBRUSH> brushes_;
  std::vector<std::unique_ptr<ControlBinding>> bindings_;
};

// Runs the program's window until it closes; the exit status.
int RunWin32Window();

}  // namespace linkloom
