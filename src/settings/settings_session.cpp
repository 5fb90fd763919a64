/*
 * Opens the settings store once, in the constructor, and serves every later read and save from it.
 * Both ways of opening settle the same state: the store in use, the notices for the user and
 * unsaved_, the reason saving is barred. Loads go ahead whatever unsaved_ says, while saves check
 * it first, so a session on a scratch or unwritable store still yields settings but never reports
 * them as saved. Window loads use a RegistryAccess of their own; the other reads and saves share
 * registry_.
 */
#include "settings/settings_session.h"

#include <filesystem>

#include "platform/default_folder.h"
#include "platform/paths.h"
#include "platform/registry_store_memory.h"

namespace linkloom {
namespace {

// Why the store file at `path` may not be written, as the system says it.
std::string WhyNotWritable(const std::string& path) {
  // The file is asked first, then its folder, since a writable file can sit in a folder that
  // refuses writing. When neither gives a reason, the store's own access-denied text is used.
  if (const Status file = CheckWritable(path); !file.ok()) return file.reason();
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (const Status held = CheckWritable(folder); !held.ok()) {
    return "its folder " + folder + ": " + held.reason();
  }
  return StoreStatus(kErrorAccessDenied).reason();
}

// Whether the store refuses the access the program writes with.
bool RefusesWrites(RegistryStore& store) {
  RegistryKey key = 0;
  // Only access denied counts as a refusal; any other failure to open the root key is not reported
  // as one here.
  const bool refused = store.OpenKey(kHkeyLocalMachine, "", kKeyAccess, &key) == kErrorAccessDenied;
  store.CloseKey(key);
  return refused;
}

}  // namespace

// name_ is derived from path_, so path_ has to be declared before it in the class. With an empty
// path, messages read "the settings store in HKEY_CURRENT_USER ...".
SettingsSession::SettingsSession(const std::string& path, SettingsUse use)
    : path_(path.empty() ? DefaultRegistryPath() : path),
      name_(path_.empty() ? "in HKEY_CURRENT_USER" : path_) {
  if (use == SettingsUse::kReadOnly) {
    OpenToRead();
  } else {
    OpenToSave();
  }
  // Built last, because either way of opening may still replace store_ with a scratch store.
  if (store_) registry_ = std::make_unique<RegistryAccess>(*store_);
}

void SettingsSession::OpenToSave() {
  std::string notice;
  const Status status = OpenRegistryStore(path_, RegistryOpenMode::kReadWrite, &store_, &notice);
  // Passed on before the status is looked at, since an open that succeeds can also leave a notice.
  if (!notice.empty()) notices_.push_back(notice);
  if (!status.ok()) {
    notices_.push_back("cannot open the settings store " + name_ + ": " + status.reason() +
                       "; the settings will not be kept");
    // The scratch store would accept a save and lose it at exit, so saving is barred with this
    // reason.
    unsaved_ =
        Status::Error("the settings store " + name_ + " could not be opened: " + status.reason());
    UseScratchStore();
  } else if (RefusesWrites(*store_)) {
    // The opened store stays in use here, so its settings load; only saving is barred.
    const std::string reason = WhyNotWritable(path_);
    notices_.push_back("the settings store " + name_ + " cannot be written (" + reason +
                       "); the stored settings are used, but they cannot be saved");
    unsaved_ = Status::Error("the settings store " + name_ + " cannot be written: " + reason);
  }
}

// A missing store is a first start: the defaults come from a scratch store,
// quietly. A store that cannot be read is reported, and the defaults used.
// A first start on a store that can be read loads the defaults unwritten.
void SettingsSession::OpenToRead() {
  // Set before the open, so that each way out of this method leaves saving barred.
  unsaved_ = Status::Error("the settings store " + name_ + " was opened only to be read");
  std::string notice;
  const Status status = OpenRegistryStore(path_, RegistryOpenMode::kReadOnly, &store_, &notice);
  if (status.ok()) return;
  if (!PathIsMissing(path_)) {
    notices_.push_back("cannot read the settings store " + name_ + ": " + status.reason() +
                       "; the first-start settings are used");
  }
  UseScratchStore();
}

void SettingsSession::UseScratchStore() { store_ = MakeMemoryRegistryStore(); }

// Members go in reverse order of declaration, so registry_ is destroyed before the store it works
// on.
SettingsSession::~SettingsSession() = default;

FolderDefaults SettingsSession::Defaults() const {
  const std::string folder = DefaultFolder();
  return FolderDefaults{folder, DriveTable().DriveOf(folder)};
}

StoredSettings SettingsSession::Load() {
  if (!registry_) return StoredSettings();
  return LoadStoredSettings(*registry_, Defaults());
}

SettingTexts SettingsSession::LoadInto(Fields& fields) {
  if (!store_) return {};
  RegistryAccess registry(*store_, &fields);
  // The drive is looked up in the fields' own drive table, not in a new one as Defaults() does.
  const std::string folder = DefaultFolder();
  return LoadSettings(registry, fields,
                      FolderDefaults{folder, fields.Drive1.drives().DriveOf(folder)});
}

Status SettingsSession::Save(const StoredSettings& settings,
                             const std::vector<std::string_view>& unchanged) {
  return SaveWith(
      [&](RegistryAccess& registry) { return SaveSettings(registry, settings, unchanged); });
}

Status SettingsSession::SaveFrom(Fields& fields) {
  return SaveWith([&](RegistryAccess& registry) { return UpdateRegistry(registry, fields); });
}

Status SettingsSession::SaveWith(const std::function<Status(RegistryAccess&)>& save) {
  if (!unsaved_.ok()) return unsaved_;
  if (!registry_) return Status::Error("no settings store could be opened");
  const Status saved = save(*registry_);
  if (saved.ok()) return saved;
  // The store's code is kept for the caller and only the text is extended, as in "the settings
  // store X did not take Background Color: the store may not be written".
  return Status::StoreError(saved.code(),
                            "the settings store " + name_ + " did not take " + saved.reason());
}

Status SettingsSession::ReadKinds(std::string* text) { return ReadValue(kKindsName, text); }

Status SettingsSession::SaveKinds(const std::string& text) { return SaveValue(kKindsName, text); }

Status SettingsSession::ReadStyle(std::string* text) { return ReadValue(kStyleName, text); }

Status SettingsSession::SaveStyle(const std::string& text) { return SaveValue(kStyleName, text); }

Status SettingsSession::ReadValue(std::string_view name, std::string* text) {
  text->clear();
  // The same code as for a value never stored, so callers treat both cases alike.
  if (!registry_) return StoreStatus(kErrorFileNotFound);
  return ReadOwnValue(*registry_, name, text);
}

Status SettingsSession::SaveValue(std::string_view name, const std::string& text) {
  if (!unsaved_.ok()) return unsaved_;
  if (!registry_) return Status::Error("no settings store could be opened");
  const Status saved = SaveOwnValue(*registry_, name, text);
  if (saved.ok()) return saved;
  return Status::StoreError(saved.code(), "the settings store " + name_ + " did not take " +
                                              std::string(name) + ": " + saved.reason());
}

StoredSettings SettingsSession::ReadAll() {
  if (!registry_) return StoredSettings();
  RegistryKey key = 0;
  // A key that cannot be opened leaves every setting unread.
  const Status opened = registry_->OpenKeyToRead(std::string(kSettingsKey), &key);
  SettingTexts texts;
  for (const std::string_view name : kSettingNames) {
    RegValue value;
    // The check on opened comes first, so a key that failed to open is never queried.
    const bool read = opened.ok() && registry_->QueryValueEx(key, std::string(name), &value).ok();
    // An unreadable setting still gets its entry, without a value, which keeps the list complete
    // and in table order.
    texts.emplace_back(name, read ? std::optional(ValueAsText(value)) : std::nullopt);
  }
  store_->CloseKey(key);
  for (const std::string_view name : kOwnValueNames) {
    std::string text;
    // Unlike the settings above, a value that cannot be read is left out altogether.
    if (ReadValue(name, &text).ok()) texts.emplace_back(name, text);
  }
  return StoredSettings(std::move(texts));
}

}  // namespace linkloom
