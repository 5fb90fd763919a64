#pragma once

// What the commands that scan a shortcut folder share: choosing the
// shortcut folder from the command line or the stored settings, and passing
// on what the settings store had to say. Their exit statuses are in
// cli/exit_status.h.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"
#include "platform/file_system.h"
#include "settings/settings.h"
#include "settings/settings_session.h"
#include "walk/scan.h"

namespace linkloom {

// `path` made absolute against the working folder, and normal.
std::string Absolute(const std::string& path);

// A folder's path as the program keeps it: absolute, normal, and without a
// separator at the end unless it is a root.
std::string FolderPath(const std::string& path);

// An output file given as `path` that names a folder: says "PATH is a
// folder; give a file name" on `err` and returns kExitUsage; otherwise 0.
int RefuseFolderAsFile(const std::string& path, std::ostream& err);

// Whether a run may use `folder` (absolute): a folder that may be entered
// and read. Fails with the system's reason, or "Not an absolute path".
Status UsableFolder(FileSystem& fs, const std::string& folder);

// The shortcut folder given on the command line, into *folder. Returns 0,
// or kExitUsage after saying on `err` why it cannot be used.
int UseGivenShortcutFolder(const std::string& given, FileSystem& fs, std::ostream& err,
                           std::string* folder);

// The stored folder of `setting` ("URL Directory", "HTML Directory"), into
// *folder, checked as a folder given on the command line is. Scanning or
// writing elsewhere would surprise the user, so a stored folder that is
// gone, or none stored, stops the run: returns kExitUsage after saying so
// on `err` and how to `choose` another, or 0.
int UseStoredFolder(const StoredSettings& stored, std::string_view setting, std::string_view what,
                    std::string_view choose, FileSystem& fs, std::ostream& err,
                    std::string* folder);

// What the command line gives the scan of a command that only reads the
// settings (export, check); what it does not give comes from them.
struct ScanGiven {
  std::optional<std::string> folder;
  std::optional<bool> subdirs;
  std::optional<std::string> kinds;
  std::optional<std::vector<std::string>> exclude;
  std::optional<std::size_t> max_depth;
  unsigned jobs = 0;
};

// The scan of a command that only reads the settings (export, check): the
// folder, subfolders, depth, kinds and exclude patterns given over the
// stored ones (notes on `err` for stored ones that cannot be used). Returns
// 0, or kExitUsage after saying on `err` why the folder cannot be used (and
// how to `choose` another for a stored one), or why the options given
// cannot go together.
int PlanScan(const ScanGiven& given, const StoredSettings& stored, std::string_view choose,
             FileSystem& fs, std::ostream& err, ScanRequest* scan);

// The stored settings of a command that only reads them (export, check):
// nothing is made, written or set aside; the store's notices go to `err`.
StoredSettings ReadStoredSettings(std::ostream& err);

// Each notice of the settings store, a line on `err`.
void PrintNotices(const SettingsSession& settings, std::ostream& err);

// Reads SOURCE_DATE_EPOCH into *fixed_seconds. Returns 0, or kExitUsage
// after saying on `err` that it is no time.
int ReadFixedTime(std::optional<std::int64_t>* fixed_seconds, std::ostream& err);

// The time an export is stamped with: `fixed_seconds` when set, else now.
FileTime ExportTime(const std::optional<std::int64_t>& fixed_seconds);

}  // namespace linkloom
