#pragma once

// The usage texts that --help prints, written out by hand.

#include <string_view>

namespace linkloom {

// generate's exit statuses, printed after its usage.
extern const std::string_view kGenerateExitUsage;
// `linkloom --help`, and `linkloom` given nothing to do.
extern const std::string_view kProgramUsage;
// `linkloom generate --help`: kGenerateUsage, kPageOptionsUsage,
// kGenerateNotesUsage, then kGenerateExitUsage.
extern const std::string_view kGenerateUsage;
// The options of the page, which generate and watch share: all but FOLDER
// and -o, which each describes itself.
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
