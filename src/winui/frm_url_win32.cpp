#include "winui/frm_url_win32.h"

#include "winui/control_bindings.h"
#include "winui/win32_api.h"

namespace linkloom {

LRESULT CALLBACK FrmUrlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

namespace {

constexpr const wchar_t* kContainerClass = L"LinkloomContainer";
// The program's icon among the executable's resources.
constexpr WORD kProgramIconId = 1;

COLORREF ColourRef(const Colour& colour) {
  if (colour.kind == Colour::Kind::kRgb) return RGB(colour.red, colour.green, colour.blue);
  return ::GetSysColor(COLOR_WINDOWTEXT);
}

HICON ProgramIcon(HINSTANCE instance, int size) {
  auto* icon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kProgramIconId),
                                               IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  if (icon != nullptr) return icon;
  return static_cast<HICON>(
      ::LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, size, size, LR_SHARED));
}

FrmUrlWin32* WindowOf(HWND hwnd) {
  return reinterpret_cast<FrmUrlWin32*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void RegisterClasses(HINSTANCE instance) {
  static const bool registered = [instance] {
    WNDCLASSEXW frame{};
    frame.cbSize = sizeof(frame);
    frame.lpfnWndProc = FrmUrlProc;
    frame.hInstance = instance;
    frame.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    frame.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    frame.lpszClassName = kFrmUrlClass;
    ::RegisterClassExW(&frame);
    WNDCLASSEXW container = frame;
    container.lpfnWndProc = ContainerProc;
    container.hbrBackground = nullptr;  // each paints its own colour
    container.lpszClassName = kContainerClass;
    ::RegisterClassExW(&container);
    return true;
  }();
  (void)registered;
}

}  // namespace

// The window and its containers (panels and frames) keep the window's
// object, from the creation parameters, for their messages.
static FrmUrlWin32* Attached(HWND hwnd, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  return WindowOf(hwnd);
}

LRESULT CALLBACK FrmUrlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  FrmUrlWin32* window = Attached(hwnd, message, lparam);
  if (window == nullptr) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  return window->Handle(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  FrmUrlWin32* window = Attached(hwnd, message, lparam);
  if (window == nullptr) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  return window->HandleContainer(hwnd, message, wparam, lparam);
}

FrmUrlWin32::FrmUrlWin32(const WindowServices& services)
    : events_(services.fs, services.drives, services.message_boxes, services.clock,
              services.settings_path) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterClasses(instance);
  const UINT system_dpi = ::GetDpiForSystem();
  icon_about_ = ProgramIcon(instance, ::MulDiv(32, static_cast<int>(system_dpi), 96));
  CreateWindowAndControls(instance);
  if (window_ == nullptr) return;
  icon_large_ = ProgramIcon(instance, ::GetSystemMetricsForDpi(SM_CXICON, dpi_));
  icon_small_ = ProgramIcon(instance, ::GetSystemMetricsForDpi(SM_CXSMICON, dpi_));
  ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_large_));
  ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_small_));
  BindFields();
  ChooseFont();
  fields().MousePointer.changed.Connect([this] { ShowPointer(); });
  Form_Load();
  ::ShowWindow(window_, SW_SHOW);
  ::UpdateWindow(window_);
  ::SetFocus(Control("TabStrip1"));
}

FrmUrlWin32::~FrmUrlWin32() {
  // The controls write into the field model; they go before it does.
  if (window_ != nullptr) ::DestroyWindow(window_);
  bindings_.clear();
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(own_font_)}) {
    if (object != nullptr) ::DeleteObject(object);
  }
  for (const auto& [control, brush] : brushes_) ::DeleteObject(brush);
  for (HICON icon : {icon_large_, icon_small_, icon_about_}) {
    if (icon != nullptr) ::DestroyIcon(icon);
  }
}

HWND FrmUrlWin32::Control(std::string_view name) const {
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

std::string_view FrmUrlWin32::NameOf(HWND control) const {
  for (HWND at = control; at != nullptr && at != window_; at = ::GetParent(at)) {
    const auto found = rows_.find(at);
    if (found != rows_.end()) return found->second->name;
  }
  return {};
}

// Each field's control shows the field and hands changes back to it.
void FrmUrlWin32::BindFields() {
  for (const ControlRow& row : FrmUrlControls()) {
    const std::optional<FieldRef> field = FieldNamed(fields(), row.name);
    if (!field) continue;
    HWND control = controls_.at(row.name);
    if (auto* const* text = std::get_if<TextBox*>(&*field)) {
      TextBox& model = **text;
      if (!row.caption.empty()) model.SetText(std::string(row.caption));
      const bool selects = row.name != "txtDummy";
      bindings_.push_back(std::make_unique<TextBoxBinding>(
          model, control,
          [&model, selects] {
            if (selects) FrmUrlEvents::TextBox_GotFocus(model);
          },
          [&model, selects] {
            if (selects) FrmUrlEvents::TextBox_Click(model);
          }));
    } else if (auto* const* box = std::get_if<CheckBox*>(&*field)) {
      bindings_.push_back(std::make_unique<CheckBoxBinding>(**box, control));
    } else if (auto* const* drive = std::get_if<DriveList*>(&*field)) {
      bindings_.push_back(std::make_unique<DriveListBinding>(**drive, control));
    } else if (auto* const* folder = std::get_if<FolderList*>(&*field)) {
      bindings_.push_back(std::make_unique<FolderListBinding>(**folder, control));
    }
  }
}

LRESULT FrmUrlWin32::Handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (lparam != 0) Command(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_NOTIFY:
      Notify(*reinterpret_cast<const NMHDR*>(lparam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ColourOf(reinterpret_cast<HWND>(lparam), reinterpret_cast<HDC>(wparam));
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      for (const auto& binding : bindings_) {
        if (binding->control() != item->hwndItem) continue;
        if (auto* list = dynamic_cast<FolderListBinding*>(binding.get())) list->Draw(*item);
      }
      return TRUE;
    }
    case WM_SETCURSOR:
      if (busy_) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wparam);
      ChooseFont();
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DESTROY:
      Closed();
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

// Panels and frames paint their colour (a frame its border and caption too)
// and pass what their controls report on to the window.
LRESULT FrmUrlWin32::HandleContainer(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      if (window_ != nullptr) return ::SendMessageW(window_, message, wparam, lparam);
      break;
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(hwnd, &client);
      const LRESULT brush = ColourOf(hwnd, reinterpret_cast<HDC>(wparam));
      ::FillRect(reinterpret_cast<HDC>(wparam), &client, reinterpret_cast<HBRUSH>(brush));
      return TRUE;
    }
    case WM_PAINT:
      PaintFrame(hwnd);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

// A frame's etched border, its top through the middle of its caption.
void FrmUrlWin32::PaintFrame(HWND frame) {
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(frame, &paint);
  const auto found = rows_.find(frame);
  if (found != rows_.end() && found->second->kind == ControlKind::kFrame) {
    const ControlRow& row = *found->second;
    HGDIOBJ old = ::SelectObject(dc, font_);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    RECT border{};
    ::GetClientRect(frame, &border);
    border.top += metrics.tmHeight / 2;
    ::DrawEdge(dc, &border, EDGE_ETCHED, BF_RECT);
    const std::wstring caption = WindowText(frame);
    RECT text{Px(120) - 2, 0, border.right, metrics.tmHeight};
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    ::SetBkMode(dc, OPAQUE);
    ::SetTextColor(dc, ColourRef(row.properties.fore_colour));
    ::DrawTextW(dc, (L" " + caption + L" ").c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
  }
  ::EndPaint(frame, &paint);
}

// A control paints on the colour of what it lies on: a panel's grey, or a
// frame's face colour; its text is its own colour, else that of the nearest
// container that has one, else the system's.
LRESULT FrmUrlWin32::ColourOf(HWND control, HDC dc) {
  COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
  for (HWND at = control; at != nullptr && at != window_; at = ::GetParent(at)) {
    const auto found = rows_.find(at);
    if (found == rows_.end()) continue;
    const Colour& fore = found->second->properties.fore_colour;
    if (fore.kind != Colour::Kind::kUnset) {
      text = ColourRef(fore);
      break;
    }
  }
  HWND ground = control;
  const auto row = rows_.find(control);
  if (row == rows_.end() ||
      (row->second->kind != ControlKind::kPanel && row->second->kind != ControlKind::kFrame)) {
    ground = ::GetParent(control);
  }
  COLORREF back = ::GetSysColor(COLOR_BTNFACE);
  const auto container = rows_.find(ground);
  if (container != rows_.end()) {
    const Colour& colour = container->second->properties.back_colour;
    if (colour.kind == Colour::Kind::kRgb) back = ColourRef(colour);
  }
  ::SetTextColor(dc, text);
  ::SetBkColor(dc, back);
  ::SetBkMode(dc, TRANSPARENT);
  HBRUSH& brush = brushes_[ground];
  if (brush == nullptr) brush = ::CreateSolidBrush(back);
  return reinterpret_cast<LRESULT>(brush);
}

void FrmUrlWin32::Command(HWND control, WORD code) {
  const std::string_view name = NameOf(control);
  if (name.empty()) return;
  for (const auto& binding : bindings_) {
    if (binding->control() != control) continue;
    if (auto* box = dynamic_cast<CheckBoxBinding*>(binding.get()); box && code == BN_CLICKED) {
      box->Clicked();
    } else if (auto* drive = dynamic_cast<DriveListBinding*>(binding.get());
               drive && code == CBN_SELCHANGE) {
      drive->Selected();
    } else if (auto* list = dynamic_cast<FolderListBinding*>(binding.get());
               list && code == LBN_DBLCLK) {
      list->Open();
    } else if (auto* text = dynamic_cast<TextBoxBinding*>(binding.get());
               text && code == EN_CHANGE) {
      text->TakeFromView();
    }
  }
  if (name == "cmdGrab" && code == BN_CLICKED) cmdGrab_Click();
  if (name == "cmdExit" && code == BN_CLICKED) cmdExit_Click();
  if (name == "Image1" && code == STN_CLICKED) events_.Image1_Click();
  // A focused cmdExit takes Enter, and the default button's look with it.
  if (name == "cmdExit" && (code == BN_SETFOCUS || code == BN_KILLFOCUS)) {
    const bool exit_focused = code == BN_SETFOCUS;
    ::SendMessageW(Control("cmdExit"), BM_SETSTYLE, exit_focused ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                   TRUE);
    ::SendMessageW(Control("cmdGrab"), BM_SETSTYLE, exit_focused ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON,
                   TRUE);
  }
}

void FrmUrlWin32::Notify(const NMHDR& header) {
  if (header.hwndFrom == Control("TabStrip1") && header.code == TCN_SELCHANGE) TabStrip1_Click();
}

// Start-up: centre, then what every window does (FrmUrlEvents::Form_Load).
void FrmUrlWin32::Form_Load() {
  Centre();
  events_.Form_Load();
}

// Centred on the primary screen by the window's outer size.
void FrmUrlWin32::Centre() {
  RECT outer{};
  ::GetWindowRect(window_, &outer);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& screen = monitor.rcMonitor;
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  ::SetWindowPos(window_, nullptr, screen.left + (screen.right - screen.left - width) / 2,
                 screen.top + (screen.bottom - screen.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FrmUrlWin32::TabStrip1_Click() {
  const LRESULT selected = ::SendMessageW(Control("TabStrip1"), TCM_GETCURSEL, 0, 0);
  if (selected < 0) return;
  const std::string panel = "pctStuff(" + std::to_string(selected) + ")";
  ::SetWindowPos(Control(panel), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void FrmUrlWin32::cmdGrab_Click() {
  if (events_.cmdGrab_Click() == AfterRun::kClose) Close();
}

// The quit sequence: the save, then the window closes, which ends the
// program. The close box closes it without saving.
void FrmUrlWin32::cmdExit_Click() {
  events_.SaveOnQuit();
  Close();
}

void FrmUrlWin32::Close() {
  if (window_ != nullptr) ::DestroyWindow(window_);
}

void FrmUrlWin32::ShowPointer() {
  busy_ = fields().MousePointer.Get() == MousePointer::kHourglass;
  ::SetCursor(::LoadCursorW(nullptr, busy_ ? IDC_WAIT : IDC_ARROW));
}

void FrmUrlWin32::Closed() {
  // What the controls still hold goes to the fields before they go.
  for (const auto& binding : bindings_) {
    if (auto* text = dynamic_cast<TextBoxBinding*>(binding.get())) text->TakeFromView();
  }
  window_ = nullptr;
  if (on_closed_) on_closed_();
}

}  // namespace linkloom
