#pragma once

// The --kinds option of the commands that scan a shortcut folder, and the
// choice of the kinds of shortcut file a run reads.

#include <optional>
#include <ostream>
#include <string>

#include "read/shortcut_kinds.h"
#include "settings/settings.h"

namespace CLI {
class App;
}  // namespace CLI

namespace linkloom {

// Adds `--kinds LIST` to `command`; the list given goes to `kinds`. A list
// that does not parse is a usage error naming the word at fault.
void AddKindsOption(CLI::App& command, std::optional<std::string>& kinds);

// The kinds a run reads: those `given` with --kinds (already checked by
// the parser), else the stored Kinds value, else ".url" files alone. A
// stored value that cannot be read or used is named in a warning on `err`,
// and ".url" files alone are read.
ShortcutKinds ChooseKinds(const std::optional<std::string>& given, const StoredSettings& stored,
                          std::ostream& err);

}  // namespace linkloom
