/*
 * Holds the window's layout as constant tables and answers lookups on them. A window builder walks
 * the control rows from first to last, and since a row follows its container, one pass can create
 * each control inside a parent that already exists. Rows take shared property sets where several
 * controls look alike. The lookups by name and by tab index return pointers into the same table,
 * so what they give stays valid for the whole run and must not be freed.
 */
#include "form/frm_url_layout.h"

#include <algorithm>
#include <array>

#include "version.h"

// Each row gives only what its control has: the members it leaves out keep
// their defaults, which is what the warning below would flag.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace linkloom {
namespace {

using enum ControlKind;

// A fixed black, unlike SystemText(), which leaves the colour to the system. Its kind is kRgb, so
// it also differs from an unset colour, whose three components are 0 as well.
constexpr Colour kBlack = Colour::Rgb(0, 0, 0);
constexpr Colour kPureRed = Colour::Rgb(255, 0, 0);
// Equal components give a neutral grey. The panels pair it with the system's text colour, so only
// their background is fixed.
constexpr Colour kLightGrey = Colour::Rgb(192, 192, 192);

// The properties several controls share.
constexpr ControlProperties kPanelColours{.fore_colour = Colour::SystemText(),
                                          .back_colour = kLightGrey};
// A field's caption, on its left, ending where the caption ends.
constexpr ControlProperties kBesideItsField{.alignment = Alignment::kRight, .auto_size = true};
// The colour fields.
constexpr ControlProperties kSixCharacters{.max_length = 6};
constexpr ControlProperties kBlackText{.fore_colour = kBlack};
// Designated initialisers must follow the order in which ControlProperties declares its members,
// so auto_size comes before fore_colour here; swapping them does not compile.
constexpr ControlProperties kBlackAutoSize{.auto_size = true, .fore_colour = kBlack};

// The About panel's version line: the program's version, as the page's
// credit gives it, then the month of its release.
constexpr auto kVersionLine = [] {
  // Nine characters, starting with the separator, so the version text needs no trailing space of
  // its own.
  constexpr std::string_view month = " / Oct 96";
  // Sized for the two texts exactly, with no terminating zero. The label's row therefore passes
  // both data() and size(); reading the array as a C string would run past its end.
  std::array<char, kVersionText.size() + month.size()> line{};
  std::copy(kVersionText.begin(), kVersionText.end(), line.begin());
  // Starts right behind the version: with a version of five characters, the month fills positions
  // 5 to 13 of a 14-character line.
  std::copy(month.begin(), month.end(), line.begin() + kVersionText.size());
  // The array is returned by value into a constant of static storage, so the caption that views it
  // from the table never dangles. A string built at run time could not be used in a constexpr row.
  return line;
}();

// The client area must hold the outermost controls: the tab strip ends at 120 + 5895 = 6015 of
// 6105 twips, and the buttons at 4080 + 375 = 4455 of 4530. At 96 dots per inch, where a pixel is
// 15 twips, the area is 407 by 302 pixels.
constexpr WindowRow kWindow{.name = "frmURL",
                            .caption = "Linkloom",
                            .client_width = 6105,
                            .client_height = 4530,
                            .border = WindowBorder::kFixedSingle,
                            .control_box = true,
                            .min_button = true,
                            .max_button = false,
                            .program_icon = true};

// The shorter captions are padded with spaces to the 16 characters of the first. The spaces are
// part of the text, so trimming them changes what a tab shows. The order matters too: caption k
// belongs to the panel pctStuff(k).
constexpr std::array<std::string_view, 3> kTabCaptions{"File information", "HTML Options    ",
                                                       "About ...       "};

// The three panels lie over the tab strip's client area, one for each tab.
// Tab indexes count from 0; Image1 has none. The About panel's paragraph,
// the remark on the author's team and the author's addresses are the
// program's own texts, which each window supplies.
constexpr ControlRow kControls[] = {
    {"TabStrip1", kTabStrip, "frmURL", {120, 120, 5895, 3855}, "", 0},
    {"pctStuff(0)", kPanel, "frmURL", {240, 480, 5655, 3375}, "", 26, 0, kPanelColours},
    {"pctStuff(1)", kPanel, "frmURL", {240, 480, 5655, 3375}, "", 30, 0, kPanelColours},
    {"pctStuff(2)", kPanel, "frmURL", {240, 480, 5655, 3375}, "", 32, 0, kPanelColours},
    {"cmdGrab",
     kCommandButton,
     "frmURL",
     {120, 4080, 975, 375},
     "&OK",
     22,
     'O',
     {.default_button = true}},
    {"cmdExit", kCommandButton, "frmURL", {1200, 4080, 975, 375}, "E&xit", 23, 'X'},
    {"chkSave", kCheckBox, "frmURL", {4200, 4080, 1815, 255}, "&Save these settings.", 24, 'S'},
    {"txtDummy", kTextBox, "frmURL", {4920, 120, 855, 285}, "hidden!", 25, 0, {.visible = false}},
    {"Frame1(2)", kFrame, "pctStuff(0)", {120, 120, 2655, 3135}, "Location of shortcuts", 29},
    {"Drive2", kDriveList, "Frame1(2)", {120, 240, 2415, 315}, "", 1},
    {"dirURL", kFolderList, "Frame1(2)", {120, 600, 2415, 1830}, "", 2},
    {"chkSubDir",
     kCheckBox,
     "Frame1(2)",
     {120, 2760, 2415, 255},
     "&Include subdirectories",
     3,
     'I'},
    {"Frame1(0)", kFrame, "pctStuff(0)", {2880, 120, 2655, 3135}, "Target directory for HTML", 27},
    {"Drive1", kDriveList, "Frame1(0)", {120, 240, 2415, 315}, "", 4},
    {"dirHTML", kFolderList, "Frame1(0)", {120, 600, 2415, 1830}, "", 5},
    {"Label(5)", kLabel, "Frame1(0)", {120, 2520, 2175, 255}, "Filename:", 28},
    {"txtHTML", kTextBox, "Frame1(0)", {120, 2760, 2415, 285}, "", 6},
    {"Frame1(1)", kFrame, "pctStuff(1)", {120, 120, 5415, 3135}, "HTML Options", 31, 0, kBlackText},
    {"Label1(8)", kLabel, "Frame1(1)", {60, 360, 500, 195}, "&Title", 7, 'T', kBesideItsField},
    {"txtTitle", kTextBox, "Frame1(1)", {650, 360, 1575, 285}, "", 8},
    {"Label1(0)", kLabel, "Frame1(1)", {2160, 360, 870, 195}, "&Picture", 9, 'P', kBesideItsField},
    {"txtPicture", kTextBox, "Frame1(1)", {3150, 360, 2055, 285}, "", 10},
    {"Label1(1)", kLabel, "Frame1(1)", {60, 720, 500, 195}, "&Color", 11, 'C', kBesideItsField},
    {"txtColor", kTextBox, "Frame1(1)", {650, 720, 855, 285}, "", 12, 0, kSixCharacters},
    {"Label1(3)",
     kLabel,
     "Frame1(1)",
     {2340, 720, 690, 195},
     "&New links",
     13,
     'N',
     kBesideItsField},
    {"txtLink", kTextBox, "Frame1(1)", {3150, 720, 855, 285}, "", 14, 0, kSixCharacters},
    {"Label1(2)", kLabel, "Frame1(1)", {60, 1080, 500, 195}, "T&ext", 15, 'E', kBesideItsField},
    {"txtText", kTextBox, "Frame1(1)", {650, 1080, 855, 285}, "", 16, 0, kSixCharacters},
    {"Label1(4)",
     kLabel,
     "Frame1(1)",
     {2205, 1080, 825, 195},
     "&Visited links",
     17,
     'V',
     kBesideItsField},
    {"txtVlink", kTextBox, "Frame1(1)", {3150, 1080, 855, 285}, "", 18, 0, kSixCharacters},
    {"chkTarget",
     kCheckBox,
     "Frame1(1)",
     {120, 1800, 4935, 195},
     "&Insert target=\"_top\" tag into pages (use this if you have frames).",
     19,
     'I'},
    {"chkName",
     kCheckBox,
     "Frame1(1)",
     {120, 2160, 5055, 195},
     "&Build a list of directory names at top of page.",
     20,
     'B'},
    {"chkTable",
     kCheckBox,
     "Frame1(1)",
     {120, 2520, 5055, 195},
     "B&uild a 2-column table with links.",
     21,
     'U'},
    {"Frame1(3)", kFrame, "pctStuff(2)", {120, 120, 5415, 3135}, "About...", 33, 0, kBlackText},
    {"Image1",
     kImage,
     "Frame1(3)",
     {240, 360, 480, 480},
     "",
     kNoTabIndex,
     0,
     {.program_icon = true, .clickable = true}},
    {"Label1(5)",
     kLabel,
     "Frame1(3)",
     {840, 360, 1860, 240},
     "Linkloom",
     37,
     0,
     {.auto_size = true, .fore_colour = kPureRed, .font = {"MS Sans Serif", 9.75, true}}},
    {"Label1(7)",
     kLabel,
     "Frame1(3)",
     {840, 600, 1200, 195},
     {kVersionLine.data(), kVersionLine.size()},
     38,
     0,
     {.auto_size = true, .fore_colour = Colour::SystemText(), .transparent = true}},
    {"Label1(6)", kLabel, "Frame1(3)", {360, 960, 4935, 615}, "", 39, 0, kBlackText},
    {"Label1(13)", kLabel, "Frame1(3)", {360, 1680, 4935, 495}, "", 40, 0, kBlackText},
    {"Label1(9)", kLabel, "Frame1(3)", {360, 2280, 1095, 195}, "Marbeck", 36, 0, kBlackAutoSize},
    {"Label1(10)", kLabel, "Frame1(3)", {360, 2520, 1575, 255}, "", 35, 0, kBlackText},
    {"Label1(11)", kLabel, "Frame1(3)", {360, 2760, 2160, 195}, "", 34, 0, kBlackAutoSize},
};

}  // namespace

const WindowRow& FrmUrlWindow() { return kWindow; }

// The span covers the table itself, so the address of a row seen through it equals the one
// FindControl returns for that name.
std::span<const ControlRow> FrmUrlControls() { return kControls; }

std::span<const std::string_view> TabStrip1Captions() { return kTabCaptions; }

// Compares the whole name, case included, so an element of a control array is found only with its
// index: "Label1(8)" matches, "Label1" does not.
const ControlRow* FindControl(std::string_view name) {
  // Scans from the front, so if two rows had one name the later could never be found; names must
  // stay unique. The table is short enough for a linear search.
  const auto* row = std::find_if(std::begin(kControls), std::end(kControls),
                                 [&](const ControlRow& control) { return control.name == name; });
  return row == std::end(kControls) ? nullptr : row;
}

std::vector<const ControlRow*> InTabOrder() {
  std::vector<const ControlRow*> order;
  for (const ControlRow& row : kControls) {
    // kNoTabIndex is -1 and would sort ahead of index 0, so such rows are dropped before sorting.
    if (row.tab_index != kNoTabIndex) order.push_back(&row);
  }
  // The table is in creation order, which differs from tab order: Drive2 is its tenth row but has
  // tab index 1, right after TabStrip1. std::sort does not keep equal elements in order, so the
  // result is only well defined while tab indexes are unique.
  std::sort(order.begin(), order.end(),
            [](const ControlRow* a, const ControlRow* b) { return a->tab_index < b->tab_index; });
  return order;
}

}  // namespace linkloom
