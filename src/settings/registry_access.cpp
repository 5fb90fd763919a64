#include "settings/registry_access.h"

#include <charconv>
#include <optional>

namespace linkloom {
namespace {

std::string WriteValueAsText(const RegWriteValue& value) {
  if (const auto* field = std::get_if<FieldRef>(&value)) return MainValue(*field);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
  return std::string();
}

// The value as a 32-bit integer; nothing when it does not read as one.
std::optional<std::int32_t> WriteValueAsInteger(const RegWriteValue& value) {
  if (const auto* number = std::get_if<std::int32_t>(&value)) return *number;
  if (std::holds_alternative<std::monostate>(value)) return 0;
  const std::string text = WriteValueAsText(value);
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

}  // namespace

std::string ValueAsText(const RegValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
  return std::string();
}

void RegistryAccess::CreateNewKey(const std::string& sNewKeyName, RegistryKey lPredefinedKey) {
  RegistryKey key = 0;
  std::uint32_t disposition = 0;
  store_.CreateKey(lPredefinedKey, sNewKeyName, kKeyAccess, &key, &disposition);
  store_.CloseKey(key);
}

std::int32_t RegistryAccess::SetKeyValue(const std::string& sKeyName, const std::string& sValueName,
                                         const RegWriteValue& vValueSetting,
                                         std::uint32_t lValueType) {
  RegistryKey key = 0;
  const std::int32_t opened = store_.OpenKey(kHkeyLocalMachine, sKeyName, kKeyAccess, &key);
  if (opened != kErrorSuccess) return opened;
  const std::int32_t written = SetValueEx(key, sValueName, lValueType, vValueSetting);
  store_.CloseKey(key);
  return written;
}

Status RegistryAccess::QueryValue(const std::string& sKeyName, const std::string& sValueName,
                                  const std::string& strDummy, FieldRef Ctl,
                                  std::string* handed_on) {
  const RegistryKey key = OpenKeyToRead(sKeyName);
  RegValue value;
  vLastStatus_ = QueryValueEx(key, sValueName, value);
  store_.CloseKey(key);
  const std::string text = ValueAsText(value);
  if (handed_on != nullptr) *handed_on = text;
  return Route(strDummy, text, Ctl);
}

std::int32_t RegistryAccess::SetValueEx(RegistryKey hKey, const std::string& sValueName,
                                        std::uint32_t lType, const RegWriteValue& vValue) {
  if (lType == kRegString) {
    const std::string text = WriteValueAsText(vValue);
    return store_.SetValue(hKey, sValueName, kRegString,
                           reinterpret_cast<const unsigned char*>(text.data()),
                           static_cast<std::uint32_t>(text.size()));
  }
  if (lType == kRegDword) {
    const std::optional<std::int32_t> number = WriteValueAsInteger(vValue);
    if (!number) return kErrorInvalidParameter;
    const auto bits = static_cast<std::uint32_t>(*number);
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    return store_.SetValue(hKey, sValueName, kRegDword, bytes, sizeof bytes);
  }
  return kErrorSuccess;
}

std::int32_t RegistryAccess::QueryValueEx(RegistryKey lhKey, const std::string& szValueName,
                                          RegValue& vValue) {
  // Another process may replace the value between the read of its size and
  // the read of its bytes; then both reads are made again, a few times.
  constexpr int kRereads = 8;
  for (int attempt = 0;; ++attempt) {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::int32_t status = store_.QueryValue(lhKey, szValueName, &type, nullptr, &size);
    if (status != kErrorSuccess) return status;
    if (type != kRegString && type != kRegDword) return kWrongType;
    const std::uint32_t expected = size;
    std::string bytes(type == kRegDword ? 4 : size, '\0');
    std::uint32_t read_type = type;
    size = static_cast<std::uint32_t>(bytes.size());
    status = store_.QueryValue(lhKey, szValueName, &read_type,
                               reinterpret_cast<unsigned char*>(bytes.data()), &size);
    const bool replaced = (status == kErrorSuccess && read_type != type) ||
                          (status == kErrorMoreData && size != expected) ||
                          status == kErrorFileNotFound;
    if (replaced && attempt < kRereads) continue;
    if (status == kErrorSuccess && read_type != type) return kWrongType;
    if (type == kRegString) {
      if (status == kErrorSuccess) {
        bytes.resize(size);
        vValue = std::move(bytes);
      } else {
        vValue = std::monostate();
      }
      return status;
    }
    if (status == kErrorSuccess) {
      std::uint32_t number = 0;
      for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(bytes[i]);
      vValue = static_cast<std::int32_t>(number);
    }
    return status;
  }
}

RegistryKey RegistryAccess::OpenKeyToRead(const std::string& sKeyName) {
  RegistryKey key = 0;
  if (store_.OpenKey(kHkeyLocalMachine, sKeyName, kKeyAccess, &key) == kErrorAccessDenied) {
    store_.OpenKey(kHkeyLocalMachine, sKeyName, kKeyRead, &key);
  }
  return key;
}

Status RegistryAccess::Route(const std::string& strDummy, const std::string& text, FieldRef Ctl) {
  if (strDummy == "DriveH") return fields_.Drive1.SetDrive(text);
  if (strDummy == "DriveU") return fields_.Drive2.SetDrive(text);
  if (strDummy == "URL") return fields_.dirURL.SetPath(text);
  if (strDummy == "HTML") return fields_.dirHTML.SetPath(text);
  if (strDummy == "dummy") return Status();
  return SetMainValue(Ctl, text);
}

}  // namespace linkloom
