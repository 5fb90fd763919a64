#include "settings/settings.h"

#include <algorithm>

namespace linkloom {
namespace {

const std::string kProduct(kProductKey);
const std::string kSettings(kSettingsKey);

bool IsFolderOrDrive(const Setting& setting) {
  return std::holds_alternative<FolderList*>(setting.field) ||
         std::holds_alternative<DriveList*>(setting.field);
}

// Each write is a step of its own: one that fails is skipped, and shows
// when the value is read back.
void WriteDefaults(RegistryAccess& registry, const std::vector<Setting>& table) {
  (void)registry.CreateNewKey(kProduct, kHkeyLocalMachine);
  (void)registry.SetKeyValue(kProduct, "Install", std::string("Eagles"), kRegString);
  (void)registry.CreateNewKey(kSettings, kHkeyLocalMachine);
  // Plain values first, then the two folders and the two drives.
  for (const bool folder_or_drive : {false, true}) {
    for (const Setting& setting : table) {
      if (IsFolderOrDrive(setting) != folder_or_drive) continue;
      (void)registry.SetKeyValue(kSettings, std::string(setting.name), setting.default_value,
                                 kRegString);
    }
  }
}

}  // namespace

std::vector<Setting> SettingsTable(Fields& f, const FolderDefaults& defaults) {
  return {
      {"Background Color", &f.txtColor, Routing::kField, ""},
      {"Background Graphic", &f.txtPicture, Routing::kField, ""},
      {"Text Color", &f.txtText, Routing::kField, ""},
      {"Title", &f.txtTitle, Routing::kField, ""},
      {"Link Color", &f.txtLink, Routing::kField, ""},
      {"Visited Link Color", &f.txtVlink, Routing::kField, ""},
      {"URL Directory", &f.dirURL, Routing::kShortcutFolder, defaults.folder},
      {"HTML Directory", &f.dirHTML, Routing::kOutputFolder, defaults.folder},
      {"DriveH", &f.Drive1, Routing::kOutputDrive, defaults.drive},
      {"DriveU", &f.Drive2, Routing::kShortcutDrive, defaults.drive},
      {"Filename", &f.txtHTML, Routing::kField, "links.htm"},
      {"Target", &f.chkTarget, Routing::kField, "0"},
      {"Name List", &f.chkName, Routing::kField, "0"},
      {"Build Table", &f.chkTable, Routing::kField, "0"},
      {"SubDir", &f.chkSubDir, Routing::kField, "1"},
      {"Save", &f.chkSave, Routing::kField, "1"},
  };
}

SettingTexts LoadSettings(RegistryAccess& registry, Fields& fields,
                          const FolderDefaults& defaults) {
  const std::vector<Setting> table = SettingsTable(fields, defaults);
  const QueryOutcome install =
      registry.QueryValue(kProduct, "Install", Routing::kNowhere, &fields.txtDummy);
  const bool first_start = !install.read.ok();
  if (first_start) WriteDefaults(registry, table);
  SettingTexts loaded;
  for (const Setting& setting : table) {
    // A value its field refuses (outcome.handed_on) is skipped; the next one
    // is loaded.
    QueryOutcome outcome =
        registry.QueryValue(kSettings, std::string(setting.name), setting.routing, setting.field);
    if (outcome.read.ok()) {
      loaded.emplace_back(setting.name, std::move(outcome.text));
    } else if (first_start) {
      (void)SetMainValue(setting.field, setting.default_value);
      loaded.emplace_back(setting.name, setting.default_value);
    } else {
      loaded.emplace_back(setting.name, std::nullopt);
    }
  }
  return loaded;
}

Status UpdateRegistry(RegistryAccess& registry, Fields& fields,
                      const std::vector<std::string_view>& unchanged) {
  Status outcome;
  for (const Setting& setting : SettingsTable(fields, FolderDefaults{})) {
    if (std::find(unchanged.begin(), unchanged.end(), setting.name) != unchanged.end()) continue;
    const Status saved =
        registry.SetKeyValue(kSettings, std::string(setting.name), setting.field, kRegString);
    if (!saved.ok() && outcome.ok()) {
      outcome = Status::StoreError(saved.code(), std::string(setting.name) + ": " + saved.reason());
    }
  }
  return outcome;
}

namespace {

// Reads one of the values kept beside the settings into *text; empty when
// it cannot be read.
Status ReadOwnValue(RegistryAccess& registry, Fields& fields, std::string_view name,
                    std::string* text) {
  QueryOutcome outcome =
      registry.QueryValue(kSettings, std::string(name), Routing::kNowhere, &fields.txtDummy);
  *text = outcome.read.ok() ? std::move(outcome.text) : std::string();
  return outcome.read;
}

}  // namespace

Status ReadKinds(RegistryAccess& registry, Fields& fields, std::string* text) {
  return ReadOwnValue(registry, fields, kKindsName, text);
}

Status SaveKinds(RegistryAccess& registry, const std::string& text) {
  return registry.SetKeyValue(kSettings, std::string(kKindsName), text, kRegString);
}

Status ReadStyle(RegistryAccess& registry, Fields& fields, std::string* text) {
  return ReadOwnValue(registry, fields, kStyleName, text);
}

Status SaveStyle(RegistryAccess& registry, const std::string& text) {
  return registry.SetKeyValue(kSettings, std::string(kStyleName), text, kRegString);
}

}  // namespace linkloom
