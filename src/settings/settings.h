#pragma once

// The sixteen settings the program keeps between runs: where they live in
// the store, the field each belongs to, the first-start defaults; the value
// that holds them all as stored, which the command line reads and writes;
// and, for the window, their loading into and saving from the fields.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form/fields.h"
#include "settings/registry_access.h"

namespace linkloom {

inline constexpr std::string_view kProductKey = "Software\\Orrisdale\\Linkloom";
inline constexpr std::string_view kSettingsKey = "Software\\Orrisdale\\Linkloom\\Data";

// One more value under the settings key, apart from the sixteen settings and
// their fields: the kinds of shortcut file a run reads ("url,webloc"). The
// command line's --save alone writes it; loading and saving the settings
// leave it alone.
inline constexpr std::string_view kKindsName = "Kinds";
// One more such value: the style of the page ("classic" or "modern"). The
// command line's --save alone writes it; the window only reads it.
inline constexpr std::string_view kStyleName = "Style";
// More such values, each written by --save alone and only read by the
// window. Sort: the order of each folder's shortcuts on the modern page and
// in the exports ("name", "newest" or "oldest").
inline constexpr std::string_view kSortName = "Sort";
// Exclude: the shell patterns of what the walks leave out, one a line
// (LF between them; empty for none). A line break is the one separator no
// pattern needs: commas, semicolons and spaces may all stand in file
// names, and the command line refuses a pattern holding a line break.
inline constexpr std::string_view kExcludeName = "Exclude";
// MaxDepth: how many levels of subfolders the walks go down, with
// subfolders on, in decimal digits; empty for the whole tree.
inline constexpr std::string_view kMaxDepthName = "MaxDepth";
// Columns: the modern page's columns ("auto", "1", "2", "3" or "4").
inline constexpr std::string_view kColumnsName = "Columns";
// Css: the absolute path of the user's style sheet for the modern page,
// read at each run; empty for none.
inline constexpr std::string_view kCssName = "Css";
// Icons: where the icons of the modern page and the exports come from:
// "cache" (the shortcuts' own icon files and the icon cache) or "fetch"
// (those, after asking the sites for what the cache lacks or has kept too
// long).
inline constexpr std::string_view kIconsName = "Icons";

// Every value kept beside the sixteen settings, in the order they are read
// and listed.
inline constexpr std::array<std::string_view, 8> kOwnValueNames = {
    kKindsName,    kStyleName,   kSortName, kExcludeName,
    kMaxDepthName, kColumnsName, kCssName,  kIconsName};

// One setting: its value name, its field, the way a read value reaches the
// field, and its first-start default.
struct Setting {
  std::string_view name;
  FieldRef field;
  Routing routing;
  std::string default_value;
};

// Where the folder and drive settings start: the default folder and the
// drive that holds it.
struct FolderDefaults {
  std::string folder;
  std::string drive;
};

// Each setting's name and a text for it, in table order; nothing where
// there is no text.
using SettingTexts = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The value names of the sixteen settings, in the order they are loaded and
// saved.
inline constexpr std::array<std::string_view, 16> kSettingNames = {
    "Background Color", "Background Graphic",
    "Text Color",       "Title",
    "Link Color",       "Visited Link Color",
    "URL Directory",    "HTML Directory",
    "DriveH",           "DriveU",
    "Filename",         "Target",
    "Name List",        "Build Table",
    "SubDir",           "Save"};

// Every value the settings key holds, as its text: the sixteen settings in
// table order, then those of kOwnValueNames that are stored; nothing for a
// setting that could not be read.
class StoredSettings {
 public:
  StoredSettings() = default;
  explicit StoredSettings(SettingTexts values) : values_(std::move(values)) {}

  // The text of the value `name`, or nothing.
  std::optional<std::string> Get(std::string_view name) const;
  // Makes `text` the value `name`, adding it at the end when it is not held.
  void Set(std::string_view name, std::string text);
  const SettingTexts& values() const { return values_; }

  // Why one of kOwnValueNames is stored but could not be read; nothing
  // when it was read or is not stored.
  std::optional<std::string> WhyUnreadable(std::string_view name) const;
  void SetUnreadable(std::string_view name, std::string reason);

 private:
  SettingTexts values_;
  SettingTexts unreadable_;
};

// Reads every value of the settings key. At a first start (no readable
// "Install" value) the keys are created and the defaults written first; a
// default that cannot be written and read back (a store that may not be
// written) is held as it is.
StoredSettings LoadStoredSettings(RegistryAccess& registry, const FolderDefaults& defaults);

// Writes each of the sixteen settings `settings` holds into the existing
// settings key, except those named in `unchanged`. Returns why the first
// value that could not be written was not ("Title: ..."); the others are
// written all the same.
Status SaveSettings(RegistryAccess& registry, const StoredSettings& settings,
                    const std::vector<std::string_view>& unchanged = {});

// The main value of each of the sixteen settings' fields, as the window holds
// them now.
StoredSettings SettingsOf(Fields& fields);

// The settings in the order they are loaded and saved.
std::vector<Setting> SettingsTable(Fields& fields, const FolderDefaults& defaults);

// Loads the settings into the fields: LoadStoredSettings, then each of the
// sixteen handed to its field in table order as the store's routing word
// says (a value not read arrives as ""); values the fields refuse are
// skipped. Returns the text each setting was loaded from; nothing for a
// value that could not be read.
SettingTexts LoadSettings(RegistryAccess& registry, Fields& fields, const FolderDefaults& defaults);

// Saves every setting from its field into the existing settings key, except
// those named in `unchanged`. Returns why the first value that could not be
// saved was not ("Title: ..."); the others are saved all the same.
Status UpdateRegistry(RegistryAccess& registry, Fields& fields,
                      const std::vector<std::string_view>& unchanged = {});

// Reads the stored Kinds text into *text. Fails with code 2 when none is
// stored, and with the store's status when it cannot be read; *text is then
// empty.
Status ReadKinds(RegistryAccess& registry, std::string* text);

// Writes `text` as the Kinds value into the existing settings key.
Status SaveKinds(RegistryAccess& registry, const std::string& text);

// The same pair for the stored Style text.
Status ReadStyle(RegistryAccess& registry, std::string* text);
Status SaveStyle(RegistryAccess& registry, const std::string& text);

// The same pair for any of kOwnValueNames, by its name.
Status ReadOwnValue(RegistryAccess& registry, std::string_view name, std::string* text);
Status SaveOwnValue(RegistryAccess& registry, std::string_view name, const std::string& text);

}  // namespace linkloom
