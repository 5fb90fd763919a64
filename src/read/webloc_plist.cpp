// .webloc property lists read with libplist.

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "platform/encoding.h"
#include "read/webloc.h"

namespace linkloom {
namespace {

// libplist reads the containers of a binary list by recursion, one call per
// level, so a list nested deeply enough would run the stack out. A .webloc
// holds three objects; a binary list of more objects than this, which
// bounds its depth, is refused before it is parsed.
constexpr std::uint64_t kMostBinaryObjects = 1024;

// Whether `bytes` are a binary list whose trailer (its last 32 bytes) counts
// more objects than kMostBinaryObjects.
bool HasTooManyObjects(std::string_view bytes) {
  constexpr std::size_t kTrailer = 32, kCountAt = 8;
  if (!bytes.starts_with("bplist") || bytes.size() < kTrailer) return false;
  std::uint64_t objects = 0;
  for (const char byte : bytes.substr(bytes.size() - kTrailer + kCountAt, 8)) {
    objects = objects << 8 | static_cast<unsigned char>(byte);
  }
  return objects > kMostBinaryObjects;
}

struct PlistFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPointer = std::unique_ptr<void, PlistFree>;

// An XML list written as UTF-16, or with a UTF-8 byte-order mark, as the
// UTF-8 text the parser reads; any other bytes as they are.
std::string_view AsParserText(std::string_view bytes, std::string& decoded) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    Utf16Decoder decoder(bytes[0] == '\xFE');
    decoder.Decode(bytes.substr(2), decoded);
    decoder.Finish(decoded);
    return decoded;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes;
}

std::string AsAddress(std::string_view value) {
  std::string text(value);
  std::erase(text, '\0');
  if (!IsValidUtf8(text)) text = Windows1252ToUtf8(text);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::optional<std::string> WeblocUrl(std::string_view bytes) {
  std::string decoded;
  const std::string_view text = AsParserText(bytes, decoded);
  if (text.empty() || text.size() > std::numeric_limits<std::uint32_t>::max() ||
      HasTooManyObjects(text)) {
    return std::nullopt;
  }
  plist_t root = nullptr;
  plist_from_memory(text.data(), static_cast<std::uint32_t>(text.size()), &root);
  const PlistPointer owner(root);
  if (root == nullptr || plist_get_node_type(root) != PLIST_DICT) return std::nullopt;
  const plist_t url = plist_dict_get_item(root, "URL");
  if (url == nullptr || plist_get_node_type(url) != PLIST_STRING) return std::nullopt;
  std::uint64_t length = 0;
  const char* value = plist_get_string_ptr(url, &length);
  if (value == nullptr) return std::nullopt;
  return AsAddress(std::string_view(value, static_cast<std::size_t>(length)));
}

}  // namespace linkloom
