#pragma once

// Typed access to the store's values, by key path under HKEY_LOCAL_MACHINE,
// and the routing of a value read into its field. Nothing here fails loudly:
// every call reports through the Status it returns, whose code() is the
// store's number (registry_store.h) or kWrongType.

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

// Status code of a value of a type other than string or 32-bit integer.
inline constexpr std::int32_t kWrongType = -1;

// A value as the program holds it: nothing, a string or a 32-bit integer.
using RegValue = std::variant<std::monostate, std::string, std::int32_t>;

// A value to write: also a field, whose main value is taken when written.
using RegWriteValue = std::variant<std::monostate, std::string, std::int32_t, FieldRef>;

// Where QueryValue hands the value it read, as text.
enum class Routing {
  kField,           // "data": the main value of the field given
  kNowhere,         // "dummy": dropped; only the read's status counts
  kOutputDrive,     // "DriveH": the drive of Drive1
  kShortcutDrive,   // "DriveU": the drive of Drive2
  kShortcutFolder,  // "URL": the path of dirURL
  kOutputFolder,    // "HTML": the path of dirHTML
};

// The value as text: a string unchanged, an integer in decimal, nothing as "".
std::string ValueAsText(const RegValue& value);

// The store's number as a Status: ok for 0, otherwise a failure whose reason
// says in words what the number means.
Status StoreStatus(std::int32_t code);

// What QueryValue did: `read` is the store's status for the read, `text` the
// text handed on ("" when the read failed), and `handed_on` the refusal of
// that text by its destination, if any. Both can fail at once.
struct [[nodiscard]] QueryOutcome {
  Status read;
  std::string text;
  Status handed_on;
};

class RegistryAccess {
 public:
  // `fields`, the window's, receive the values read for the folder and
  // drive lists; without them a read can be handed only to the field given,
  // or nowhere.
  explicit RegistryAccess(RegistryStore& store, Fields* fields = nullptr)
      : store_(store), fields_(fields) {}

  // Creates the key (and any missing key above it) under `root`.
  Status CreateNewKey(const std::string& key_path, RegistryKey root);

  // Writes one value of type 1 or 4 into an existing key. Never creates the
  // key. Fails with code 2 when there is no such key and 5 when the store
  // may not be written.
  Status SetKeyValue(const std::string& key_path, const std::string& value_name,
                     const RegWriteValue& value, std::uint32_t type);

  // Reads one value and hands it, as text, to the destination `routing`
  // names; `field` is used only by Routing::kField. A missing value arrives
  // as "".
  QueryOutcome QueryValue(const std::string& key_path, const std::string& value_name,
                          Routing routing, FieldRef field);

  // Writes `value` as type 1 (as text) or 4 (as a 32-bit integer; code 87
  // when it does not read as one); any other type writes nothing and is ok.
  Status SetValueEx(RegistryKey key, const std::string& value_name, std::uint32_t type,
                    const RegWriteValue& value);

  // Reads a value of type 1 or 4 into *value. A string keeps every byte
  // stored, a trailing NUL included. Another type fails with kWrongType. On
  // failure *value is left as it was, except that a string whose second
  // read fails becomes empty. A value that another process replaces between
  // the read of its size and the read of its bytes is read again.
  Status QueryValueEx(RegistryKey key, const std::string& value_name, RegValue* value);

  // Opens an existing key for reading into *key: with the program's usual
  // access, or with read access alone where the store refuses that. On
  // failure *key is 0. The caller closes it.
  Status OpenKeyToRead(const std::string& key_path, RegistryKey* key);

  // The last step of QueryValue: hands `text` to the destination `routing`
  // names (`field` for Routing::kField). Returns the destination's refusal.
  Status HandOn(Routing routing, const std::string& text, FieldRef field);

 private:
  RegistryStore& store_;
  Fields* fields_;
};

}  // namespace linkloom
