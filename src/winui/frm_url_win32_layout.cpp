// The layout of frmURL, read from the layout table: the window, every
// control at its place and size in twips, 15 to a pixel at 96 dots per inch
// and scaled with the monitor's, and the window's font, chosen so that every
// caption shows whole.

#include <algorithm>
#include <cmath>

#include "platform/win32_text.h"
#include "window/program_texts.h"
#include "winui/control_bindings.h"
#include "winui/frm_url_win32.h"
#include "winui/win32_api.h"

namespace linkloom {
namespace {

constexpr int kTwipsPerInch = 1440;
// The window's font in the layout, and the smallest the fit may go to.
constexpr double kCaptionPoints = 8.25;
constexpr double kSmallestPoints = 6.0;
// A caption's line in the window's font is 195 twips tall: a label whose box
// holds two lines is a paragraph, which wraps.
constexpr int kCaptionLineTwips = 195;
// How many drives a drive list shows when it drops down.
constexpr int kDroppedDrives = 8;

constexpr const wchar_t* kContainerClass = L"LinkloomContainer";
constexpr const wchar_t* kWindowFace = L"Microsoft Sans Serif";

std::wstring Wide(std::string_view text) { return Utf8ToWide(text); }

std::string_view CaptionOf(const ControlRow& row) {
  return row.caption.empty() ? ProgramText(row.name) : row.caption;
}

// Label1(10), the author's e-mail address, takes its caption's size here
// as in the Qt window: the address is wider than its box in the fonts the
// systems have, and fitting the window's font to it would shrink every
// caption.
bool SizesToCaption(const ControlRow& row) {
  return row.properties.auto_size || row.name == "Label1(10)";
}

DWORD StyleOf(const ControlRow& row) {
  DWORD style = WS_CHILD;
  if (row.properties.visible) style |= WS_VISIBLE;
  switch (row.kind) {
    case ControlKind::kTabStrip:
      return style | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_FOCUSONBUTTONDOWN;
    case ControlKind::kPanel:
    case ControlKind::kFrame:
      return style | WS_CLIPSIBLINGS;
    case ControlKind::kCommandButton:
      return style | WS_TABSTOP | BS_NOTIFY |
             (row.properties.default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    case ControlKind::kCheckBox:
      return style | WS_TABSTOP | BS_3STATE;
    case ControlKind::kTextBox:
      return style | WS_TABSTOP | ES_AUTOHSCROLL;
    case ControlKind::kDriveList:
      return style | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    case ControlKind::kFolderList:
      return style | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_OWNERDRAWFIXED |
             LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
    case ControlKind::kLabel:
      return style | (row.properties.alignment == Alignment::kRight ? SS_RIGHT : SS_LEFT);
    case ControlKind::kImage:
      return style | SS_ICON | SS_CENTERIMAGE | SS_REALSIZECONTROL | SS_NOTIFY;
  }
  return style;
}

const wchar_t* ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kTabStrip:
      return WC_TABCONTROLW;
    case ControlKind::kPanel:
    case ControlKind::kFrame:
      return kContainerClass;
    case ControlKind::kCommandButton:
    case ControlKind::kCheckBox:
      return WC_BUTTONW;
    case ControlKind::kTextBox:
      return WC_EDITW;
    case ControlKind::kDriveList:
      return WC_COMBOBOXW;
    case ControlKind::kFolderList:
      return WC_LISTBOXW;
    case ControlKind::kLabel:
    case ControlKind::kImage:
      return WC_STATICW;
  }
  return WC_STATICW;
}

// The size of `text` in `font`, one line, "&" marking an access key.
SIZE TextSize(HWND control, HFONT font, const std::wstring& text, UINT extra_format = 0,
              int wrap_width = 0) {
  HDC dc = ::GetDC(control);
  HGDIOBJ old = ::SelectObject(dc, font);
  RECT box{0, 0, wrap_width, 0};
  const UINT format = DT_CALCRECT | (wrap_width > 0 ? DT_WORDBREAK : DT_SINGLELINE) | extra_format;
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return SIZE{box.right - box.left, box.bottom - box.top};
}

HFONT FontOf(HWND control) {
  return reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
}

SIZE SizeOf(HWND control) {
  RECT box{};
  ::GetWindowRect(control, &box);
  return SIZE{box.right - box.left, box.bottom - box.top};
}

RECT RectInParent(HWND control) {
  RECT box{};
  ::GetWindowRect(control, &box);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&box), 2);
  return box;
}

}  // namespace

int ControlId(const ControlRow& row) {
  return 1000 + static_cast<int>(&row - FrmUrlControls().data());
}

int FrmUrlWin32::Px(int twips) const {
  return ::MulDiv(twips, static_cast<int>(dpi_), kTwipsPerInch);
}

RECT FrmUrlWin32::Pixels(const TwipsRect& box) const {
  const int left = Px(box.left);
  const int top = Px(box.top);
  return RECT{left, top, left + Px(box.width), top + Px(box.height)};
}

void FrmUrlWin32::CreateWindowAndControls(HINSTANCE instance) {
  const WindowRow& row = FrmUrlWindow();
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  if (row.control_box) style |= WS_SYSMENU;
  if (row.min_button) style |= WS_MINIMIZEBOX;
  if (row.max_button) style |= WS_MAXIMIZEBOX;
  if (row.border == WindowBorder::kSizable) style |= WS_THICKFRAME;
  window_ = ::CreateWindowExW(0, kFrmUrlClass, Wide(row.caption).c_str(), style, CW_USEDEFAULT,
                              CW_USEDEFAULT, 100, 100, nullptr, nullptr, instance, this);
  if (window_ == nullptr) {
    creation_error_ = ::GetLastError();
    return;
  }
  dpi_ = ::GetDpiForWindow(window_);
  const std::string_view window_name = row.name;
  for (const ControlRow& control : FrmUrlControls()) {
    HWND container = control.container == window_name ? window_ : controls_.at(control.container);
    HWND created = CreateControl(control, container, instance);
    controls_[control.name] = created;
    rows_[created] = &control;
  }
  // The panels lie over each other and over the tab strip: the first tab's
  // in front.
  for (const char* panel : {"pctStuff(2)", "pctStuff(1)", "pctStuff(0)"}) {
    ::SetWindowPos(controls_.at(panel), HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

HWND FrmUrlWin32::CreateControl(const ControlRow& row, HWND container, HINSTANCE instance) {
  const std::wstring caption =
      row.kind == ControlKind::kTextBox ? std::wstring() : Wide(CaptionOf(row));
  const DWORD extended =
      row.kind == ControlKind::kTextBox || row.kind == ControlKind::kPanel ||
              row.kind == ControlKind::kFrame
          ? (row.kind == ControlKind::kTextBox ? WS_EX_CLIENTEDGE : WS_EX_CONTROLPARENT)
          : 0;
  HWND control = ::CreateWindowExW(
      extended, ClassOf(row.kind), caption.c_str(), StyleOf(row), 0, 0, 0, 0, container,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(row))), instance, this);
  if (row.kind == ControlKind::kTabStrip) {
    int index = 0;
    for (std::string_view tab : TabStrip1Captions()) {
      std::wstring text = Wide(tab);
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text.data();
      ::SendMessageW(control, TCM_INSERTITEMW, index++, reinterpret_cast<LPARAM>(&item));
    }
  }
  if (row.kind == ControlKind::kImage && row.properties.program_icon) {
    ::SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon_about_), 0);
  }
  return control;
}

// Every control at its place; an auto-size label takes its caption's size
// from its place's top left, or its top right when right-aligned.
void FrmUrlWin32::LayOut() {
  const WindowRow& window = FrmUrlWindow();
  RECT outer{0, 0, Px(window.client_width), Px(window.client_height)};
  ::AdjustWindowRectExForDpi(&outer, static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE)),
                             FALSE, 0, dpi_);
  ::SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (const ControlRow& row : FrmUrlControls()) {
    HWND control = controls_.at(row.name);
    RECT box = Pixels(row.box);
    if (row.kind == ControlKind::kLabel && SizesToCaption(row)) {
      const SIZE size = TextSize(control, FontOf(control), Wide(CaptionOf(row)));
      if (row.properties.alignment == Alignment::kRight) {
        box.left = box.right - size.cx;
      } else {
        box.right = box.left + size.cx;
      }
      box.bottom = box.top + size.cy;
    }
    int height = box.bottom - box.top;
    if (row.kind == ControlKind::kDriveList) {
      // The selection field is the box; the list drops down below it.
      ::SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height - 6);
      height += kDroppedDrives * Px(kCaptionLineTwips + 30);
    }
    ::MoveWindow(control, box.left, box.top, box.right - box.left, height, FALSE);
  }
  ::InvalidateRect(window_, nullptr, TRUE);
}

void FrmUrlWin32::ChooseFont() {
  for (double points = kCaptionPoints;; points -= 0.25) {
    ApplyFont(static_cast<int>(std::lround(points * 100)));
    if (points - 0.25 < kSmallestPoints || CaptionsCutOff().empty()) return;
  }
}

// The window's font at `hundredths` of a point: Microsoft Sans Serif, the
// scalable form of the MS Sans Serif that such windows were drawn in, with
// the system's message font for its quality. Label1(5) keeps the face and
// size of its own, bold.
void FrmUrlWin32::ApplyFont(int hundredths) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi_);
  LOGFONTW face = metrics.lfMessageFont;
  wcsncpy(face.lfFaceName, kWindowFace, LF_FACESIZE - 1);
  face.lfHeight = -::MulDiv(hundredths, static_cast<int>(dpi_), 72 * 100);
  face.lfWidth = 0;
  face.lfWeight = FW_NORMAL;
  face.lfItalic = FALSE;
  HFONT font = ::CreateFontIndirectW(&face);
  HFONT own = nullptr;
  for (const ControlRow& row : FrmUrlControls()) {
    HWND control = controls_.at(row.name);
    HFONT used = font;
    if (row.properties.font.points > 0) {
      if (own == nullptr) {
        LOGFONTW own_face = face;
        const FontSpec& font = row.properties.font;
        const std::wstring name = Wide(font.face);
        if (!name.empty()) wcsncpy(own_face.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        own_face.lfHeight = -::MulDiv(static_cast<int>(std::lround(font.points * 100)),
                                      static_cast<int>(dpi_), 72 * 100);
        own_face.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
        // The outline form of the face, which has a bold of its own.
        own_face.lfOutPrecision = OUT_TT_PRECIS;
        own = ::CreateFontIndirectW(&own_face);
      }
      used = own;
    }
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(used), FALSE);
  }
  for (const auto& binding : bindings_) {
    if (auto* list = dynamic_cast<FolderListBinding*>(binding.get())) list->FitItemHeight(font);
  }
  if (font_ != nullptr) ::DeleteObject(font_);
  if (own_font_ != nullptr) ::DeleteObject(own_font_);
  font_ = font;
  own_font_ = own;
  LayOut();
}

std::vector<std::string> FrmUrlWin32::CaptionsCutOff() const {
  std::vector<std::string> cut_off;
  const int check = ::GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi_) + Px(60);
  for (const ControlRow& row : FrmUrlControls()) {
    if (!row.properties.visible) continue;
    HWND control = controls_.at(row.name);
    const std::wstring caption = Wide(CaptionOf(row));
    const SIZE box = SizeOf(control);
    bool fits = true;
    switch (row.kind) {
      case ControlKind::kCommandButton: {
        const SIZE text = TextSize(control, FontOf(control), caption);
        fits = text.cx + 2 * Px(60) <= box.cx && text.cy <= box.cy;
        break;
      }
      case ControlKind::kCheckBox: {
        const SIZE text = TextSize(control, FontOf(control), caption);
        fits = check + text.cx <= box.cx && text.cy <= box.cy;
        break;
      }
      case ControlKind::kFrame:
        fits = TextSize(control, FontOf(control), caption).cx + Px(240) <= box.cx;
        break;
      case ControlKind::kTabStrip: {
        RECT last{};
        const LRESULT tabs = ::SendMessageW(control, TCM_GETITEMCOUNT, 0, 0);
        ::SendMessageW(control, TCM_GETITEMRECT, static_cast<WPARAM>(tabs - 1),
                       reinterpret_cast<LPARAM>(&last));
        const RECT panel = Pixels(FindControl("pctStuff(0)")->box);
        fits = last.right <= box.cx && RectInParent(control).top + last.bottom <= panel.top;
        break;
      }
      case ControlKind::kLabel: {
        RECT placed = RectInParent(control);
        RECT parent{};
        ::GetClientRect(::GetParent(control), &parent);
        RECT inside{};
        fits = ::IntersectRect(&inside, &placed, &parent) && ::EqualRect(&inside, &placed);
        if (SizesToCaption(row)) {
          for (const ControlRow& other : FrmUrlControls()) {
            if (&other == &row || other.container != row.container || !other.properties.visible)
              continue;
            RECT theirs = RectInParent(controls_.at(other.name));
            if (::IntersectRect(&inside, &placed, &theirs)) fits = false;
          }
        } else if (row.box.height >= 2 * kCaptionLineTwips) {
          fits = fits && TextSize(control, FontOf(control), caption, 0, box.cx).cy <= box.cy;
        } else {
          const SIZE text = TextSize(control, FontOf(control), caption);
          fits = fits && text.cx <= box.cx && text.cy <= box.cy;
        }
        break;
      }
      default:
        break;
    }
    if (!fits) cut_off.emplace_back(row.name);
  }
  return cut_off;
}

}  // namespace linkloom
