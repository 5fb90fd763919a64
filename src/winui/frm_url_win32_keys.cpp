// The window's keyboard: Tab and Shift+Tab along the layout's tab order,
// across the panels whether in front or covered; Enter for the default
// button; Alt and a letter for the access keys.

#include <wctype.h>

#include "winui/control_bindings.h"
#include "winui/frm_url_win32.h"
#include "winui/win32_api.h"

namespace linkloom {
namespace {

bool IsFocusKind(ControlKind kind) {
  switch (kind) {
    case ControlKind::kTabStrip:
    case ControlKind::kCommandButton:
    case ControlKind::kCheckBox:
    case ControlKind::kTextBox:
    case ControlKind::kDriveList:
    case ControlKind::kFolderList:
      return true;
    default:
      return false;
  }
}

bool ShiftDown() { return (::GetKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace

bool FrmUrlWin32::TakesFocus(const ControlRow& row) const {
  HWND control = Control(row.name);
  return IsFocusKind(row.kind) && row.properties.visible && ::IsWindowEnabled(control);
}

bool FrmUrlWin32::HandleKey(const MSG& message) {
  if (window_ == nullptr) return false;
  if (message.hwnd != window_ && !::IsChild(window_, message.hwnd)) return false;
  const std::string_view focus = NameOf(::GetFocus());
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB) {
    MoveFocus(!ShiftDown());
    return true;
  }
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
    // An open drive list takes Enter to close itself.
    HWND control = Control(focus);
    if (control != nullptr && FindControl(focus)->kind == ControlKind::kDriveList &&
        ::SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0) != 0) {
      return false;
    }
    if (control != nullptr && FindControl(focus)->kind == ControlKind::kFolderList) {
      for (const auto& binding : bindings_) {
        if (binding->control() == control) static_cast<FolderListBinding*>(binding.get())->Open();
      }
      return true;
    }
    const char* pressed = focus == "cmdExit" ? "cmdExit" : "cmdGrab";
    HWND button = Control(pressed);
    ::SendMessageW(window_, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    return true;
  }
  if (message.message == WM_SYSCHAR) return AccessKey(static_cast<wchar_t>(message.wParam));
  return false;
}

void FrmUrlWin32::MoveFocus(bool forward) {
  std::vector<const ControlRow*> order;
  for (const ControlRow* row : InTabOrder()) {
    if (TakesFocus(*row)) order.push_back(row);
  }
  if (order.empty()) return;
  const std::string_view focus = NameOf(::GetFocus());
  std::size_t at = order.size() - 1;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (order[k]->name == focus) at = k;
  }
  const std::size_t next =
      forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
  ::SetFocus(Control(order[next]->name));
}

// A label's key moves the focus to the next control after it in the tab
// order that takes the focus; a check box's toggles it and a button's
// presses it. A letter that several controls share only moves the focus,
// to the next of them after the focus.
bool FrmUrlWin32::AccessKey(wchar_t letter) {
  const char key = static_cast<char>(::towupper(letter));
  const std::vector<const ControlRow*> order = InTabOrder();
  std::vector<std::size_t> holders;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (order[k]->access_key == key && order[k]->properties.visible) holders.push_back(k);
  }
  if (holders.empty()) return false;
  const std::string_view focus = NameOf(::GetFocus());
  std::size_t chosen = holders.front();
  if (holders.size() > 1) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (order[k]->name == focus) at = k;
    }
    for (std::size_t holder : holders) {
      if (holder > at) {
        chosen = holder;
        break;
      }
    }
  }
  const ControlRow* row = order[chosen];
  if (row->kind == ControlKind::kLabel) {
    for (std::size_t k = chosen + 1; k < order.size(); ++k) {
      if (!TakesFocus(*order[k])) continue;
      ::SetFocus(Control(order[k]->name));
      break;
    }
    return true;
  }
  HWND control = Control(row->name);
  ::SetFocus(control);
  if (holders.size() == 1 &&
      (row->kind == ControlKind::kCheckBox || row->kind == ControlKind::kCommandButton)) {
    ::SendMessageW(window_, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(control), BN_CLICKED),
                   reinterpret_cast<LPARAM>(control));
  }
  return true;
}

}  // namespace linkloom
