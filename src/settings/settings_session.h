#pragma once

// The settings store as the program uses it: opened at its usual place,
// loaded into the field model at start, saved on request.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fields.h"
#include "platform/registry_store.h"
#include "settings/registry_access.h"

namespace linkloom {

class SettingsSession {
 public:
  // Opens the store at DefaultRegistryPath(), or at `path` when given. When
  // no store can be opened there, works on a fresh one in a temporary folder
  // that is removed at the end, so that the defaults still apply.
  explicit SettingsSession(Fields& fields, const std::string& path = std::string());
  SettingsSession(const SettingsSession&) = delete;
  SettingsSession& operator=(const SettingsSession&) = delete;
  ~SettingsSession();

  // What went wrong opening the store, as a sentence for the user; empty
  // when nothing did. A damaged store set aside is reported here.
  const std::vector<std::string>& notices() const { return notices_; }

  // Loads the settings into the fields, writing the defaults at a first start.
  void Load();
  // Stores the fields as they now stand.
  void Save();

  // Every setting's name and stored text, in table order; nothing for a
  // setting that cannot be read.
  std::vector<std::pair<std::string, std::optional<std::string>>> ReadAll();

 private:
  Fields& fields_;
  std::unique_ptr<RegistryStore> store_;
  std::unique_ptr<RegistryAccess> registry_;
  std::vector<std::string> notices_;
  std::string scratch_folder_;  // holds the stand-in store, if one was needed
};

}  // namespace linkloom
