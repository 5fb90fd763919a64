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

void WriteDefaults(RegistryAccess& registry, const std::vector<Setting>& table) {
  registry.CreateNewKey(kProduct, kHkeyLocalMachine);
  registry.SetKeyValue(kProduct, "Install", std::string("Eagles"), kRegString);
  registry.CreateNewKey(kSettings, kHkeyLocalMachine);
  // Plain values first, then the two folders and the two drives.
  for (const Setting& setting : table) {
    if (IsFolderOrDrive(setting)) continue;
    registry.SetKeyValue(kSettings, std::string(setting.name), setting.default_value, kRegString);
  }
  for (const Setting& setting : table) {
    if (!IsFolderOrDrive(setting)) continue;
    registry.SetKeyValue(kSettings, std::string(setting.name), setting.default_value, kRegString);
  }
}

}  // namespace

std::vector<Setting> SettingsTable(Fields& f, const FolderDefaults& defaults) {
  return {
      {"Background Color", &f.txtColor, "data", ""},
      {"Background Graphic", &f.txtPicture, "data", ""},
      {"Text Color", &f.txtText, "data", ""},
      {"Title", &f.txtTitle, "data", ""},
      {"Link Color", &f.txtLink, "data", ""},
      {"Visited Link Color", &f.txtVlink, "data", ""},
      {"URL Directory", &f.dirURL, "URL", defaults.folder},
      {"HTML Directory", &f.dirHTML, "HTML", defaults.folder},
      {"DriveH", &f.Drive1, "DriveH", defaults.drive},
      {"DriveU", &f.Drive2, "DriveU", defaults.drive},
      {"Filename", &f.txtHTML, "data", "links.htm"},
      {"Target", &f.chkTarget, "data", "0"},
      {"Name List", &f.chkName, "data", "0"},
      {"Build Table", &f.chkTable, "data", "0"},
      {"SubDir", &f.chkSubDir, "data", "1"},
      {"Save", &f.chkSave, "data", "1"},
  };
}

SettingTexts LoadSettings(RegistryAccess& registry, Fields& fields,
                          const FolderDefaults& defaults) {
  const std::vector<Setting> table = SettingsTable(fields, defaults);
  (void)registry.QueryValue(kProduct, "Install", "dummy", &fields.txtDummy);
  const bool first_start = registry.vLastStatus() != kErrorSuccess;
  if (first_start) WriteDefaults(registry, table);
  SettingTexts loaded;
  for (const Setting& setting : table) {
    // A value its field refuses is skipped; the next one is loaded.
    std::string text;
    (void)registry.QueryValue(kSettings, std::string(setting.name), std::string(setting.routing),
                              setting.field, &text);
    if (registry.vLastStatus() == kErrorSuccess) {
      loaded.emplace_back(setting.name, std::move(text));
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
    const std::int32_t status =
        registry.SetKeyValue(kSettings, std::string(setting.name), setting.field, kRegString);
    if (status != kErrorSuccess && outcome.ok()) {
      outcome = Status::Error(std::string(setting.name) + ": " + StoreStatusText(status));
    }
  }
  return outcome;
}

std::string StoreStatusText(std::int32_t status) {
  switch (status) {
    case kErrorSuccess:
      return "done";
    case kErrorFileNotFound:
      return "the store holds no such key";
    case kErrorAccessDenied:
      return "the store may not be written";
    case kErrorRegistryCorrupt:
      return "the store file is damaged";
    case kErrorRegistryIoFailed:
      return "the store file could not be read or written";
    default:
      return "the store answered " + std::to_string(status);
  }
}

}  // namespace linkloom
