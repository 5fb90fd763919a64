// The settings store on the Windows registry: the root the settings are
// kept under, HKEY_LOCAL_MACHINE, is served by a key under HKEY_CURRENT_USER (by
// default HKEY_CURRENT_USER itself), since these settings are one person's
// choices and a standard user may not write HKEY_LOCAL_MACHINE. Names and
// string values are UTF-8 in the program and UTF-16 at every call; the
// store's handles are its own numbers for the registry's HKEYs.

#include "platform/registry_store_win32.h"

#include <unordered_map>

#include "platform/ascii.h"
#include "platform/registry_store_rules.h"

namespace linkloom {
namespace win32_store {
namespace {

using registry_rules::CopyOut;
using registry_rules::HasNul;
using registry_rules::kWritingRights;
using registry_rules::SplitKeyPath;
using KeyPath = std::vector<std::string_view>;

// The key the settings layer keeps its values in, below the root.
constexpr char kSettingsKey[] = "Software\\Orrisdale\\Linkloom\\Data";
constexpr wchar_t kSettingsKeyWide[] = L"Software\\Orrisdale\\Linkloom\\Data";
// The rights the store knows; the registry gives other bits other meanings.
constexpr REGSAM kKnownRights = kKeyAllAccess;

// UTF-8 as UTF-16 into *wide; false when it is not UTF-8.
bool ToWide(std::string_view utf8, std::wstring* wide) {
  wide->clear();
  if (utf8.empty()) return true;
  const int size = static_cast<int>(utf8.size());
  const int length =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length == 0) return false;
  wide->resize(static_cast<std::size_t>(length));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide->data(),
                               length) == length;
}

// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

bool IsStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// A string value's UTF-16 bytes as the program's UTF-8 text. The store
// ends every string it writes with one NUL more than the program gave, as
// the registry expects (Wine adds one where it is missing), and takes one
// away here, so that the program gets back exactly its bytes, a NUL of its
// own included, and another program's NUL-ended string reads without it.
std::string StringFromRegistry(std::string_view bytes) {
  std::wstring_view text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  if (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
  return ToUtf8(text);
}

// `names` joined by backslashes, as UTF-16; false when a name is not UTF-8.
bool JoinedWide(const KeyPath& names, std::wstring* wide) {
  std::string joined;
  for (const std::string_view name : names) {
    if (!joined.empty()) joined += '\\';
    joined += name;
  }
  return ToWide(joined, wide);
}

// The whole value `name` of `key` as the registry holds it.
LONG ReadRawValue(HKEY key, const wchar_t* name, DWORD* type, std::string* bytes) {
  DWORD size = 0;
  LONG error = ::RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
  while (error == ERROR_SUCCESS) {
    bytes->assign(size, '\0');
    const DWORD room = size;
    error =
        ::RegQueryValueExW(key, name, nullptr, type, reinterpret_cast<BYTE*>(bytes->data()), &size);
    if (error == ERROR_MORE_DATA) {
      error = ERROR_SUCCESS;  // it grew meanwhile: read again
    } else if (error == ERROR_SUCCESS && size <= room) {
      bytes->resize(size);
      break;
    }
  }
  return error;
}

// Copies every value of `from` into `to` with its type and bytes.
LONG CopyValues(HKEY from, HKEY to) {
  std::wstring name(256, L'\0');
  std::string bytes;
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    LONG error =
        ::RegEnumValueW(from, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (error == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (error == ERROR_MORE_DATA) {
      name.resize(name.size() * 2);
      --index;
      continue;
    }
    const std::wstring value_name(name.data(), length);
    DWORD type = 0;
    if (error == ERROR_SUCCESS) error = ReadRawValue(from, value_name.c_str(), &type, &bytes);
    if (error == ERROR_SUCCESS) {
      error = ::RegSetValueExW(to, value_name.c_str(), 0, type,
                               reinterpret_cast<const BYTE*>(bytes.data()),
                               static_cast<DWORD>(bytes.size()));
    }
    if (error != ERROR_SUCCESS) return error;
  }
}

// The first of `earlier` that exists, opened for reading; null when none.
HKEY OpenEarlierKey(const std::vector<EarlierKey>& earlier) {
  for (const EarlierKey& place : earlier) {
    std::wstring path;
    HKEY key = nullptr;
    if (ToWide(place.path, &path) &&
        ::RegOpenKeyExW(place.base, path.c_str(), 0, KEY_READ | place.view, &key) == 0) {
      return key;
    }
  }
  return nullptr;
}

bool KeyExists(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

// The system's words for a Windows error number.
std::string ErrorText(LONG error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string words = length == 0 ? "error " + std::to_string(error) : ToUtf8({text, length});
  ::LocalFree(text);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) {
    words.pop_back();
  }
  return words;
}

class Win32RegistryStore : public RegistryStore {
 public:
  // Owns `root`; `earlier`, when not null, is read through where the root
  // holds no settings key.
  Win32RegistryStore(HKEY root, bool read_only, HKEY earlier)
      : root_{root, {}}, read_only_(read_only), earlier_(earlier) {}
  ~Win32RegistryStore() override;

  std::int32_t CreateKey(RegistryKey root, std::string_view sub_key, std::uint32_t access,
                         RegistryKey* key, std::uint32_t* disposition) override;
  std::int32_t OpenKey(RegistryKey root, std::string_view sub_key, std::uint32_t access,
                       RegistryKey* key) override;
  std::int32_t QueryValue(RegistryKey key, std::string_view name, std::uint32_t* type,
                          unsigned char* data, std::uint32_t* size) override;
  std::int32_t SetValue(RegistryKey key, std::string_view name, std::uint32_t type,
                        const unsigned char* data, std::uint32_t size) override;
  std::int32_t CloseKey(RegistryKey key) override;

 private:
  struct Handle {
    HKEY key;
    std::vector<std::string> path;  // from the root, names lowered
  };

  const Handle* Find(RegistryKey key) const;
  RegistryKey Issue(Handle handle);
  std::int32_t Open(RegistryKey root, std::string_view sub_key, std::uint32_t access, bool create,
                    RegistryKey* key, std::uint32_t* disposition);
  LONG OpenThroughEarlier(const std::vector<std::string>& path, REGSAM access, HKEY* key) const;

  Handle root_;
  bool read_only_;
  HKEY earlier_;
  std::unordered_map<RegistryKey, Handle> handles_;
  RegistryKey next_handle_ = 1;
};

Win32RegistryStore::~Win32RegistryStore() {
  for (const auto& [number, handle] : handles_) ::RegCloseKey(handle.key);
  ::RegCloseKey(root_.key);
  if (earlier_ != nullptr) ::RegCloseKey(earlier_);
}

const Win32RegistryStore::Handle* Win32RegistryStore::Find(RegistryKey key) const {
  if (key == kHkeyLocalMachine) return &root_;
  const auto it = handles_.find(key);
  return it == handles_.end() ? nullptr : &it->second;
}

RegistryKey Win32RegistryStore::Issue(Handle handle) {
  while (next_handle_ == 0 || next_handle_ == kHkeyLocalMachine || handles_.count(next_handle_)) {
    ++next_handle_;
  }
  handles_.emplace(next_handle_, std::move(handle));
  return next_handle_++;
}

// A read-only store with no settings key of its own opens the earlier
// installation's key, and the keys below it, in its place.
LONG Win32RegistryStore::OpenThroughEarlier(const std::vector<std::string>& path, REGSAM access,
                                            HKEY* key) const {
  KeyPath settings;
  (void)SplitKeyPath(kSettingsKey, &settings);
  if (earlier_ == nullptr || path.size() < settings.size()) return ERROR_FILE_NOT_FOUND;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (path[i] != AsciiLowered(settings[i])) return ERROR_FILE_NOT_FOUND;
  }
  if (KeyExists(root_.key, kSettingsKeyWide)) return ERROR_FILE_NOT_FOUND;
  const KeyPath below(path.begin() + static_cast<std::ptrdiff_t>(settings.size()), path.end());
  std::wstring wide;
  if (!JoinedWide(below, &wide)) return ERROR_INVALID_PARAMETER;
  return ::RegOpenKeyExW(earlier_, wide.c_str(), 0, access, key);
}

// CreateKey (`create`) and OpenKey. A read-only store makes nothing: it
// opens where CreateKey would create, and refuses (5) where that fails.
std::int32_t Win32RegistryStore::Open(RegistryKey root, std::string_view sub_key,
                                      std::uint32_t access, bool create, RegistryKey* key,
                                      std::uint32_t* disposition) {
  if (key == nullptr) return kErrorInvalidParameter;
  *key = 0;
  const Handle* parent = Find(root);
  if (parent == nullptr) return kErrorInvalidHandle;
  KeyPath names;
  std::wstring wide;
  if (!SplitKeyPath(sub_key, &names) || !JoinedWide(names, &wide)) return kErrorInvalidParameter;
  if ((access & kWritingRights) != 0 && read_only_) return kErrorAccessDenied;
  const REGSAM rights = access & kKnownRights;
  Handle opened{nullptr, parent->path};
  for (const std::string_view name : names) opened.path.push_back(AsciiLowered(name));
  DWORD outcome = REG_OPENED_EXISTING_KEY;
  LONG error = ERROR_SUCCESS;
  if (create && !read_only_ && !names.empty()) {
    error = ::RegCreateKeyExW(parent->key, wide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              rights, nullptr, &opened.key, &outcome);
  } else {
    error = ::RegOpenKeyExW(parent->key, wide.c_str(), 0, rights, &opened.key);
    if (error == ERROR_FILE_NOT_FOUND) error = OpenThroughEarlier(opened.path, rights, &opened.key);
    if (error == ERROR_FILE_NOT_FOUND && create) error = ERROR_ACCESS_DENIED;
  }
  if (error != ERROR_SUCCESS) return error;
  *key = Issue(std::move(opened));
  if (disposition != nullptr) {
    *disposition = outcome == REG_CREATED_NEW_KEY ? kCreatedNewKey : kOpenedExistingKey;
  }
  return kErrorSuccess;
}

std::int32_t Win32RegistryStore::CreateKey(RegistryKey root, std::string_view sub_key,
                                           std::uint32_t access, RegistryKey* key,
                                           std::uint32_t* disposition) {
  return Open(root, sub_key, access, true, key, disposition);
}

std::int32_t Win32RegistryStore::OpenKey(RegistryKey root, std::string_view sub_key,
                                         std::uint32_t access, RegistryKey* key) {
  return Open(root, sub_key, access, false, key, nullptr);
}

std::int32_t Win32RegistryStore::QueryValue(RegistryKey key, std::string_view name,
                                            std::uint32_t* type, unsigned char* data,
                                            std::uint32_t* size) {
  const Handle* handle = Find(key);
  if (handle == nullptr) return kErrorInvalidHandle;
  std::wstring wide_name;
  if (HasNul(name) || !ToWide(name, &wide_name) || (data != nullptr && size == nullptr)) {
    return kErrorInvalidParameter;
  }
  DWORD stored_type = 0;
  std::string bytes;
  const LONG error = ReadRawValue(handle->key, wide_name.c_str(), &stored_type, &bytes);
  if (error != ERROR_SUCCESS) return error;
  if (IsStringType(stored_type)) bytes = StringFromRegistry(bytes);
  if (type != nullptr) *type = stored_type;
  return CopyOut(bytes, data, size);
}

std::int32_t Win32RegistryStore::SetValue(RegistryKey key, std::string_view name,
                                          std::uint32_t type, const unsigned char* data,
                                          std::uint32_t size) {
  const Handle* handle = Find(key);
  if (handle == nullptr) return kErrorInvalidHandle;
  if (read_only_) return kErrorAccessDenied;
  std::wstring wide_name;
  if (HasNul(name) || !ToWide(name, &wide_name) || (data == nullptr && size > 0)) {
    return kErrorInvalidParameter;
  }
  const BYTE* bytes = data;
  std::wstring text;
  if (IsStringType(type)) {
    if (!ToWide({reinterpret_cast<const char*>(data), size}, &text)) return kErrorInvalidParameter;
    text.push_back(L'\0');  // see StringFromRegistry
    bytes = reinterpret_cast<const BYTE*>(text.data());
    size = static_cast<std::uint32_t>(text.size() * sizeof(wchar_t));
  }
  return ::RegSetValueExW(handle->key, wide_name.c_str(), 0, type, bytes, size);
}

std::int32_t Win32RegistryStore::CloseKey(RegistryKey key) {
  if (key == kHkeyLocalMachine) return kErrorSuccess;
  const auto it = handles_.find(key);
  if (it == handles_.end()) return kErrorInvalidHandle;
  ::RegCloseKey(it->second.key);
  handles_.erase(it);
  return kErrorSuccess;
}

// Opens (in kReadWrite mode makes) the key under HKEY_CURRENT_USER that
// serves as the root; "" is HKEY_CURRENT_USER itself.
LONG OpenRoot(const std::string& path, bool read_only, HKEY* root) {
  KeyPath names;
  std::wstring wide;
  if (!SplitKeyPath(path, &names) || !JoinedWide(names, &wide)) return ERROR_INVALID_PARAMETER;
  if (read_only || wide.empty()) {
    return ::RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0,
                           read_only ? KEY_READ : KEY_ALL_ACCESS, root);
  }
  return ::RegCreateKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, root, nullptr);
}

// Processes take turns at a first start, so that none finds the settings
// key while another is still filling it.
class TakeOverTurn {
 public:
  TakeOverTurn() : mutex_(::CreateMutexW(nullptr, FALSE, L"Local\\LinkloomSettingsTakeOver")) {
    if (mutex_ != nullptr) ::WaitForSingleObject(mutex_, INFINITE);
  }
  TakeOverTurn(const TakeOverTurn&) = delete;
  TakeOverTurn& operator=(const TakeOverTurn&) = delete;
  ~TakeOverTurn() {
    if (mutex_ == nullptr) return;
    ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
  }

 private:
  HANDLE mutex_;
};

// Copies the earlier installation's values into the settings key, which
// must be missing; a copy that fails removes the key it made.
LONG TakeOver(HKEY root, HKEY earlier) {
  HKEY key = nullptr;
  LONG error = ::RegCreateKeyExW(root, kSettingsKeyWide, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (error == ERROR_SUCCESS) error = CopyValues(earlier, key);
  if (key != nullptr) ::RegCloseKey(key);
  if (key != nullptr && error != ERROR_SUCCESS) ::RegDeleteKeyW(root, kSettingsKeyWide);
  return error;
}

}  // namespace

std::vector<EarlierKey> EarlierInstallationKeys() {
  // A 32-bit program's HKEY_LOCAL_MACHINE\Software is WOW6432Node, also in
  // its VirtualStore copy.
  const std::string virtual_store = "Software\\Classes\\VirtualStore\\MACHINE\\Software\\";
  const std::string settings = kSettingsKey + std::string_view("Software\\").size();
  return {
      {HKEY_CURRENT_USER, virtual_store + "WOW6432Node\\" + settings, 0},
      {HKEY_CURRENT_USER, virtual_store + settings, 0},
      {HKEY_LOCAL_MACHINE, kSettingsKey, KEY_WOW64_32KEY},
      {HKEY_LOCAL_MACHINE, kSettingsKey, KEY_WOW64_64KEY},
  };
}

Status OpenStore(const std::string& path, RegistryOpenMode mode,
                 const std::vector<EarlierKey>& earlier, std::unique_ptr<RegistryStore>* store,
                 std::string* notice) {
  store->reset();
  notice->clear();
  const bool read_only = mode == RegistryOpenMode::kReadOnly;
  HKEY root = nullptr;
  const LONG opened = OpenRoot(path, read_only, &root);
  if (opened != ERROR_SUCCESS) return Status::StoreError(opened, ErrorText(opened));
  HKEY earlier_key = nullptr;
  const TakeOverTurn turn;
  if (!KeyExists(root, kSettingsKeyWide)) {
    earlier_key = OpenEarlierKey(earlier);
  }
  if (earlier_key != nullptr && !read_only) {
    const LONG error = TakeOver(root, earlier_key);
    if (error != ERROR_SUCCESS) {
      *notice =
          "The settings of an earlier installation could not be taken over: " + ErrorText(error) +
          ".";
    }
    ::RegCloseKey(earlier_key);
    earlier_key = nullptr;
  }
  *store = std::make_unique<Win32RegistryStore>(root, read_only, earlier_key);
  return Status();
}

}  // namespace win32_store

std::string DefaultRegistryPath() { return std::string(); }

Status OpenRegistryStore(const std::string& path, RegistryOpenMode mode,
                         std::unique_ptr<RegistryStore>* store, std::string* notice) {
  return win32_store::OpenStore(path, mode, win32_store::EarlierInstallationKeys(), store, notice);
}

}  // namespace linkloom
