#pragma once

// The options of the modern page beyond its style: --columns and --css,
// and their choice from the command line over the stored Columns and Css,
// into the extras the page is written with.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "render/modern_page.h"
#include "settings/settings.h"

namespace CLI {
class App;
}  // namespace CLI

namespace linkloom {

// Adds `--columns auto|1|2|3|4` to `command`; any other word is a usage
// error.
void AddColumnsOption(CLI::App& command, std::optional<PageColumns>& columns);

// Adds `--css FILE` to `command`; the path goes to `css` as given (empty:
// no style sheet).
void AddCssOption(CLI::App& command, std::optional<std::string>& css);

// The columns a run lays out: those `given`, else the stored Columns, else
// as many as fit (after a note for a stored value that cannot be used).
PageColumns ChooseColumns(const std::optional<PageColumns>& given, const StoredSettings& stored,
                          std::ostream& err);

// The style sheet a run uses, into *path (absolute; empty for none) and,
// when `read` is set, its text into *css. A file given is read and must be
// usable: otherwise says why on `err`, naming it, and returns kExitUsage.
// A stored one that cannot be used gets a note, and the page none. Returns
// 0 otherwise. With `read` unset (the classic page) the stored path is taken
// as it stands, unread and unchecked.
// Adds `--fetch-icons` and `--no-fetch-icons` to `command`; the last given wins.
void AddFetchIconsOption(CLI::App& command, std::optional<bool>& fetch);

// Whether a run asks the sites for their icons: as `given`, else as the
// stored Icons says ("fetch" or "cache"), else not (after a note for a
// stored value that cannot be used).
bool ChooseFetchIcons(const std::optional<bool>& given, const StoredSettings& stored,
                      std::ostream& err);

// The stored Icons text of `fetch`.
std::string_view IconsText(bool fetch);

// Adds `--health REPORT` to `command`: a report saved by
// `check --format json`, whose dead and moved links the modern page marks.
void AddHealthOption(CLI::App& command, std::optional<std::string>& report);

int ChooseStyleSheet(const std::optional<std::string>& given, const StoredSettings& stored,
                     bool read, FileSystem& fs, std::ostream& err, std::string* path,
                     std::string* css);

}  // namespace linkloom
