// The settings store on random sequences of writes and reads, through
// RegistryAccess::SetValueEx and QueryValueEx and through the store's own
// calls for any type number: every read gives back exactly what was last
// written under that name in any letter case (kept here in a map keyed by
// the ASCII-lower-cased name), with the status numbers of the design:
// 0 success, 2 missing, 6 a handle that is not open, 87 a NUL in a name or
// a number that is not one, 234 a buffer too small, -1 a type other than
// string or 32-bit integer read through QueryValueEx.
//
// Input: a sequence of operations, each a byte choosing it and then what it
// needs: a name (new, or one used before with its letters' case changed),
// text or bytes, a type number, a buffer size. Each input works on a key of
// its own, so inputs do not see each other's values.

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "form/fields.h"
#include "fuzz_support.h"
#include "platform/drives.h"
#include "platform/registry_store.h"
#include "settings/registry_access.h"

namespace linkloom::fuzz {
namespace {

struct Value {
  std::uint32_t type;
  std::string bytes;
};

std::string Lower(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

// The store, the fields RegistryAccess needs, and a count of inputs; the
// store file is begun afresh every few hundred inputs so it stays small.
class Harness {
 public:
  Harness() : drives_({}, ProcessTempDir()), fields_(fs_, drives_, boxes_) {}

  RegistryStore& Store() {
    if (store_ == nullptr || inputs_ % 500 == 0) StartAfresh();
    return *store_;
  }
  RegistryAccess& Access() { return *access_; }
  // A key path no input has used before.
  std::string NextKeyPath() { return "Software\\Fuzz\\Key" + std::to_string(inputs_++); }

 private:
  class NoMessageBoxes : public MessageBoxService {
    MessageAnswer Show(const std::string&, MessageCode, const std::string&) override {
      return MessageAnswer::kOk;
    }
  };

  void StartAfresh() {
    access_.reset();
    store_.reset();
    const std::string path = ProcessTempDir() + "/registry.db";
    ::unlink(path.c_str());
    std::string notice;
    const Status opened = OpenRegistryStore(path, RegistryOpenMode::kReadWrite, &store_, &notice);
    FUZZ_CHECK(opened.ok(), opened.reason());
    access_ = std::make_unique<RegistryAccess>(*store_, &fields_);
  }

  PosixFileSystem fs_;
  DriveTable drives_;
  NoMessageBoxes boxes_;
  Fields fields_;
  std::unique_ptr<RegistryStore> store_;
  std::unique_ptr<RegistryAccess> access_;
  std::size_t inputs_ = 0;
};

// Reads `text` as from_chars does a 32-bit integer taking the whole text.
bool ParseInt32(std::string_view text, std::int32_t* number) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  if (text.empty()) return false;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > (std::int64_t{1} << 31)) return false;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *number = static_cast<std::int32_t>(value);
  return true;
}

std::string LittleEndian(std::uint32_t number) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(number >> (8 * i));
  return bytes;
}

const unsigned char* Data(const std::string& bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

// One input's run: its key, the model of its values, and the operations.
class Run {
 public:
  Run(Harness& harness, FuzzInput& input)
      : store_(harness.Store()),
        access_(harness.Access()),
        input_(input),
        key_path_(harness.NextKeyPath()) {
    std::uint32_t disposition = 0;
    Expect(store_.CreateKey(kHkeyLocalMachine, key_path_, kKeyAccess, &key_, &disposition), 0,
           "CreateKey");
    FUZZ_CHECK(disposition == kCreatedNewKey, key_path_);
  }
  ~Run() { store_.CloseKey(key_); }

  void Step() {
    using Operation = void (Run::*)();
    static constexpr Operation kOperations[] = {
        &Run::SetString, &Run::SetInteger, &Run::SetIntegerFromText, &Run::SetOtherType,
        &Run::SetRaw,    &Run::QueryEx,    &Run::QueryRaw,           &Run::Reopen};
    (this->*kOperations[input_.Byte() % std::size(kOperations)])();
  }

 private:
  void Expect(std::int32_t status, std::int32_t expected, const std::string& what) {
    FUZZ_CHECK(status == expected,
               what + " gave " + std::to_string(status) + ", expected " + std::to_string(expected));
  }
  // The access layer's Status: ok exactly when its code is 0.
  void Expect(const Status& status, std::int32_t expected, const std::string& what) {
    FUZZ_CHECK(status.ok() == (status.code() == kErrorSuccess), what + ": " + status.reason());
    Expect(status.code(), expected, what);
  }

  // A new name, or one used before with the case of its letters changed.
  std::string Name() {
    const std::uint8_t choice = input_.Byte();
    if (names_.empty() || (choice & 1) == 0) {
      names_.push_back(input_.Text(8));
      return names_.back();
    }
    std::string name = names_[(choice >> 1) % names_.size()];
    const std::uint8_t flips = input_.Byte();
    for (std::size_t i = 0; i < name.size(); ++i) {
      const bool letter = (name[i] | 0x20) >= 'a' && (name[i] | 0x20) <= 'z';
      if (letter && ((flips >> (i % 8)) & 1)) name[i] = static_cast<char>(name[i] ^ 0x20);
    }
    return name;
  }

  static bool HasNul(const std::string& name) { return name.find('\0') != std::string::npos; }

  // Expects `status` (the store's number, or the access layer's Status) from
  // a write of `value` under `name`, and records it.
  template <typename Outcome>
  void Written(const std::string& name, const Outcome& status, const Value& value) {
    const std::string what = "writing " + Quoted(name);
    if (HasNul(name)) return Expect(status, kErrorInvalidParameter, what);
    Expect(status, kErrorSuccess, what);
    model_[Lower(name)] = value;
  }

  void SetString() {
    const std::string name = Name(), text = input_.Text(64);
    Written(name, access_.SetValueEx(key_, name, kRegString, text), {kRegString, text});
  }

  void SetInteger() {
    const std::string name = Name();
    const std::uint32_t bits = input_.Uint32();
    Written(name, access_.SetValueEx(key_, name, kRegDword, static_cast<std::int32_t>(bits)),
            {kRegDword, LittleEndian(bits)});
  }

  void SetIntegerFromText() {
    const std::string name = Name(), text = input_.Text(12);
    const Status status = access_.SetValueEx(key_, name, kRegDword, text);
    std::int32_t number = 0;
    if (!ParseInt32(text, &number)) return Expect(status, kErrorInvalidParameter, Quoted(text));
    Written(name, status, {kRegDword, LittleEndian(static_cast<std::uint32_t>(number))});
  }

  void SetOtherType() {
    const std::string name = Name();
    std::uint32_t type = input_.Uint32();
    if (type == kRegString || type == kRegDword) type = kRegBinary;
    Expect(access_.SetValueEx(key_, name, type, input_.Text(16)), kErrorSuccess, "other type");
  }

  void SetRaw() {
    const std::string name = Name();
    const std::uint32_t type = input_.Uint32();
    const std::string bytes = input_.Text(64);
    Written(
        name,
        store_.SetValue(key_, name, type, Data(bytes), static_cast<std::uint32_t>(bytes.size())),
        {type, bytes});
  }

  // The value `name` should have; null when it has none.
  const Value* Modelled(const std::string& name) const {
    const auto it = model_.find(Lower(name));
    return it == model_.end() ? nullptr : &it->second;
  }

  void QueryEx() {
    const std::string name = Name();
    const RegValue unchanged = std::string("unchanged");
    RegValue read = unchanged;
    const Status status = access_.QueryValueEx(key_, name, &read);
    const std::string what = "QueryValueEx " + Quoted(name);
    const Value* value = Modelled(name);
    std::int32_t expected = kErrorSuccess;
    RegValue expected_value = unchanged;
    if (HasNul(name)) {
      expected = kErrorInvalidParameter;
    } else if (value == nullptr) {
      expected = kErrorFileNotFound;
    } else if (value->type == kRegString) {
      expected_value = value->bytes;
    } else if (value->type == kRegDword && value->bytes.size() > 4) {
      expected = kErrorMoreData;
    } else if (value->type == kRegDword) {
      std::uint32_t number = 0;
      for (std::size_t i = value->bytes.size(); i-- > 0;) {
        number = (number << 8) | static_cast<unsigned char>(value->bytes[i]);
      }
      expected_value = static_cast<std::int32_t>(number);
    } else {
      expected = kWrongType;
    }
    Expect(status, expected, what);
    FUZZ_CHECK(read == expected_value, what + " read " + Quoted(ValueAsText(read)));
  }

  // The store's own read, into a buffer of a chosen size or for the size only.
  void QueryRaw() {
    const std::string name = Name();
    const bool size_only = (input_.Byte() & 1) != 0;
    const std::uint32_t capacity = input_.Byte();
    const auto buffer = std::make_unique<unsigned char[]>(capacity);
    std::uint32_t type = 0xDEADBEEF, size = capacity;
    const std::int32_t status =
        store_.QueryValue(key_, name, &type, size_only ? nullptr : buffer.get(), &size);
    const std::string what = "QueryValue " + Quoted(name);
    const Value* value = Modelled(name);
    if (HasNul(name)) return Expect(status, kErrorInvalidParameter, what);
    if (value == nullptr) return Expect(status, kErrorFileNotFound, what);
    const bool fits = size_only || value->bytes.size() <= capacity;
    Expect(status, fits ? kErrorSuccess : kErrorMoreData, what);
    FUZZ_CHECK(type == value->type, what + " type " + std::to_string(type));
    FUZZ_CHECK(size == value->bytes.size(), what + " size " + std::to_string(size));
    if (fits && !size_only) {
      const std::string read(reinterpret_cast<const char*>(buffer.get()), size);
      FUZZ_CHECK(read == value->bytes, what + " read " + Quoted(read));
    }
  }

  // Opens the key again by its path in another letter case, goes on with the
  // new handle, and checks that the old one is refused once closed.
  void Reopen() {
    std::string path = key_path_;
    const std::uint8_t flips = input_.Byte();
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (std::isalpha(static_cast<unsigned char>(path[i])) && ((flips >> (i % 8)) & 1)) {
        path[i] = static_cast<char>(path[i] ^ 0x20);
      }
    }
    RegistryKey key = 0;
    std::uint32_t disposition = 0;
    if ((flips & 1) != 0) {
      Expect(store_.CreateKey(kHkeyLocalMachine, path, kKeyAccess, &key, &disposition), 0, path);
      FUZZ_CHECK(disposition == kOpenedExistingKey, Quoted(path));
    } else {
      Expect(store_.OpenKey(kHkeyLocalMachine, path, kKeyAccess, &key), 0, path);
    }
    const RegistryKey closed = key_;
    key_ = key;
    Expect(store_.CloseKey(closed), kErrorSuccess, "CloseKey");
    RegValue read;
    std::uint32_t size = 0;
    const unsigned char byte = 0;
    Expect(access_.QueryValueEx(closed, "v", &read), kErrorInvalidHandle, "closed handle");
    Expect(access_.SetValueEx(closed, "v", kRegString, std::string("x")), kErrorInvalidHandle,
           "closed handle");
    Expect(store_.QueryValue(closed, "v", nullptr, nullptr, &size), kErrorInvalidHandle,
           "closed handle");
    Expect(store_.SetValue(closed, "v", kRegBinary, &byte, 1), kErrorInvalidHandle,
           "closed handle");
    Expect(store_.CloseKey(closed), kErrorInvalidHandle, "closing twice");
  }

  RegistryStore& store_;
  RegistryAccess& access_;
  FuzzInput& input_;
  const std::string key_path_;
  RegistryKey key_ = 0;
  std::vector<std::string> names_;
  std::map<std::string, Value> model_;  // by lower-cased name
};

}  // namespace
}  // namespace linkloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace linkloom::fuzz;
  static Harness* const harness = new Harness();  // lives as long as the process
  FuzzInput input(data, size);
  Run run(*harness, input);
  for (int steps = 0; !input.empty() && steps < 100; ++steps) run.Step();
  return 0;
}
