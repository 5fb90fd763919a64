#pragma once

// The settings store: a tree of keys holding typed values that several
// processes may use at once without losing a write. It answers with the
// error numbers and handle rules of the Windows registry functions the
// settings code was written against. OpenRegistryStore gives the real one:
// on Linux one SQLite file (each write is one transaction; writers take
// turns and wait for theirs), on Windows the registry itself. A store held
// in memory (registry_store_memory.h) stands in where neither can be used,
// and tests may put their own RegistryStore in its place to inject failures.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace linkloom {

// Windows error numbers, as the store reports them.
inline constexpr std::int32_t kErrorSuccess = 0;
inline constexpr std::int32_t kErrorFileNotFound = 2;
inline constexpr std::int32_t kErrorAccessDenied = 5;
inline constexpr std::int32_t kErrorInvalidHandle = 6;
inline constexpr std::int32_t kErrorInvalidParameter = 87;
inline constexpr std::int32_t kErrorMoreData = 234;
inline constexpr std::int32_t kErrorRegistryCorrupt = 1015;   // the file went bad while open
inline constexpr std::int32_t kErrorRegistryIoFailed = 1016;  // the file could not be used
inline constexpr std::int32_t kErrorKeyDeleted = 1018;        // the handle's key was deleted

// A handle to an open key. The root below is always open.
using RegistryKey = std::uint32_t;
inline constexpr RegistryKey kHkeyLocalMachine = 0x80000002;

// Value types. The store keeps any type number; these are the ones Linkloom uses.
inline constexpr std::uint32_t kRegString = 1;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

// Access rights a handle is opened with. Bits not named here are ignored.
inline constexpr std::uint32_t kKeyQueryValue = 0x1;
inline constexpr std::uint32_t kKeySetValue = 0x2;
inline constexpr std::uint32_t kKeyCreateSubKey = 0x4;
inline constexpr std::uint32_t kKeyEnumerateSubKeys = 0x8;
inline constexpr std::uint32_t kKeyNotify = 0x10;
inline constexpr std::uint32_t kKeyCreateLink = 0x20;
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;

// What CreateKey did.
inline constexpr std::uint32_t kCreatedNewKey = 1;
inline constexpr std::uint32_t kOpenedExistingKey = 2;

// Sub-key paths are relative to a handle's key, with components separated by
// "\"; an empty component, or a NUL in any name, is invalid (87), and so, on
// Windows, is a name or a string value (types 1, 2 and 7) that is not UTF-8.
// Key and value names compare without the case of ASCII letters and keep
// their first spelling; other letters are told apart by case in the SQLite
// and memory stores, while the Windows registry folds them by its own rules
// ("\xC3\x84" and "\xC3\xA4" name one key there). The registry holds names
// and string values as UTF-16; the store takes and gives them as UTF-8, and
// a string value's size counts its UTF-8 bytes. A handle is
// kHkeyLocalMachine or one returned by CreateKey or OpenKey and not yet
// closed; anything else gives 6. Once a handle's key has been deleted (by
// another process), every call through the handle but CloseKey gives 1018.
// One object serves one thread at a time.
class RegistryStore {
 public:
  virtual ~RegistryStore() = default;

  // Opens the key at `sub_key`, creating it and every missing key above it in
  // one step. *disposition (may be null) tells whether it was created. Needs a
  // writable store when asking for a writing right (set value, create
  // sub-key, create link) or when a key has to be made: 5 otherwise. On
  // failure *key is 0.
  virtual std::int32_t CreateKey(RegistryKey root, std::string_view sub_key, std::uint32_t access,
                                 RegistryKey* key, std::uint32_t* disposition) = 0;

  // Opens an existing key (2 when missing); an empty `sub_key` gives a new
  // handle to `root`'s key. Writing rights need a writable store (5). On
  // failure *key is 0.
  virtual std::int32_t OpenKey(RegistryKey root, std::string_view sub_key, std::uint32_t access,
                               RegistryKey* key) = 0;

  // Reads the value `name` ("" is the key's default value) from a handle with
  // query rights (5). `type` may be null. With `data` null, *size (if not
  // null) becomes the value's size; otherwise *size is the buffer's size and
  // becomes the number of bytes copied, or, with 234, the size needed.
  // A missing value or key gives 2.
  virtual std::int32_t QueryValue(RegistryKey key, std::string_view name, std::uint32_t* type,
                                  unsigned char* data, std::uint32_t* size) = 0;

  // Stores `size` bytes as the value `name` with the given type, replacing
  // any value of that name. Needs set-value rights and a writable store (5).
  virtual std::int32_t SetValue(RegistryKey key, std::string_view name, std::uint32_t type,
                                const unsigned char* data, std::uint32_t size) = 0;

  // Ends a handle. Closing kHkeyLocalMachine does nothing and succeeds.
  virtual std::int32_t CloseKey(RegistryKey key) = 0;
};

// The store's usual place. On Linux the file
// $XDG_CONFIG_HOME/linkloom/registry.db, or ~/.config/linkloom/registry.db
// when XDG_CONFIG_HOME is unset, empty or not an absolute path. On Windows
// "": HKEY_CURRENT_USER itself serves as the root.
std::string DefaultRegistryPath();

enum class RegistryOpenMode {
  kReadWrite,  // read-only after all when the file cannot be written
  kReadOnly,   // never changes, creates or moves anything
};

// Opens the store at `path` into *store.
//
// On Windows `path` names a key under HKEY_CURRENT_USER ("Software\Tests\A";
// "" for HKEY_CURRENT_USER itself) that serves as the root, kHkeyLocalMachine;
// kReadWrite makes it when missing, kReadOnly fails with 2 then. A first start
// takes over an earlier installation's settings: when the root holds no key
// Software\Orrisdale\Linkloom\Data, the values under that path in
// HKEY_LOCAL_MACHINE (its per-user VirtualStore copy first, the 32-bit view
// before the 64-bit one; the first key found gives them all) are copied there
// with their types in kReadWrite mode, and read through that key, unchanged,
// in kReadOnly mode. *notice says, in one sentence, when they could not be
// copied.
//
// On Linux `path` is an SQLite file. In kReadWrite mode a missing file is made (mode 0600) in a
// folder made as needed (mode 0700), and a file that is not a valid store is renamed to `path` +
// ".corrupt-" + UTC time (20261213T142233Z) and replaced by a new store; *notice then says so in
// one sentence, and is empty otherwise. A path that names anything but a regular file or nothing (a
// device, a folder, a link to a missing file) is refused and nothing is made. When no usable store
// can be had, returns why and leaves *store null.
Status OpenRegistryStore(const std::string& path, RegistryOpenMode mode,
                         std::unique_ptr<RegistryStore>* store, std::string* notice);

}  // namespace linkloom
