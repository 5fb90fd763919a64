#pragma once

#include <optional>
#include <string>

#include "cli/command_line.h"
#include "gen/modern_page.h"

namespace linkloom {

// The options of `linkloom generate`. An option that was not given is
// empty and leaves its field at the default.
struct GenerateOptions {
  std::optional<std::string> folder;
  std::optional<std::string> output;
  std::optional<bool> subdirs, target, index, table;
  std::optional<std::string> kinds;  // the --kinds list, checked by the parser
  std::optional<PageStyle> style;    // --style
  std::optional<std::string> title, picture;
  std::optional<std::string> background_color, text_color, link_color, visited_link_color;
  bool quiet = false;
  bool save = false;  // store the fields as they stand after the run
};

// Loads the settings into the field model, applies `options`, runs the
// generation command over the shortcut files of the kinds chosen (see
// ChooseKinds), writing the page in the style chosen (see ChooseStyle), and
// reports what happened; --save stores those kinds and that style too. A
// SOURCE_DATE_EPOCH that is no time, or a folder not given whose stored one
// cannot be used, stops the run before anything is written.
// Returns the exit status (see RunCommandLine).
int RunGenerate(const GenerateOptions& options, Terminal terminal);

// Loads the settings (so a first start stores the defaults where it may),
// then prints every stored setting as Name=value, in the order they are
// loaded, the value escaped; a missing one as "Name=" with a note on the
// error stream. Returns 0.
int RunSettings(Terminal terminal);

}  // namespace linkloom
