#pragma once

// The settings store as the program uses it: opened at its usual place, its
// values read and written as one value (StoredSettings) by the command line,
// or loaded into the window's fields and saved from them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form/fields.h"
#include "platform/registry_store.h"
#include "settings/registry_access.h"
#include "settings/settings.h"

namespace linkloom {

enum class SettingsUse {
  kLoadAndSave,  // a first start stores the defaults; Save stores the fields
  kReadOnly,     // the store is only read: nothing is made, written or set aside
};

class SettingsSession {
 public:
  // Opens the store at DefaultRegistryPath(), or at `path` when given. When
  // no store can be opened there, works on a fresh one held in memory, so
  // that the defaults still apply. With
  // kReadOnly, a missing store gives the defaults without a notice, and
  // Save always fails.
  explicit SettingsSession(const std::string& path = std::string(),
                           SettingsUse use = SettingsUse::kLoadAndSave);
  SettingsSession(const SettingsSession&) = delete;
  SettingsSession& operator=(const SettingsSession&) = delete;
  ~SettingsSession();

  // What went wrong opening the store, one sentence each for the user; empty
  // when nothing did. A damaged store set aside, a store that could not be
  // opened, and one that may be read but not written are reported here.
  const std::vector<std::string>& notices() const { return notices_; }

  // Reads every stored value, writing the defaults first at a first start
  // where the store may be written (see LoadStoredSettings).
  StoredSettings Load();

  // Stores the sixteen settings `settings` holds, except those named in
  // `unchanged`. Fails, saying why, when the store may not be written or is
  // only a stand-in for one that could not be opened.
  Status Save(const StoredSettings& settings, const std::vector<std::string_view>& unchanged = {});

  // The window's: loads the settings into `fields` (see LoadSettings), or
  // stores the fields as they now stand.
  SettingTexts LoadInto(Fields& fields);
  Status SaveFrom(Fields& fields);

  // Every value as it is stored now, no default put in: the sixteen in table
  // order (nothing for one that cannot be read), then those of
  // kOwnValueNames that are stored.
  StoredSettings ReadAll();

  // Reads the stored Kinds text (see kKindsName) into *text. Fails with
  // code 2 when none is stored or no store could be opened, and with the
  // store's status when it cannot be read; *text is then empty.
  Status ReadKinds(std::string* text);

  // Stores `text` as the Kinds value. Fails, saying why, as Save does.
  Status SaveKinds(const std::string& text);

  // The same pair for the stored Style text (see kStyleName).
  Status ReadStyle(std::string* text);
  Status SaveStyle(const std::string& text);

  // The same pair for any of kOwnValueNames, by its name.
  Status ReadValue(std::string_view name, std::string* text);
  Status SaveValue(std::string_view name, const std::string& text);

 private:
  void OpenToSave();
  void OpenToRead();
  // Works on a fresh store held in memory.
  void UseScratchStore();

  FolderDefaults Defaults() const;
  // Stores through `save`, as Save does.
  Status SaveWith(const std::function<Status(RegistryAccess&)>& save);

  std::string path_;
  // The store as messages name it: its file, or on Windows, where the store
  // is the registry and has no path, "in HKEY_CURRENT_USER".
  std::string name_;
  std::unique_ptr<RegistryStore> store_;
  std::unique_ptr<RegistryAccess> registry_;
  std::vector<std::string> notices_;
  Status unsaved_;  // why nothing can be saved, if so
};

}  // namespace linkloom
