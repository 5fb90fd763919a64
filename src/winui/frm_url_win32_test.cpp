// The Win32 window's layout, keyboard and fields, driven through window
// messages as the user's mouse and keys would send them.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/path_text.h"
#include "platform/win32_text.h"
#include "winui/control_bindings.h"
#include "winui/win32_api.h"
#include "winui/window_test_fixture.h"

namespace linkloom {
namespace {

using Fixture = Win32WindowFixture;

// Layout measures are in twips, 1440 to the inch, so at 96 dpi 15 twips make one pixel. MulDiv
// rounds to the nearest pixel instead of cutting off: 20 twips give 1 and 40 give 3. The DPI is
// asked of the window itself, so the tests hold at other scalings too.
int Px(HWND window, int twips) {
  return ::MulDiv(twips, static_cast<int>(::GetDpiForWindow(window)), 1440);
}

// Gives left, top and size for failure messages: edges 10, 20, 110, 45 read "10,20 100x25".
std::string Describe(const RECT& box) {
  return std::to_string(box.left) + "," + std::to_string(box.top) + " " +
         std::to_string(box.right - box.left) + "x" + std::to_string(box.bottom - box.top);
}

// Labels whose size follows their caption, so the table's width and height say nothing about them.
// Label1(10) is named outright because it counts as one whether or not its row has the auto_size
// flag.
bool AutoSized(const ControlRow& row) {
  return row.kind == ControlKind::kLabel && (row.properties.auto_size || row.name == "Label1(10)");
}

// Misplaced controls are gathered in a list and reported together, so one run shows the whole
// extent of a layout error.
TEST(Win32WindowLayoutTest, EveryControlSitsWhereTheLayoutTableSays) {
  Fixture f;
  FrmUrlWin32& window = f.Open();
  HWND hwnd = window.hwnd();
  std::vector<std::string> wrong;
  for (const ControlRow& row : FrmUrlControls()) {
    const RECT placed = f.Placed(row.name);
    // Each edge is scaled by itself, and the size follows from the edges. At 96 dpi a left of 20
    // and a width of 20 twips give edges 1 and 3, so 2 pixels wide, where scaling the width alone
    // would give 1. Comparing scaled widths here would fail by a pixel on such rows.
    const RECT wanted{Px(hwnd, row.box.left), Px(hwnd, row.box.top),
                      Px(hwnd, row.box.left + row.box.width),
                      Px(hwnd, row.box.top + row.box.height)};
    bool right = ::EqualRect(&placed, &wanted) != 0;
    // Only the top and the edge the text is aligned to are fixed for these labels: the right edge
    // when aligned right, the left edge otherwise. The opposite edge moves with the length of the
    // caption.
    if (AutoSized(row)) {
      // Its caption's size, from the corner its alignment keeps.
      right = placed.top == wanted.top &&
              (row.properties.alignment == Alignment::kRight ? placed.right == wanted.right
                                                             : placed.left == wanted.left);
    }
    HWND container = ::GetParent(f.Control(row.name));
    // The table calls the top window "frmURL"; any other parent is a control and is looked up by
    // its handle. A control at the right place in the wrong parent therefore still counts as
    // wrong.
    const std::string_view held_by = container == hwnd ? "frmURL" : window.NameOf(container);
    if (!right || held_by != row.container) {
      wrong.push_back(std::string(row.name) + " at " + Describe(placed) + " in " +
                      std::string(held_by));
    }
    // The program test finds the controls of another process by these identifiers alone, so they
    // have to agree with the table.
    EXPECT_EQ(::GetDlgCtrlID(f.Control(row.name)), ControlId(row)) << row.name;
  }
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);

  RECT client{};
  ::GetClientRect(hwnd, &client);
  // The table gives the size of the client area; the frame and title bar come on top of it.
  EXPECT_EQ(client.right, Px(hwnd, FrmUrlWindow().client_width));
  EXPECT_EQ(client.bottom, Px(hwnd, FrmUrlWindow().client_height));
  EXPECT_EQ(TextOf(hwnd), "Linkloom");
  // The window can be minimized and closed, but neither maximized nor resized by its border, as
  // the controls have fixed places.
  const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_NE(::SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);

  std::vector<std::string> captions;
  HWND strip = f.Control("TabStrip1");
  // The captions are read back from the tab control itself, so this checks what is on screen and
  // in what order, not just the table.
  for (LRESULT tab = 0; tab < ::SendMessageW(strip, TCM_GETITEMCOUNT, 0, 0); ++tab) {
    wchar_t text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    // The size is counted in characters, not bytes, and includes the closing null.
    item.cchTextMax = 64;
    ::SendMessageW(strip, TCM_GETITEMW, tab, reinterpret_cast<LPARAM>(&item));
    captions.push_back(WideToUtf8(text));
  }
  EXPECT_EQ(captions,
            std::vector<std::string>(TabStrip1Captions().begin(), TabStrip1Captions().end()));
  // The control has to exist and keep its text even though it is not shown.
  EXPECT_FALSE(::IsWindowVisible(f.Control("txtDummy")));
  EXPECT_EQ(TextOf(f.Control("txtDummy")), "hidden!");
}

TEST(Win32WindowLayoutTest, OpensCentredWithTheFirstPanelInFrontAndTheFocusOnTheTabs) {
  Fixture f;
  FrmUrlWin32& window = f.Open();
  RECT outer{};
  ::GetWindowRect(window.hwnd(), &outer);
  // These are the measures of the whole primary screen, taskbar included, so the window is centred
  // on the screen and not on the work area. On a screen 1024 wide, a window 500 wide starts at
  // 262.
  const int screen_width = ::GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = ::GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(outer.left, (screen_width - (outer.right - outer.left)) / 2);
  EXPECT_EQ(outer.top, (screen_height - (outer.bottom - outer.top)) / 2);
  EXPECT_EQ(f.FrontPanel(), "pctStuff(0)");
  EXPECT_EQ(f.FocusName(), "TabStrip1");
}

// What a control shows of its box: a drive list its selection field, a
// label the lines of its caption.
RECT Shown(const Fixture& f, const ControlRow& row) {
  RECT box = f.Placed(row.name);
  HWND control = f.Control(row.name);
  if (row.kind == ControlKind::kDriveList) {
    // Only the bottom edge is replaced, by the table's height for the field; the other edges stay
    // as placed.
    box.bottom = box.top + Px(::GetParent(control), row.box.height);
  } else if (row.kind == ControlKind::kLabel) {
    // The caption is measured with the label's own font, which has to be selected first, or the
    // device context's default font would give another height. DT_CALCRECT draws nothing: it keeps
    // the given width, wraps the text at it and lengthens the rectangle to the lines needed.
    const std::wstring caption = WindowText(control);
    HDC dc = ::GetDC(control);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT text{0, 0, box.right - box.left, 0};
    ::DrawTextW(dc, caption.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    // A label taller than its text counts only as far down as the text goes, so empty label space
    // over a neighbour is no overlap.
    box.bottom = box.top + (text.bottom - text.top);
  }
  return box;
}

// Every caption shows whole, and no two controls of one container overlap
// (but the panels, which lie over each other and the tab strip).
TEST(Win32WindowLayoutTest, EveryCaptionShowsWholeAndNothingOverlaps) {
  Fixture f;
  FrmUrlWin32& window = f.Open();
  EXPECT_EQ(window.CaptionsCutOff(), std::vector<std::string>());
  std::vector<std::string> overlaps;
  const auto controls = FrmUrlControls();
  for (std::size_t a = 0; a < controls.size(); ++a) {
    // Starting after the first control takes each pair once and never compares a control with
    // itself.
    for (std::size_t b = a + 1; b < controls.size(); ++b) {
      const ControlRow& one = controls[a];
      const ControlRow& other = controls[b];
      // Boxes are relative to their container, so those of two different containers cannot be
      // compared. Hidden controls cover nothing.
      if (one.container != other.container || !one.properties.visible ||
          !other.properties.visible || one.kind == ControlKind::kPanel ||
          other.kind == ControlKind::kPanel) {
        continue;
      }
      const RECT first = Shown(f, one);
      const RECT second = Shown(f, other);
      RECT both{};
      // Rectangles that merely touch do not intersect: one ending at 10 and another starting at 10
      // pass.
      if (::IntersectRect(&both, &first, &second)) {
        overlaps.push_back(std::string(one.name) + "/" + std::string(other.name));
      }
    }
  }
  EXPECT_EQ(overlaps, std::vector<std::string>());
}

TEST(Win32WindowLayoutTest, TabClicksRaiseTheirPanelAndLeaveTheOthersShown) {
  // Tabs count from 1 and panels from 0, so tab 2 raises pctStuff(1). The rows with two clicks
  // show that a panel raised earlier gives way to the one clicked last.
  const struct {
    std::vector<int> tabs;
    std::string front;
  } rows[] = {
      {{2}, "pctStuff(1)"}, {{3}, "pctStuff(2)"}, {{2, 1}, "pctStuff(0)"}, {{2, 3}, "pctStuff(2)"}};
  for (const auto& row : rows) {
    Fixture f;
    f.Open();
    for (int tab : row.tabs) f.ClickTab(tab);
    EXPECT_EQ(f.FrontPanel(), row.front) << ::testing::PrintToString(row.tabs);
    for (const char* panel : {"pctStuff(0)", "pctStuff(1)", "pctStuff(2)"}) {
      // The panels behind are covered, not hidden or disabled. Standard dialog keyboard handling
      // passes over hidden and disabled windows, so hiding a panel would take its fields out of
      // the Tab order and away from their access keys.
      EXPECT_TRUE(::IsWindowVisible(f.Control(panel)));
      EXPECT_TRUE(::IsWindowEnabled(f.Control(panel)));
    }
  }
}

TEST(Win32WindowKeysTest, TabWalksTheChainAndComesBackAndShiftTabGoesBack) {
  // The tab strip stands at both ends to show the wrap: 20 entries, reached with 19 presses of
  // Tab.
  const std::vector<std::string> chain{
      "TabStrip1", "Drive2",     "dirURL",   "chkSubDir", "Drive1",  "dirHTML",  "txtHTML",
      "txtTitle",  "txtPicture", "txtColor", "txtLink",   "txtText", "txtVlink", "chkTarget",
      "chkName",   "chkTable",   "cmdGrab",  "cmdExit",   "chkSave", "TabStrip1"};
  Fixture f;
  f.Open();
  // The first entry is where the focus is on opening, before any key is pressed.
  std::vector<std::string> visited{f.FocusName()};
  for (std::size_t i = 1; i < chain.size(); ++i) {
    f.Key(VK_TAB);
    visited.push_back(f.FocusName());
  }
  EXPECT_EQ(visited, chain);
  // Going back from the first control wraps to the last one, chkSave.
  f.Key(VK_TAB, true);
  EXPECT_EQ(f.FocusName(), "chkSave");
  f.Key(VK_TAB, true);
  EXPECT_EQ(f.FocusName(), "cmdExit");
}

// The fields lie on covered panels: the keys reach them all the same.
TEST(Win32WindowKeysTest, AccessKeysReachTheirControls) {
  const struct {
    char key;
    const char* focus;
    const char* toggled;  // the check box the key toggles, if any
  } rows[] = {
      {'T', "txtTitle", nullptr},  {'P', "txtPicture", nullptr}, {'C', "txtColor", nullptr},
      {'N', "txtLink", nullptr},   {'E', "txtText", nullptr},    {'V', "txtVlink", nullptr},
      {'S', "chkSave", "chkSave"}, {'B', "chkName", "chkName"},  {'U', "chkTable", "chkTable"}};
  for (const auto& row : rows) {
    Fixture f;
    FrmUrlWin32& window = f.Open();
    // The starting value is read rather than assumed, and a toggle is then expected as 1 minus it.
    const int save_before = window.fields().chkSave.Value();
    f.AltKey(row.key);
    EXPECT_EQ(f.FocusName(), row.focus) << row.key;
    // A null pointer must not reach the std::string constructor, so rows that toggle nothing get
    // an empty name, which matches none of the check boxes below.
    const std::string toggled = row.toggled ? row.toggled : "";
    EXPECT_EQ(window.fields().chkSave.Value(), toggled == "chkSave" ? 1 - save_before : save_before)
        << row.key;
    // Both boxes start at 0, so a 1 can only come from the key.
    EXPECT_EQ(window.fields().chkName.Value(), toggled == "chkName" ? 1 : 0) << row.key;
    EXPECT_EQ(window.fields().chkTable.Value(), toggled == "chkTable" ? 1 : 0) << row.key;
  }
}

// "I" marks both "Include subdirectories" and "Insert target": the key goes
// from one to the other, toggling neither.
TEST(Win32WindowKeysTest, AKeyTwoCheckBoxesShareOnlyMovesBetweenThem) {
  // The third press shows that the move wraps from the second box back to the first.
  Fixture f;
  FrmUrlWin32& window = f.Open();
  const int subdir = window.fields().chkSubDir.Value();
  f.AltKey('I');
  EXPECT_EQ(f.FocusName(), "chkSubDir");
  f.AltKey('I');
  EXPECT_EQ(f.FocusName(), "chkTarget");
  f.AltKey('I');
  EXPECT_EQ(f.FocusName(), "chkSubDir");
  EXPECT_EQ(window.fields().chkSubDir.Value(), subdir);
  EXPECT_EQ(window.fields().chkTarget.Value(), 0);
}

// OK keeps the default button's look wherever the focus goes, except while
// Exit has the focus, which takes Enter itself.
TEST(Win32WindowKeysTest, OkStaysTheDefaultButtonAsTheFocusMoves) {
  Fixture f;
  f.Open();
  // The low four bits of a button's style hold its type; the rest are other flags and have to be
  // masked off before comparing.
  const auto is_default = [&](const char* name) {
    return (::GetWindowLongPtrW(f.Control(name), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
  };
  ::SetFocus(f.Control("chkTable"));
  // The focus starts on chkTable, the control just before cmdGrab in the Tab order, so the first
  // Tab of the steps lands on OK.
  f.Pump();
  const struct {
    bool shift;
    const char* focus;
    bool ok_default;
  } steps[] = {{false, "cmdGrab", true},
               {false, "cmdExit", false},
               {false, "chkSave", true},
               {true, "cmdExit", false},
               {true, "cmdGrab", true}};
  for (const auto& step : steps) {
    f.Key(VK_TAB, step.shift);
    EXPECT_EQ(f.FocusName(), step.focus);
    EXPECT_EQ(is_default("cmdGrab"), step.ok_default) << step.focus;
    // Exactly one of the two buttons has the default look at each step.
    EXPECT_EQ(is_default("cmdExit"), !step.ok_default) << step.focus;
  }
}

// Focus selects 50 characters from the caret; a click the first 50, or the
// whole of a shorter text.
TEST(Win32WindowFieldsTest, TextFieldsSelectFiftyCharacters) {
  // Sixty characters are more than the fifty selected, so the limit shows; the nine of "short.gif"
  // show the other case.
  const std::string sixty(60, 'x');
  Fixture f;
  FrmUrlWin32& window = f.Open([&](Fields& fields) {
    fields.txtTitle.SetText(sixty);
    fields.txtPicture.SetText("short.gif");
  });
  TextBox& title = window.fields().txtTitle;
  f.AltKey('T');
  EXPECT_EQ(title.SelStart(), 0u);
  EXPECT_EQ(title.SelLength(), 50u);
  // End drops the selection and puts the caret at 60. The click therefore has to set both start
  // and length anew, and cannot pass on what the access key left behind.
  f.Key(VK_END);
  f.Click(f.Control("txtTitle"));
  EXPECT_EQ(title.SelStart(), 0u);
  EXPECT_EQ(title.SelLength(), 50u);
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageW(f.Control("txtTitle"), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  // The edit control is asked as well, since the field object and the control on screen could
  // disagree.
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 50u);
  f.Click(f.Control("txtPicture"));
  EXPECT_EQ(window.fields().txtPicture.SelLength(), 9u);
}

// The field keeps its caret and selection while the focus is away, and
// shows them again when the focus is back: Tab, unlike a click, does not
// move the caret first.
TEST(Win32WindowFieldsTest, AFieldKeepsItsSelectionWhileTheFocusIsAway) {
  // Sixty characters, so fifty from position 3 still fit.
  const std::string sixty = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
  Fixture f;
  FrmUrlWin32& window = f.Open([&](Fields& fields) { fields.txtHTML.SetText(sixty); });
  TextBox& name = window.fields().txtHTML;
  // The caret is set while the field is without the focus, and must still be there when Tab brings
  // the focus in.
  name.SetSelStart(3);
  ::SetFocus(f.Control("dirHTML"));
  // dirHTML comes just before txtHTML in the Tab order, so a single Tab enters the field.
  f.Pump();
  f.Key(VK_TAB);
  EXPECT_EQ(f.FocusName(), "txtHTML");
  EXPECT_EQ(name.SelStart(), 3u);
  EXPECT_EQ(name.SelLength(), 50u);
  f.Key(VK_TAB);
  EXPECT_EQ(f.FocusName(), "txtTitle");
  EXPECT_EQ(name.SelStart(), 3u);
  EXPECT_EQ(name.SelLength(), 50u);
  f.Key(VK_TAB, true);
  EXPECT_EQ(f.FocusName(), "txtHTML");
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageW(f.Control("txtHTML"), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 3u);
  // The control reports the end position, not the length: 3 + 50 = 53.
  EXPECT_EQ(end, 53u);
}

// Typing stops at six characters; a longer stored colour shows whole and
// may be shortened, but not lengthened.
TEST(Win32WindowFieldsTest, ColourFieldsTakeSixTypedCharacters) {
  for (const char* name : {"txtColor", "txtText", "txtLink", "txtVlink"}) {
    Fixture f;
    FrmUrlWin32& window = f.Open([](Fields& fields) {
      // Eight characters, two over the typing limit, are set by program, which the limit does not
      // cut.
      for (TextBox* box : {&fields.txtColor, &fields.txtText, &fields.txtLink, &fields.txtVlink}) {
        box->SetText("ABCDEFGH");
      }
    });
    HWND edit = f.Control(name);
    EXPECT_EQ(TextOf(edit), "ABCDEFGH") << name;
    ::SetFocus(edit);
    // With the caret at the end and nothing selected, a typed character could only lengthen the
    // text, so it is refused.
    f.Key(VK_END);
    f.Type(L"X");
    EXPECT_EQ(TextOf(edit), "ABCDEFGH") << name;
    // The backspace character takes 8 down to 7, which is still over the limit but allowed because
    // the text gets shorter.
    f.Type(L"\b");
    EXPECT_EQ(TextOf(edit), "ABCDEFG") << name;
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    // The whole text is selected, so the first digit replaces it and the next five fill it to six;
    // the seventh is refused.
    f.Type(L"1234567");
    EXPECT_EQ(TextOf(edit), "123456") << name;
    // The field behind the control has to follow the typing, as it is what the rest of the program
    // reads.
    const std::optional<FieldRef> field = FieldNamed(window.fields(), name);
    EXPECT_EQ(MainValue(*field), "123456") << name;
  }
}

TEST(Win32WindowFieldsTest, StoredTwoShowsGreyedAndClicksGiveOnlyZeroOrOne) {
  Fixture f;
  FrmUrlWin32& window = f.Open([](Fields& fields) { (void)fields.chkTarget.SetValue(2); });
  HWND box = f.Control("chkTarget");
  // BST_INDETERMINATE is 2, the stored value itself.
  EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  f.ClickTab(2);
  // The first click leaves the greyed state for 1, and later clicks switch between 0 and 1 without
  // coming back to 2. The checked and unchecked states have the same numbers, so one value serves
  // both comparisons.
  for (int expected : {1, 0, 1}) {
    f.Click(box, POINT{6, 6});
    EXPECT_EQ(window.fields().chkTarget.Value(), expected);
    EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), expected);
  }
}

// The list shows the folders from the drive's root down to the folder
// shown, then its subfolders; a double-click or Enter opens an entry.
TEST(Win32WindowFieldsTest, FolderListShowsThePathAndOpensEntries) {
  Fixture f;
  const std::string cafe = "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";  // beyond ASCII
  // The folder is made before the window opens, so it is there when the list is first filled.
  testing::MakeFolder(f.favorites + "\\" + cafe);
  FrmUrlWin32& window = f.Open();
  std::vector<std::string> down_to_favorites;
  for (const std::string& folder : FoldersDownTo(f.favorites)) {
    // A path of three characters is a drive's root, such as C:\, and is shown whole; deeper
    // folders show their last part only. C:\T\Favorites gives the entries C:\, T and Favorites.
    down_to_favorites.push_back(folder.size() == 3 ? folder : std::string(LastComponent(folder)));
  }
  std::vector<std::string> expected = down_to_favorites;
  expected.insert(expected.end(), {cafe, "News", "software"});
  EXPECT_EQ(f.Entries("dirURL"), expected);
  HWND list = f.Control("dirURL");
  // The folder shown is selected: the last entry of the path, just above its subfolders.
  EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0),
            static_cast<LRESULT>(down_to_favorites.size() - 1));

  // The subfolders start at index down_to_favorites.size(), where the accented name stands, so
  // News is one further.
  RECT news{};
  ::SendMessageW(list, LB_GETITEMRECT, down_to_favorites.size() + 1,
                 reinterpret_cast<LPARAM>(&news));
  const POINT at{(news.left + news.right) / 2, (news.top + news.bottom) / 2};
  // Windows delivers a double-click as press, release, double-click message, release. The click is
  // the first pair and the two posted messages are the second.
  f.Click(list, at);
  f.Post(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  f.Post(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(window.fields().dirURL.Path(), f.favorites + "\\News");
  // News has no subfolders, so the list ends with it, and its former siblings are gone.
  expected = down_to_favorites;
  expected.push_back("News");
  EXPECT_EQ(f.Entries("dirURL"), expected);

  ::SetFocus(list);
  // Opening News left it selected, so one step up is its parent.
  f.Key(VK_UP);  // from News to Favorites
  f.Key(VK_RETURN);
  EXPECT_EQ(window.fields().dirURL.Path(), f.favorites);
  EXPECT_EQ(window.fields().dirHTML.Path(), f.favorites);  // the other list stays
}

// Choosing a drive moves its own folder list to that drive's current
// folder, and only that one.
TEST(Win32WindowFieldsTest, ADriveChangeMovesOnlyItsFolderList) {
  for (const char* list : {"Drive1", "Drive2"}) {
    Fixture f;
    FrmUrlWin32& window = f.Open();
    const std::vector<std::string>& drives = f.drives.drives();
    // The tree's own drive is left out, since choosing the drive already shown would prove no
    // move.
    const std::string here = f.drives.DriveOf(f.favorites);
    const auto other = std::find_if(drives.begin(), drives.end(),
                                    [&](const std::string& drive) { return drive != here; });
    if (other == drives.end()) GTEST_SKIP() << "this system has one drive";
    // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE a
    // user's choice would cause is sent by hand. The index into the drive table is also the index
    // in the list, as both have the same order.
    HWND combo = f.Control(list);
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(other - drives.begin()), 0);
    ::SendMessageW(::GetParent(combo), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(combo), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
    f.Pump();
    // Drive1 goes with the output folder list dirHTML, Drive2 with the scanned one, dirURL.
    const bool output = std::string(list) == "Drive1";
    const FolderList& moved = output ? window.fields().dirHTML : window.fields().dirURL;
    const FolderList& kept = output ? window.fields().dirURL : window.fields().dirHTML;
    EXPECT_EQ(moved.Path(), f.drives.CurrentFolder(*other)) << list;
    EXPECT_EQ(kept.Path(), f.favorites) << list;
  }
}

// The settings load sets the output folder, then the output drive: a drive
// other than the one shown moves the folder list to that drive.
TEST(Win32WindowFieldsTest, AStoredOutputDriveMovesTheOutputFolderOnlyWhenItDiffers) {
  for (const bool other_drive : {true, false}) {
    Fixture f;
    const std::vector<std::string>& drives = f.drives.drives();
    const std::string here = f.drives.DriveOf(f.favorites);
    const auto other = std::find_if(drives.begin(), drives.end(),
                                    [&](const std::string& drive) { return drive != here; });
    if (other == drives.end()) GTEST_SKIP() << "this system has one drive";
    const std::string out = f.root / "out";
    testing::MakeFolder(out);
    // The order matters: the drive comes second, so a different drive takes the folder list away
    // from the folder just set, while the same drive leaves it there.
    FrmUrlWin32& window = f.Open([&](Fields& fields) {
      EXPECT_TRUE(fields.dirHTML.SetPath(out).ok());
      EXPECT_TRUE(fields.Drive1.SetDrive(other_drive ? *other : here).ok());
    });
    const std::string shown = other_drive ? f.drives.CurrentFolder(*other) : out;
    EXPECT_EQ(window.fields().dirHTML.Path(), shown) << other_drive;
    const std::vector<std::string> entries = f.Entries("dirHTML");
    const LRESULT selected = ::SendMessageW(f.Control("dirHTML"), LB_GETCURSEL, 0, 0);
    // No selection is reported as -1, which would become a huge index in the cast below, so the
    // test has to stop here.
    ASSERT_GE(selected, 0);
    const std::string_view last = LastComponent(shown);
    // A drive's root has no last part to show and stands whole in the list, as in the folder list
    // test above.
    EXPECT_EQ(entries[static_cast<std::size_t>(selected)],
              last.empty() || shown.size() == 3 ? shown : std::string(last));
    EXPECT_EQ(TextOf(f.Control("Drive1")), other_drive ? *other : here);
    EXPECT_EQ(window.fields().dirURL.Path(), f.favorites);
  }
}

TEST(Win32WindowFieldsTest, TheAboutIconAnswersAClick) {
  Fixture f;
  f.Open();
  // The third tab brings the panel pctStuff(2) to the front before the click.
  f.ClickTab(3);
  f.Click(f.Control("Image1"));
  // The scripted boxes record the message instead of showing it; without exactly one record, the
  // index below would not hold.
  ASSERT_EQ(f.boxes.shown.size(), 1u);
  EXPECT_EQ(f.boxes.shown[0].text, "Go Eagles! Dallas Sucks!");
  EXPECT_EQ(f.boxes.shown[0].code, MessageCode::kWarning);
  EXPECT_EQ(f.boxes.shown[0].caption, "Marbeck's NFL Analysis");
}

}  // namespace
}  // namespace linkloom
