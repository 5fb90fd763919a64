/*
 * Moves settings between the store's value texts and the window's fields, with StoredSettings as
 * the form in between. A load probes for the Install value, writes the defaults when that read
 * fails, then reads the settings and the extra values; the window's load goes on to hand the texts
 * to the fields. A save runs the other way, from the fields to a StoredSettings and on to the
 * store, where one failure does not stop the rest. The extra values are written singly, through
 * SaveOwnValue.
 */
#include "settings/settings.h"

#include <algorithm>

namespace linkloom {
namespace {

const std::string kProduct(kProductKey);
const std::string kSettings(kSettingsKey);

// The first-start default of the setting `name`.
std::string DefaultOf(std::string_view name, const FolderDefaults& defaults) {
  if (name == "URL Directory" || name == "HTML Directory") return defaults.folder;
  if (name == "DriveH" || name == "DriveU") return defaults.drive;
  if (name == "Filename") return "links.htm";
  if (name == "SubDir" || name == "Save") return "1";
  if (name == "Target" || name == "Name List" || name == "Build Table") return "0";
  // The three colors, the background color and graphic, and the title start out empty.
  return std::string();
}

bool IsFolderOrDrive(std::string_view name) {
  return name == "URL Directory" || name == "HTML Directory" || name == "DriveH" ||
         name == "DriveU";
}

// Each write is a step of its own: one that fails is skipped, and shows
// when the value is read back.
void WriteDefaults(RegistryAccess& registry, const FolderDefaults& defaults) {
  (void)registry.CreateNewKey(kProduct, kHkeyLocalMachine);
  (void)registry.SetKeyValue(kProduct, "Install", std::string("Eagles"), kRegString);
  (void)registry.CreateNewKey(kSettings, kHkeyLocalMachine);
  // Plain values first, then the two folders and the two drives.
  for (const bool folder_or_drive : {false, true}) {
    for (const std::string_view name : kSettingNames) {
      if (IsFolderOrDrive(name) != folder_or_drive) continue;
      (void)registry.SetKeyValue(kSettings, std::string(name), DefaultOf(name, defaults),
                                 kRegString);
    }
  }
}

}  // namespace

std::vector<Setting> SettingsTable(Fields& f, const FolderDefaults& defaults) {
  // Paired with kSettingNames by position alone, so a change to the order of one list needs the
  // same change in the other. Index 8, for example, joins "DriveH" to Drive1 and kOutputDrive. The
  // entries refer to members of `f`, so the table is of use only while `f` lives.
  const std::pair<FieldRef, Routing> fields[] = {
      {&f.txtColor, Routing::kField},        {&f.txtPicture, Routing::kField},
      {&f.txtText, Routing::kField},         {&f.txtTitle, Routing::kField},
      {&f.txtLink, Routing::kField},         {&f.txtVlink, Routing::kField},
      {&f.dirURL, Routing::kShortcutFolder}, {&f.dirHTML, Routing::kOutputFolder},
      {&f.Drive1, Routing::kOutputDrive},    {&f.Drive2, Routing::kShortcutDrive},
      {&f.txtHTML, Routing::kField},         {&f.chkTarget, Routing::kField},
      {&f.chkName, Routing::kField},         {&f.chkTable, Routing::kField},
      {&f.chkSubDir, Routing::kField},       {&f.chkSave, Routing::kField},
  };
  std::vector<Setting> table;
  for (std::size_t i = 0; i < kSettingNames.size(); ++i) {
    const std::string_view name = kSettingNames[i];
    table.push_back({name, fields[i].first, fields[i].second, DefaultOf(name, defaults)});
  }
  return table;
}

std::optional<std::string> StoredSettings::Get(std::string_view name) const {
  const auto found = std::find_if(values_.begin(), values_.end(),
                                  [&](const auto& value) { return value.first == name; });
  // Nothing comes back in two cases: the name is not held, or it is held without a text because
  // its read failed.
  return found == values_.end() ? std::nullopt : found->second;
}

void StoredSettings::Set(std::string_view name, std::string text) {
  const auto found = std::find_if(values_.begin(), values_.end(),
                                  [&](const auto& value) { return value.first == name; });
  if (found == values_.end()) {
    values_.emplace_back(std::string(name), std::move(text));
  } else {
    // A name already held keeps its place, so values() stays in table order.
    found->second = std::move(text);
  }
}

std::optional<std::string> StoredSettings::WhyUnreadable(std::string_view name) const {
  const auto found = std::find_if(unreadable_.begin(), unreadable_.end(),
                                  [&](const auto& value) { return value.first == name; });
  return found == unreadable_.end() ? std::nullopt : found->second;
}

void StoredSettings::SetUnreadable(std::string_view name, std::string reason) {
  // Appends without looking for an earlier reason, and WhyUnreadable finds the first one.
  // LoadStoredSettings calls this at most once for a name.
  unreadable_.emplace_back(std::string(name), std::move(reason));
}

StoredSettings LoadStoredSettings(RegistryAccess& registry, const FolderDefaults& defaults) {
  const QueryOutcome install = registry.QueryValue(kProduct, "Install", Routing::kNowhere, {});
  const bool first_start = !install.read.ok();
  if (first_start) WriteDefaults(registry, defaults);
  SettingTexts loaded;
  for (const std::string_view name : kSettingNames) {
    QueryOutcome outcome = registry.QueryValue(kSettings, std::string(name), Routing::kNowhere, {});
    if (outcome.read.ok()) {
      loaded.emplace_back(name, std::move(outcome.text));
    } else {
      // After a first start an unread setting stays without a text, which makes SaveSettings pass
      // over it instead of overwriting what the store holds.
      loaded.emplace_back(name,
                          first_start ? std::optional(DefaultOf(name, defaults)) : std::nullopt);
    }
  }
  StoredSettings settings(std::move(loaded));
  for (const std::string_view name : kOwnValueNames) {
    QueryOutcome outcome = registry.QueryValue(kSettings, std::string(name), Routing::kNowhere, {});
    if (outcome.read.ok()) {
      settings.Set(name, std::move(outcome.text));
    } else if (outcome.read.code() != kErrorFileNotFound) {
      settings.SetUnreadable(name, outcome.read.reason());
    }
  }
  return settings;
}

SettingTexts LoadSettings(RegistryAccess& registry, Fields& fields,
                          const FolderDefaults& defaults) {
  const StoredSettings stored = LoadStoredSettings(registry, defaults);
  SettingTexts loaded;
  for (const Setting& setting : SettingsTable(fields, defaults)) {
    const std::optional<std::string> text = stored.Get(setting.name);
    // A value its field refuses is skipped; the next one is loaded.
    (void)registry.HandOn(setting.routing, text.value_or(std::string()), setting.field);
    // Records the stored text, not what the field made of it. A failed read is thus still nothing
    // here, although its field was handed "".
    loaded.emplace_back(setting.name, text);
  }
  return loaded;
}

Status SaveSettings(RegistryAccess& registry, const StoredSettings& settings,
                    const std::vector<std::string_view>& unchanged) {
  Status outcome;
  // Walks the sixteen names, not settings.values(), so extra values held in `settings` are not
  // written here.
  for (const std::string_view name : kSettingNames) {
    const std::optional<std::string> text = settings.Get(name);
    if (!text || std::find(unchanged.begin(), unchanged.end(), name) != unchanged.end()) continue;
    const Status saved = registry.SetKeyValue(kSettings, std::string(name), *text, kRegString);
    // Only the first failure is kept. If "Title" and "Save" both fail, the result has the code for
    // "Title" and a reason starting "Title: ".
    if (!saved.ok() && outcome.ok()) {
      outcome = Status::StoreError(saved.code(), std::string(name) + ": " + saved.reason());
    }
  }
  return outcome;
}

StoredSettings SettingsOf(Fields& fields) {
  SettingTexts values;
  // Only the name and field of each entry are used, so empty defaults will do.
  for (const Setting& setting : SettingsTable(fields, FolderDefaults{})) {
    values.emplace_back(setting.name, MainValue(setting.field));
  }
  return StoredSettings(std::move(values));
}

Status UpdateRegistry(RegistryAccess& registry, Fields& fields,
                      const std::vector<std::string_view>& unchanged) {
  // A setting that could not be loaded reached its field as "", and naming it in `unchanged` keeps
  // that "" from replacing the stored value.
  return SaveSettings(registry, SettingsOf(fields), unchanged);
}

Status ReadOwnValue(RegistryAccess& registry, std::string_view name, std::string* text) {
  QueryOutcome outcome = registry.QueryValue(kSettings, std::string(name), Routing::kNowhere, {});
  *text = outcome.read.ok() ? std::move(outcome.text) : std::string();
  // Moving the text out leaves `read` intact, so the caller can still tell a value that is not
  // stored (code 2) from one stored as "".
  return outcome.read;
}

// SetKeyValue does not create the key, so this fails with code 2 until a first start has made it.
Status SaveOwnValue(RegistryAccess& registry, std::string_view name, const std::string& text) {
  return registry.SetKeyValue(kSettings, std::string(name), text, kRegString);
}

Status ReadKinds(RegistryAccess& registry, std::string* text) {
  return ReadOwnValue(registry, kKindsName, text);
}

Status SaveKinds(RegistryAccess& registry, const std::string& text) {
  return SaveOwnValue(registry, kKindsName, text);
}

Status ReadStyle(RegistryAccess& registry, std::string* text) {
  return ReadOwnValue(registry, kStyleName, text);
}

// Stores `text` as given, without checking that it names a style.
Status SaveStyle(RegistryAccess& registry, const std::string& text) {
  return SaveOwnValue(registry, kStyleName, text);
}

}  // namespace linkloom
