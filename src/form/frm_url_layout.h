#pragma once

// The layout of frmURL as a table of plain rows, which every window of the
// program reads to build itself: the Qt window today, a Win32 window next.
// Places and sizes are in twips, each relative to the control's container;
// what a toolkit needs beyond the table (its widget classes, its metrics) is
// that toolkit's own.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace linkloom {

enum class ControlKind : std::uint8_t {
  kTabStrip,
  kPanel,  // a picture box without a border, used to hold a tab's controls
  kCommandButton,
  kCheckBox,
  kTextBox,
  kFrame,
  kDriveList,
  kFolderList,
  kLabel,
  kImage,
};

// A rectangle in twips: left and top within the container, width, height.
struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

enum class Alignment : std::uint8_t { kLeft, kRight };

// A control's colour: left unset, the system's text colour, or a fixed one.
struct Colour {
  enum class Kind : std::uint8_t { kUnset, kSystemText, kRgb };

  Kind kind = Kind::kUnset;
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  static constexpr Colour SystemText() { return {Kind::kSystemText}; }
  static constexpr Colour Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {Kind::kRgb, r, g, b};
  }
};

// A font of a control's own; a face left empty means the window's font.
struct FontSpec {
  std::string_view face;
  double points = 0;
  bool bold = false;
};

inline constexpr int kNoTabIndex = -1;

// The few properties a control may have beyond its place and caption.
struct ControlProperties {
  std::size_t max_length = 0;  // most characters the user may type; 0 for no limit
  Alignment alignment = Alignment::kLeft;
  bool auto_size = false;  // the control takes its caption's size
  Colour fore_colour;
  Colour back_colour;
  bool transparent = false;  // paints no background of its own
  FontSpec font;
  bool visible = true;
  bool default_button = false;  // Enter presses it
  bool program_icon = false;    // shows the program's icon
  bool clickable = false;       // reports clicks
};

// One control of the window.
struct ControlRow {
  std::string_view name;  // as the program's code knows it: "Label1(8)"
  ControlKind kind = ControlKind::kLabel;
  std::string_view container;  // a control's name, or the window's
  TwipsRect box;
  std::string_view caption;  // a text box's first text; "&" marks the access key
  int tab_index = kNoTabIndex;
  char access_key = 0;  // the letter after "&" in the caption, upper case; 0 for none
  ControlProperties properties;
};

enum class WindowBorder : std::uint8_t { kFixedSingle, kSizable };

// The window itself.
struct WindowRow {
  std::string_view name;
  std::string_view caption;
  int client_width = 0;  // twips
  int client_height = 0;
  WindowBorder border = WindowBorder::kFixedSingle;
  bool control_box = true;  // the system menu with Close
  bool min_button = true;
  bool max_button = false;
  bool program_icon = true;
};

const WindowRow& FrmUrlWindow();

// Every control, each after its container, in the order they are made.
std::span<const ControlRow> FrmUrlControls();

// The captions of TabStrip1's tabs, from the first.
std::span<const std::string_view> TabStrip1Captions();

// The control named `name`; null when there is none.
const ControlRow* FindControl(std::string_view name);

// The controls that have a tab index, by tab index.
std::vector<const ControlRow*> InTabOrder();

}  // namespace linkloom
