#pragma once

// What every settings store checks the same way: the names in a key path,
// the rights that write, and how a value's bytes reach a caller's buffer.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/registry_store.h"

namespace linkloom::registry_rules {

inline constexpr std::uint32_t kWritingRights = kKeySetValue | kKeyCreateSubKey | kKeyCreateLink;

inline bool HasNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

// Splits a sub-key path at its backslashes into *names; false when a name
// is empty or holds a NUL. The empty path has no names.
inline bool SplitKeyPath(std::string_view sub_key, std::vector<std::string_view>* names) {
  names->clear();
  if (sub_key.empty()) return true;
  for (;;) {
    const std::size_t end = sub_key.find('\\');
    const std::string_view name = sub_key.substr(0, end);
    if (name.empty() || HasNul(name)) return false;
    names->push_back(name);
    if (end == std::string_view::npos) return true;
    sub_key.remove_prefix(end + 1);
  }
}

// Gives `bytes` to a caller's buffer by the size rules of QueryValue; the
// caller has refused a buffer without a size already.
inline std::int32_t CopyOut(std::string_view bytes, unsigned char* data, std::uint32_t* size) {
  const auto needed = static_cast<std::uint32_t>(bytes.size());
  if (data != nullptr && *size < needed) {
    *size = needed;
    return kErrorMoreData;
  }
  if (data != nullptr && needed > 0) std::memcpy(data, bytes.data(), needed);
  if (size != nullptr) *size = needed;
  return kErrorSuccess;
}

}  // namespace linkloom::registry_rules
