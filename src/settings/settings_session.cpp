#include "settings/settings_session.h"

#include <stdlib.h>

#include <filesystem>

#include "platform/default_folder.h"
#include "settings/settings.h"

namespace linkloom {

SettingsSession::SettingsSession(Fields& fields, const std::string& path) : fields_(fields) {
  const std::string where = path.empty() ? DefaultRegistryPath() : path;
  std::string notice;
  Status status;
  store_ = OpenRegistryStore(where, &notice, &status);
  if (!notice.empty()) notices_.push_back(notice);
  if (!store_) {
    notices_.push_back("cannot open the settings store " + where + ": " + status.reason() +
                       "; the settings will not be kept");
    std::string folder = (std::filesystem::temp_directory_path() / "linkloom-XXXXXX").string();
    if (::mkdtemp(folder.data()) != nullptr) {
      scratch_folder_ = folder;
      store_ = OpenRegistryStore(folder + "/registry.db", &notice, &status);
    }
  }
  if (store_) registry_ = std::make_unique<RegistryAccess>(*store_, fields_);
}

SettingsSession::~SettingsSession() {
  registry_.reset();
  store_.reset();
  std::error_code ignored;
  if (!scratch_folder_.empty()) std::filesystem::remove_all(scratch_folder_, ignored);
}

void SettingsSession::Load() {
  if (!registry_) return;
  const std::string folder = DefaultFolder();
  const std::string drive = fields_.Drive1.drives().DriveOf(folder);
  LoadSettings(*registry_, fields_, FolderDefaults{folder, drive});
}

void SettingsSession::Save() {
  if (registry_) UpdateRegistry(*registry_, fields_);
}

std::vector<std::pair<std::string, std::optional<std::string>>> SettingsSession::ReadAll() {
  std::vector<std::pair<std::string, std::optional<std::string>>> values;
  if (!registry_) return values;
  RegistryKey key = 0;
  store_->OpenKey(kHkeyLocalMachine, kSettingsKey, kKeyAccess, &key);
  for (const Setting& setting : SettingsTable(fields_, FolderDefaults{})) {
    RegValue value;
    const bool read = registry_->QueryValueEx(key, std::string(setting.name), value) == kErrorSuccess;
    values.emplace_back(setting.name, read ? std::optional(ValueAsText(value)) : std::nullopt);
  }
  store_->CloseKey(key);
  return values;
}

}  // namespace linkloom
