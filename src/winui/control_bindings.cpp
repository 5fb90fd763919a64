/*
 * Keeps Win32 controls and the form's fields in step. A change in a field raises a signal that
 * makes its binding redraw the control, while window messages and the bindings' handlers carry the
 * user's input to the field. Both directions can set each other off, so the text box and the drive
 * list hold a flag while they pass a value on. List positions link controls to data, so the order
 * of items must match the order of the vectors behind them.
 */
#include "winui/control_bindings.h"

#include <algorithm>

#include "platform/path_text.h"
#include "platform/win32_text.h"
#include "winui/win32_api.h"

namespace linkloom {
namespace {

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The subclass of every text box's edit control.
constexpr UINT_PTR kEditSubclass = 1;

// How far in each step of a folder list goes, in pixels at 96 dots per inch.
constexpr int kIndentPixels = 8;
// Also at 96 dots per inch; scaled to the window's own resolution where it is used.
constexpr int kIconPixels = 16;

// The shell's small icon of a folder, open or closed.
HICON FolderIcon(bool open) {
  // SHGFI_USEFILEATTRIBUTES makes the shell go by the attribute alone, so no folder of this name
  // need exist. The caller owns the icon and must destroy it; null means there is none.
  SHFILEINFOW info{};
  const UINT flags =
      SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES | (open ? SHGFI_OPENICON : 0);
  if (::SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof(info), flags) == 0) {
    return nullptr;
  }
  return info.hIcon;
}

}  // namespace

// Steps over a surrogate pair as one character. In "a", a pair, "b", index 2 gives offset 3: one
// unit for "a" and two for the pair. A high surrogate at the very end counts as one unit, which
// keeps the offset within the text.
int Utf16Offset(const std::wstring& text, std::size_t index) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < index && offset < text.size(); ++i) {
    offset += IsHighSurrogate(text[offset]) && offset + 1 < text.size() ? 2 : 1;
  }
  return static_cast<int>(offset);
}

// Counts each unit except a low surrogate that follows a high one. In the same text, offset 3
// gives index 2, and so does offset 2, inside the pair. Negative offsets count as 0.
std::size_t CharacterIndex(const std::wstring& text, int offset) {
  std::size_t index = 0;
  const std::size_t end =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(offset, 0)), text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (!IsLowSurrogate(text[i]) || i == 0 || !IsHighSurrogate(text[i - 1])) ++index;
  }
  return index;
}

std::wstring WindowText(HWND control) {
  // One unit more than the length, for the terminator that GetWindowTextW writes; the resize then
  // cuts the text to what was really copied.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  const int length = ::GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

std::vector<std::string> FoldersDownTo(const std::string& path) {
  const bool lettered = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
  if (!lettered) return {path};
  std::vector<std::string> folders{path.substr(0, 3)};
  // For "C:\Users\me" the search finds the backslash at 8 and adds "C:\Users", then finds none and
  // adds the whole path, which ends the loop. For "C:\" the condition fails at once, leaving the
  // root alone; a trailing backslash adds no extra folder.
  for (std::size_t end = 2; end != std::string::npos && end + 1 < path.size();) {
    end = path.find('\\', end + 1);
    folders.push_back(path.substr(0, end));
  }
  return folders;
}

// ---------------------------------------------------------------------------

TextBoxBinding::TextBoxBinding(TextBox& model, HWND edit, std::function<void()> got_focus,
                               std::function<void()> click)
    : model_(model), edit_(edit), got_focus_(std::move(got_focus)), click_(std::move(click)) {
  // A limit of 0 is not passed on, since the control would take it as its largest size and not as
  // no text.
  if (model_.MaxLength() > 0) ::SendMessageW(edit_, EM_SETLIMITTEXT, model_.MaxLength(), 0);
  ::SetWindowSubclass(edit_, EditProc, kEditSubclass, reinterpret_cast<DWORD_PTR>(this));
  model_.changed.Connect([this] { ShowModel(); });
  ShowModel();
}

// The subclass holds a pointer to this object, so it must go before the object does.
TextBoxBinding::~TextBoxBinding() { ::RemoveWindowSubclass(edit_, EditProc, kEditSubclass); }

void TextBoxBinding::ShowModel() {
  // Set while TakeFromView changes the field, whose signal would otherwise write a half-updated
  // selection back into the control.
  if (syncing_) return;
  syncing_ = true;
  const std::wstring shown = Utf8ToWide(model_.Text());
  // Setting the text moves the caret and drops the undo history, so it is done only on a
  // difference, and before the selection is set.
  if (shown != WindowText(edit_)) ::SetWindowTextW(edit_, shown.c_str());
  const int start = Utf16Offset(shown, model_.SelStart());
  const int end = Utf16Offset(shown, model_.SelStart() + model_.SelLength());
  ::SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(start), end);
  syncing_ = false;
}

void TextBoxBinding::TakeFromView() {
  if (syncing_) return;
  syncing_ = true;
  // The selection is converted against this same text, so that its offsets and characters belong
  // together.
  const std::wstring shown = WindowText(edit_);
  if (WideToUtf8(shown) != model_.Text()) model_.SetText(WideToUtf8(shown));
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  const std::size_t first = CharacterIndex(shown, static_cast<int>(start));
  model_.SetSelStart(first);
  model_.SetSelLength(CharacterIndex(shown, static_cast<int>(end)) - first);
  syncing_ = false;
}

LRESULT CALLBACK TextBoxBinding::EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR, DWORD_PTR self) {
  // The pointer given when the subclass was installed. In every handled message the control acts
  // first, so that its text and caret are already new when they are read.
  auto* binding = reinterpret_cast<TextBoxBinding*>(self);
  switch (message) {
    case WM_SETFOCUS: {
      const LRESULT result = ::DefSubclassProc(hwnd, message, wparam, lparam);
      binding->ShowModel();  // the caret and selection the field kept
      if (binding->got_focus_) binding->got_focus_();
      return result;
    }
    case WM_LBUTTONUP: {
      const LRESULT result = ::DefSubclassProc(hwnd, message, wparam, lparam);
      binding->TakeFromView();
      RECT client{};
      ::GetClientRect(hwnd, &client);
      // The mouse may be released outside the control, giving negative coordinates; the cast to
      // short keeps -5 from becoming 65531. Such a release updates the field but is no click.
      const POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      if (::PtInRect(&client, at) && binding->click_) binding->click_();
      return result;
    }
    case WM_KEYUP:
    case WM_CHAR:
    // Losing the focus also catches edits made without a key, such as a paste from the context
    // menu.
    case WM_KILLFOCUS: {
      const LRESULT result = ::DefSubclassProc(hwnd, message, wparam, lparam);
      binding->TakeFromView();
      return result;
    }
    default:
      return ::DefSubclassProc(hwnd, message, wparam, lparam);
  }
}

// ---------------------------------------------------------------------------

CheckBoxBinding::CheckBoxBinding(CheckBox& model, HWND button) : model_(model), button_(button) {
  model_.changed.Connect([this] { ShowModel(); });
  ShowModel();
}

// The next state is worked out from the field, not from what the control shows.
void CheckBoxBinding::Clicked() { (void)model_.SetValue(model_.Value() == 1 ? 0 : 1); }

// The control's states have the field's numbers: unchecked, checked, greyed.
void CheckBoxBinding::ShowModel() {
  ::SendMessageW(button_, BM_SETCHECK, static_cast<WPARAM>(model_.Value()), 0);
}

// ---------------------------------------------------------------------------

DriveListBinding::DriveListBinding(DriveList& model, HWND combo) : model_(model), combo_(combo) {
  // Selected() uses an item's position as an index into the drives, so the combo box must keep
  // this order and not sort.
  for (const std::string& drive : model_.drives().drives()) {
    ::SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(drive).c_str()));
  }
  model_.Change.Connect([this] { ShowModel(); });
  ShowModel();
}

void DriveListBinding::Selected() {
  if (syncing_) return;
  const LRESULT index = ::SendMessageW(combo_, CB_GETCURSEL, 0, 0);
  const std::vector<std::string>& drives = model_.drives().drives();
  // No selection comes back as a negative index.
  if (index < 0 || static_cast<std::size_t>(index) >= drives.size()) return;
  syncing_ = true;
  const bool refused = !model_.SetDrive(drives[static_cast<std::size_t>(index)]).ok();
  syncing_ = false;
  // The combo box already shows the user's choice, so a refused drive has to be replaced by the
  // field's.
  if (refused) ShowModel();
}

void DriveListBinding::ShowModel() {
  const std::vector<std::string>& drives = model_.drives().drives();
  const auto found = std::find(drives.begin(), drives.end(), model_.Drive());
  // An index of -1 clears the selection when the field's drive is not in the list.
  const WPARAM index =
      found == drives.end() ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(found - drives.begin());
  ::SendMessageW(combo_, CB_SETCURSEL, index, 0);
}

// ---------------------------------------------------------------------------

FolderListBinding::FolderListBinding(FolderList& model, HWND list)
    : model_(model), list_(list), open_icon_(FolderIcon(true)), closed_icon_(FolderIcon(false)) {
  model_.changed.Connect([this] { ShowModel(); });
  ShowModel();
}

FolderListBinding::~FolderListBinding() {
  if (open_icon_ != nullptr) ::DestroyIcon(open_icon_);
  if (closed_icon_ != nullptr) ::DestroyIcon(closed_icon_);
}

void FolderListBinding::Open() {
  const LRESULT index = ::SendMessageW(list_, LB_GETCURSEL, 0, 0);
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return;
  // A folder that has gone leaves the list where it is.
  (void)model_.SetPath(entries_[static_cast<std::size_t>(index)].path);
}

// Rebuilds entries_ and the list box together, item for item, because Open and Draw look entries
// up by list position. For "C:\Users\me" the way down has depths 0, 1 and 2, item 2 is selected,
// and the subfolders get depth 3.
void FolderListBinding::ShowModel() {
  entries_.clear();
  for (const std::string& folder : FoldersDownTo(model_.Path())) {
    entries_.push_back({folder, static_cast<int>(entries_.size()), true});
  }
  // Cannot wrap below zero, as FoldersDownTo gives at least one folder.
  const std::size_t shown = entries_.size() - 1;
  for (std::size_t k = 0; k < model_.ListCount(); ++k) {
    entries_.push_back({model_.List(k), static_cast<int>(shown) + 1, false});
  }
  ::SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  // Redrawing is off while the items are replaced, to avoid flicker, so the list must be
  // invalidated once it is on again.
  for (const Entry& entry : entries_) {
    const std::string name = entry.depth == 0 ? entry.path : std::string(LastComponent(entry.path));
    ::SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(name).c_str()));
  }
  ::SendMessageW(list_, LB_SETCURSEL, shown, 0);
  ::SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list_, nullptr, TRUE);
}

void FolderListBinding::FitItemHeight(HFONT font) {
  HDC dc = ::GetDC(list_);
  // Text is measured in the font selected into the device context; the old one goes back before
  // the context is released.
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(list_, dc);
  const int icon = ::MulDiv(kIconPixels, static_cast<int>(::GetDpiForWindow(list_)), 96);
  // Room for the taller of text and icon: at 144 dots per inch the icon takes 24 pixels, so the
  // height is at least 26.
  const int height = std::max<int>(metrics.tmHeight, icon) + 2;
  ::SendMessageW(list_, LB_SETITEMHEIGHT, 0, height);
}

void FolderListBinding::Draw(const DRAWITEMSTRUCT& item) const {
  // An empty list asks for drawing with item -1, to show the focus.
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= entries_.size()) return;
  const Entry& entry = entries_[item.itemID];
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  HDC dc = item.hDC;
  ::FillRect(dc, &item.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const int dpi = static_cast<int>(::GetDpiForWindow(list_));
  const int icon = ::MulDiv(kIconPixels, dpi, 96);
  // At 144 dots per inch a step is 12 pixels, so depth 2 starts 2 + 24 = 26 pixels from the item's
  // left edge.
  int left = item.rcItem.left + 2 + entry.depth * ::MulDiv(kIndentPixels, dpi, 96);
  const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - icon) / 2;
  if (HICON shown = entry.open ? open_icon_ : closed_icon_) {
    ::DrawIconEx(dc, left, top, shown, icon, icon, 0, nullptr, DI_NORMAL);
  }
  left += icon + 3;
  const std::wstring text = [&] {
    // Reads the name back from the list box, which must therefore store its strings although it is
    // owner-drawn.
    std::wstring name(
        static_cast<std::size_t>(::SendMessageW(list_, LB_GETTEXTLEN, item.itemID, 0)) + 1, L'\0');
    const LRESULT length =
        ::SendMessageW(list_, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(name.data()));
    name.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return name;
  }();
  RECT box = item.rcItem;
  box.left = left;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  // Drawn last, because the focus rectangle inverts the pixels already there.
  if ((item.itemState & ODS_FOCUS) != 0) ::DrawFocusRect(dc, &item.rcItem);
}

}  // namespace linkloom
