/*
 * Moves typed values between the program and the registry store, turning the store's numbers into
 * Status objects on the way. A write opens the key, converts the value to bytes for the type asked
 * for and closes the key; a read opens the key, fetches size and bytes, turns the result into text
 * and passes it to a destination. The handles opened in SetKeyValue and QueryValue are closed
 * there, while SetValueEx and QueryValueEx work on a key their caller keeps open. Integers travel
 * as four bytes, lowest first, in both directions.
 */
#include "settings/registry_access.h"

#include <charconv>
#include <optional>

namespace linkloom {
namespace {

// A field is read here, at the moment of writing, so the text is what the field holds now and not
// when the value was built. An empty value falls through to "".
std::string WriteValueAsText(const RegWriteValue& value) {
  if (const auto* field = std::get_if<FieldRef>(&value)) return MainValue(*field);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
  return std::string();
}

// The value as a 32-bit integer; nothing when it does not read as one.
std::optional<std::int32_t> WriteValueAsInteger(const RegWriteValue& value) {
  if (const auto* number = std::get_if<std::int32_t>(&value)) return *number;
  // An empty value counts as 0 here, while an empty string is refused below.
  if (std::holds_alternative<std::monostate>(value)) return 0;
  const std::string text = WriteValueAsText(value);
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text has to be consumed: "17" gives 17, but "17x" stops early and "twelve" does not
  // start, so both give nothing. A number beyond 32 bits sets the error and gives nothing too.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

}  // namespace

std::string ValueAsText(const RegValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
  return std::string();
}

// The number stays available as code(), which callers compare against, and the text is for people.
// A number without a wording of its own is quoted in the reason.
Status StoreStatus(std::int32_t code) {
  switch (code) {
    case kErrorSuccess:
      return Status();
    case kErrorFileNotFound:
      return Status::StoreError(code, "the store holds no such key");
    case kErrorAccessDenied:
      return Status::StoreError(code, "the store may not be written");
    case kErrorRegistryCorrupt:
      return Status::StoreError(code, "the store file is damaged");
    case kErrorRegistryIoFailed:
      return Status::StoreError(code, "the store file could not be read or written");
    case kWrongType:
      return Status::StoreError(code, "the value is neither a string nor a 32-bit integer");
    default:
      return Status::StoreError(code, "the store answered " + std::to_string(code));
  }
}

Status RegistryAccess::CreateNewKey(const std::string& key_path, RegistryKey root) {
  RegistryKey key = 0;
  std::uint32_t disposition = 0;
  const Status created =
      StoreStatus(store_.CreateKey(root, key_path, kKeyAccess, &key, &disposition));
  // Success is judged by the creation alone; the handle was needed just for that call, so it is
  // closed at once and the result of closing is dropped.
  store_.CloseKey(key);
  return created;
}

Status RegistryAccess::SetKeyValue(const std::string& key_path, const std::string& value_name,
                                   const RegWriteValue& value, std::uint32_t type) {
  RegistryKey key = 0;
  const Status opened = StoreStatus(store_.OpenKey(kHkeyLocalMachine, key_path, kKeyAccess, &key));
  // Returning here keeps the write from running on a key that was not opened.
  if (!opened.ok()) return opened;
  const Status written = SetValueEx(key, value_name, type, value);
  store_.CloseKey(key);
  return written;
}

QueryOutcome RegistryAccess::QueryValue(const std::string& key_path, const std::string& value_name,
                                        Routing routing, FieldRef field) {
  RegistryKey key = 0;
  RegValue value;
  QueryOutcome outcome;
  // A failed open skips the read but not the steps after it: value is still empty, so the text
  // becomes "" and is handed on like any other. That is how a missing value clears a text field,
  // and how read and handed_on can both carry a failure.
  outcome.read = OpenKeyToRead(key_path, &key);
  if (outcome.read.ok()) outcome.read = QueryValueEx(key, value_name, &value);
  store_.CloseKey(key);
  outcome.text = ValueAsText(value);
  outcome.handed_on = HandOn(routing, outcome.text, field);
  return outcome;
}

Status RegistryAccess::SetValueEx(RegistryKey key, const std::string& value_name,
                                  std::uint32_t type, const RegWriteValue& value) {
  if (type == kRegString) {
    const std::string text = WriteValueAsText(value);
    // The length is that of the text alone, with no terminating NUL added, so QueryValueEx gives
    // back the same bytes.
    return StoreStatus(store_.SetValue(key, value_name, kRegString,
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<std::uint32_t>(text.size())));
  }
  if (type == kRegDword) {
    const std::optional<std::int32_t> number = WriteValueAsInteger(value);
    // The refusal comes before the store is called, so a value already stored under this name
    // stays as it was.
    if (!number) return StoreStatus(kErrorInvalidParameter);
    const auto bits = static_cast<std::uint32_t>(*number);
    unsigned char bytes[4];
    // Shifting fixes the byte order whatever the machine's own: 0x01020304 is stored as 04 03 02
    // 01.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    return StoreStatus(store_.SetValue(key, value_name, kRegDword, bytes, sizeof bytes));
  }
  return Status();
}

Status RegistryAccess::QueryValueEx(RegistryKey key, const std::string& value_name,
                                    RegValue* value) {
  // Another process may replace the value between the read of its size and
  // the read of its bytes; then both reads are made again, a few times.
  constexpr int kRereads = 8;
  for (int attempt = 0;; ++attempt) {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::int32_t status = store_.QueryValue(key, value_name, &type, nullptr, &size);
    if (status != kErrorSuccess) return StoreStatus(status);
    if (type != kRegString && type != kRegDword) return StoreStatus(kWrongType);
    const std::uint32_t expected = size;
    // An integer gets a buffer of four bytes whatever size was reported. A stored integer of eight
    // bytes therefore fails with kErrorMoreData and is not cut down to its first half.
    std::string bytes(type == kRegDword ? 4 : size, '\0');
    std::uint32_t read_type = type;
    size = static_cast<std::uint32_t>(bytes.size());
    status = store_.QueryValue(key, value_name, &read_type,
                               reinterpret_cast<unsigned char*>(bytes.data()), &size);
    // Three signs of a replacement: the type changed, the value no longer fits and its size
    // differs from the first answer, or it vanished. An integer that is simply too long reports
    // the same size twice, so it is not retried. A string that shrank is no reason to retry
    // either, as the resize below handles it.
    const bool replaced = (status == kErrorSuccess && read_type != type) ||
                          (status == kErrorMoreData && size != expected) ||
                          status == kErrorFileNotFound;
    // Attempts count from 0, so there are at most nine rounds; after the last one the outcome is
    // reported as it stands.
    if (replaced && attempt < kRereads) continue;
    if (status == kErrorSuccess && read_type != type) return StoreStatus(kWrongType);
    if (type == kRegString) {
      if (status == kErrorSuccess) {
        // The second read may return fewer bytes than the first announced, so the spare zero bytes
        // are cut off.
        bytes.resize(size);
        *value = std::move(bytes);
      } else {
        *value = std::monostate();
      }
      return StoreStatus(status);
    }
    if (status == kErrorSuccess) {
      std::uint32_t number = 0;
      // Starts at the highest byte and shifts it up: 04 03 02 01 gives 0x01, 0x0102, 0x010203 and
      // then 0x01020304.
      for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(bytes[i]);
      *value = static_cast<std::int32_t>(number);
    }
    return StoreStatus(status);
  }
}

Status RegistryAccess::OpenKeyToRead(const std::string& key_path, RegistryKey* key) {
  std::int32_t opened = store_.OpenKey(kHkeyLocalMachine, key_path, kKeyAccess, key);
  // Just a refusal of access leads to a second try; a missing key or a damaged store would fail
  // the same way again.
  if (opened == kErrorAccessDenied)
    opened = store_.OpenKey(kHkeyLocalMachine, key_path, kKeyRead, key);
  return StoreStatus(opened);
}

Status RegistryAccess::HandOn(Routing routing, const std::string& text, FieldRef field) {
  if (routing == Routing::kNowhere) return Status();
  // These two routes are settled before the check of fields_, so they also work for an object
  // built without a window's fields.
  if (routing == Routing::kField) return SetMainValue(field, text);
  if (fields_ == nullptr) return Status::Error("no window to hand the value to");
  switch (routing) {
    case Routing::kOutputDrive:
      return fields_->Drive1.SetDrive(text);
    case Routing::kShortcutDrive:
      return fields_->Drive2.SetDrive(text);
    case Routing::kShortcutFolder:
      return fields_->dirURL.SetPath(text);
    case Routing::kOutputFolder:
      return fields_->dirHTML.SetPath(text);
    default:
      return Status();
  }
}

}  // namespace linkloom
