#pragma once

// The usage texts that --help prints, written out by hand.

#include <string_view>

namespace linkloom {

// The exit statuses, printed after the program's and generate's usage.
extern const std::string_view kExitStatusUsage;
// `linkloom --help`, and `linkloom` given nothing to do.
extern const std::string_view kProgramUsage;
// `linkloom generate --help`: kGenerateUsage, kPageOptionsUsage, then
// kGenerateNotesUsage.
extern const std::string_view kGenerateUsage;
// The options of the page, which generate and watch share.
extern const std::string_view kPageOptionsUsage;
extern const std::string_view kGenerateNotesUsage;
// `linkloom export --help`, its exit statuses included.
extern const std::string_view kExportUsage;
// `linkloom check --help`, its exit statuses included.
extern const std::string_view kCheckUsage;
// `linkloom watch --help`: kWatchUsage, kPageOptionsUsage, then
// kWatchOptionsUsage, its exit statuses included.
extern const std::string_view kWatchUsage;
extern const std::string_view kWatchOptionsUsage;
// `linkloom settings --help`.
extern const std::string_view kSettingsUsage;

}  // namespace linkloom
