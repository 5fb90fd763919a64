/*
 * Takes the address out of a property list file. The bytes are first brought to a form the parser
 * reads, then libplist builds a tree, and the string under "URL" in its top dictionary is cleaned
 * into UTF-8 text. A list of another shape gives no value, which ReadWebloc turns into an empty
 * target.
 */
#include "gen/webloc.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "platform/encoding.h"

namespace linkloom {
namespace {

// plist_t is a plain void pointer, which the default deleter cannot free.
struct PlistFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPointer = std::unique_ptr<void, PlistFree>;

// An XML list written as UTF-16, or with a UTF-8 byte-order mark, as the
// UTF-8 text the parser reads; any other bytes as they are.
std::string_view AsParserText(std::string_view bytes, std::string& decoded) {
  // The result may point into `decoded`, so the caller must keep that string alive while it uses
  // the view.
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
  // The parser takes a 32-bit length; a size of 4294967296 would be cast to 0.
  if (text.empty() || text.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(text.data(), static_cast<std::uint32_t>(text.size()), &root);
  // Owns the tree from here on, so each early return frees it. `url` and `value` only point into
  // it and must not be freed or outlive it; AsAddress copies the text first.
  const PlistPointer owner(root);
  if (root == nullptr || plist_get_node_type(root) != PLIST_DICT) return std::nullopt;
  const plist_t url = plist_dict_get_item(root, "URL");
  if (url == nullptr || plist_get_node_type(url) != PLIST_STRING) return std::nullopt;
  std::uint64_t length = 0;
  const char* value = plist_get_string_ptr(url, &length);
  if (value == nullptr) return std::nullopt;
  return AsAddress(std::string_view(value, static_cast<std::size_t>(length)));
}

ShortcutText ReadWebloc(FileSystem& fs, const std::string& path, const WalkFolder& folder) {
  ShortcutText result;
  std::string bytes;
  result.status = fs.ReadFileIn(folder, path, kMostWeblocBytes, &bytes, &result.modified);
  // Tried even after a read error, so an address that can still be parsed is kept beside the
  // failed status.
  if (std::optional<std::string> url = WeblocUrl(bytes)) result.target = std::move(*url);
  if (IsScriptAddress(result.target)) result.target.clear();
  return result;
}

}  // namespace linkloom
