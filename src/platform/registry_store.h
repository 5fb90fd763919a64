#pragma once

// The settings store: a tree of keys holding typed values, kept in one file
// that several processes may use at once (each write is one transaction;
// writers take turns and wait for theirs). It answers with the error numbers
// and handle rules of the Windows registry functions the settings code was
// written against. OpenRegistryStore gives the real one, kept in SQLite;
// tests may put their own RegistryStore in its place to inject failures.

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
// "\"; an empty component, or a NUL in any name, is invalid (87). Key and
// value names compare without case (ASCII letters only) and keep their first
// spelling. A handle is kHkeyLocalMachine or one returned by CreateKey or
// OpenKey and not yet closed; anything else gives 6. One object serves one
// thread at a time.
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

// The store file's usual place: $XDG_CONFIG_HOME/linkloom/registry.db, or
// ~/.config/linkloom/registry.db when XDG_CONFIG_HOME is unset, empty or
// not an absolute path.
std::string DefaultRegistryPath();

enum class RegistryOpenMode {
  kReadWrite,  // read-only after all when the file cannot be written
  kReadOnly,   // never changes, creates or moves anything
};

// Opens the store kept in the SQLite file at `path` into *store. In
// kReadWrite mode a missing file is made (mode 0600) in a folder made as
// needed (mode 0700), and a file that is not a valid store is renamed to
// `path` + ".corrupt-" + UTC time (20261213T142233Z) and replaced by a new
// store; *notice then says so in one sentence, and is empty otherwise. A
// path that names anything but a regular file or nothing (a device, a
// folder, a link to a missing file) is refused and nothing is made. When no
// usable store can be had, returns why and leaves *store null.
Status OpenRegistryStore(const std::string& path, RegistryOpenMode mode,
                         std::unique_ptr<RegistryStore>* store, std::string* notice);

}  // namespace linkloom
