#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "cli/command_line.h"
#include "cli/headless.h"
#include "gen/generator.h"
#include "gen/modern_page.h"
#include "platform/clock.h"
#include "settings/settings_session.h"

namespace linkloom {

// The options of `linkloom generate`. An option that was not given is
// empty and leaves its field at the default.
struct GenerateOptions {
  std::optional<std::string> folder;
  std::optional<std::string> output;
  std::optional<bool> subdirs, target, index, table;
  std::optional<std::string> kinds;  // the --kinds list, checked by the parser
  std::optional<PageStyle> style;    // --style
  unsigned jobs = 0;                 // --jobs: the reader threads; 0, one per processor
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

// What a run reads and writes apart from the fields: chosen from the
// options, the stored settings and the environment.
struct GenerationChoices {
  ShortcutKinds kinds = kDefaultShortcutKinds;
  PageStyle style = PageStyle::kClassic;
  unsigned jobs = 0;  // how the shortcut files are read (see Scanner::set_jobs)
  // From SOURCE_DATE_EPOCH (see ReadFixedTime), read before the settings
  // are loaded, which may store the defaults: the page's time stamp.
  std::optional<std::int64_t> fixed_time;
};

// What RunGenerate does before it writes: passes on the store's notices,
// loads the settings into form.fields, applies `options` and chooses the
// kinds and the style. Returns 0, or the exit status after saying on `err`
// why a folder cannot be used.
int PrepareGeneration(const GenerateOptions& options, HeadlessForm& form, SettingsSession& settings,
                      GenerationChoices* choices, std::ostream& err);

// One run of the generation as `choices` say with the fields as they stand,
// the page going through `fs`, its time stamp from `clock` or, when null,
// the clock of `linkloom generate`.
RunReport RunGeneration(const GenerationChoices& choices, HeadlessForm& form, FileSystem& fs,
                        Clock* clock, std::function<void(std::size_t)> progress = {});

// Makes `generator` read the kinds, write the style and use the readers
// that `choices` name.
void ApplyChoices(const GenerationChoices& choices, Generator& generator);

// What --save stores after a run whose page went to a file: the fields as
// they stand, the kinds read and the style written. Returns the first
// failure; each part is stored all the same.
Status SaveGenerationSettings(SettingsSession& settings, const GenerationChoices& choices);

// Loads the settings (so a first start stores the defaults where it may),
// then prints every stored setting as Name=value, in the order they are
// loaded, the value escaped; a missing one as "Name=" with a note on the
// error stream. Returns 0.
int RunSettings(Terminal terminal);

}  // namespace linkloom
