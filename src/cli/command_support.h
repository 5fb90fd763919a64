#pragma once

// What the commands that scan a shortcut folder share: choosing the
// shortcut folder from the command line or the settings, and passing on
// what the settings store had to say. Their exit statuses are in
// cli/exit_status.h.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/exit_status.h"
#include "form/fields.h"
#include "platform/file_system.h"
#include "settings/settings.h"
#include "settings/settings_session.h"

namespace linkloom {

// `path` made absolute against the working folder, and normal.
std::string Absolute(const std::string& path);

// An output file given as `path` that names a folder: says "PATH is a
// folder; give a file name" on `err` and returns kExitUsage; otherwise 0.
int RefuseFolderAsFile(const std::string& path, std::ostream& err);

// Shows `folder` in a folder list, selecting its drive first (which moves
// the list to that drive's current folder).
Status ShowFolder(DriveList& drive, FolderList& list, const std::string& folder);

// Shows the shortcut folder given on the command line in dirURL. Returns 0,
// or kExitUsage after saying on `err` why it cannot be used.
int UseGivenShortcutFolder(const std::string& folder, Fields& fields, std::ostream& err);

// Shows the stored folder of `setting` in `list` the way a folder given on
// the command line is shown. Scanning or writing elsewhere would surprise
// the user, so a stored folder that is gone, or none stored, stops the run:
// returns kExitUsage after saying so and how to `choose` another, or 0.
int UseStoredFolder(const SettingTexts& loaded, std::string_view setting, std::string_view what,
                    std::string_view choose, DriveList& drive, FolderList& list, std::ostream& err);

// Each notice of the settings store, a line on `err`.
void PrintNotices(const SettingsSession& settings, std::ostream& err);

// Reads SOURCE_DATE_EPOCH into *fixed_seconds. Returns 0, or kExitUsage
// after saying on `err` that it is no time.
int ReadFixedTime(std::optional<std::int64_t>* fixed_seconds, std::ostream& err);

// The time an export is stamped with: `fixed_seconds` when set, else now.
FileTime ExportTime(const std::optional<std::int64_t>& fixed_seconds);

}  // namespace linkloom
