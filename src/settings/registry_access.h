#pragma once

// Typed access to the store's values, by key path under HKEY_LOCAL_MACHINE,
// and the routing of a value read into its field. Nothing here fails loudly:
// reads and writes report through their status.

#include <cstdint>
#include <string>
#include <variant>

#include "form/fields.h"
#include "platform/registry_store.h"

namespace linkloom {

// Every key is opened and created asking for query, set, create sub-key,
// enumerate, notify and create link: reads ask for as much as writes. A store
// that may not be written refuses that (5); reads then open the key again
// with read access alone.
inline constexpr std::uint32_t kKeyAccess = 0x3F;

// Status of a value of a type other than string or 32-bit integer.
inline constexpr std::int32_t kWrongType = -1;

// A value as the program holds it: nothing, a string or a 32-bit integer.
using RegValue = std::variant<std::monostate, std::string, std::int32_t>;

// A value to write: also a field, whose main value is taken when written.
using RegWriteValue = std::variant<std::monostate, std::string, std::int32_t, FieldRef>;

// The value as text: a string unchanged, an integer in decimal, nothing as "".
std::string ValueAsText(const RegValue& value);

class RegistryAccess {
 public:
  RegistryAccess(RegistryStore& store, Fields& fields) : store_(store), fields_(fields) {}

  // Creates the key (and any missing key above it) under `lPredefinedKey`.
  void CreateNewKey(const std::string& sNewKeyName, RegistryKey lPredefinedKey);

  // Writes one value of type 1 or 4 into an existing key. Never creates the
  // key. Returns the store's status: 0 written, 2 no such key, 5 a store
  // that may not be written.
  std::int32_t SetKeyValue(const std::string& sKeyName, const std::string& sValueName,
                           const RegWriteValue& vValueSetting, std::uint32_t lValueType);

  // Reads one value and hands it on by the routing word: "DriveH" and
  // "DriveU" to the drive lists, "URL" and "HTML" to the folder lists,
  // "dummy" nowhere, any other word to `Ctl`. A missing value arrives as
  // "". Sets vLastStatus; returns the field's refusal, if any. `handed_on`
  // (may be null) becomes the text handed on.
  Status QueryValue(const std::string& sKeyName, const std::string& sValueName,
                    const std::string& strDummy, FieldRef Ctl, std::string* handed_on = nullptr);

  // Writes `vValue` as type 1 (as text) or 4 (as a 32-bit integer); any
  // other type writes nothing and gives 0.
  std::int32_t SetValueEx(RegistryKey hKey, const std::string& sValueName, std::uint32_t lType,
                          const RegWriteValue& vValue);

  // Reads a value of type 1 or 4 into `vValue`. A string keeps every byte
  // stored, a trailing NUL included. Another type gives -1. On failure
  // `vValue` is left as it was, except that a string whose second read
  // fails becomes empty. A value that another process replaces between the
  // read of its size and the read of its bytes is read again.
  std::int32_t QueryValueEx(RegistryKey lhKey, const std::string& szValueName, RegValue& vValue);

  // The status of the most recent QueryValue.
  std::int32_t vLastStatus() const { return vLastStatus_; }

  // Opens an existing key for reading: with the program's usual access, or
  // with read access alone where the store refuses that. 0 when it cannot
  // be opened; the caller closes it.
  RegistryKey OpenKeyToRead(const std::string& sKeyName);

 private:
  Status Route(const std::string& strDummy, const std::string& text, FieldRef Ctl);

  RegistryStore& store_;
  Fields& fields_;
  std::int32_t vLastStatus_ = 0;
};

}  // namespace linkloom
