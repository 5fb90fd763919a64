/*
 * Names, reads and ages the cached icon of a site. IconCacheName reduces an address to scheme,
 * host and port, so that all pages of a site lead to one file, and both readers go through it.
 * ReadCachedIcon opens the folder for a single lookup and hands over to ReadCachedIconIn. Neither
 * reader looks at the age: that is left to IsFresh.
 */
#include "render/icon_cache.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "platform/ascii.h"
#include "platform/path_text.h"
#include "render/icon_image.h"

namespace linkloom {
namespace {

// The part of `text` before the first of `ends`.
std::string_view Before(std::string_view text, std::string_view ends) {
  return text.substr(0, std::min(text.find_first_of(ends), text.size()));
}

// Capitals are not name bytes, so the host must be lowered before it is encoded, or "A" would
// become "%41".
bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

std::string Encoded(std::string_view host) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : host) {
    if (IsNameByte(c)) {
      encoded += c;
    } else {
      // A plain char may be negative, and its shifted value would then index outside kHex. As
      // unsigned, 0xC3 splits into 12 and 3 and gives "%C3".
      const auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace

std::string IconCacheFolder(const std::string& cache_folder) {
  return JoinPath(cache_folder, "icons");
}

std::optional<std::string> IconCacheName(std::string_view address) {
  const std::size_t scheme_end = address.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  const std::string scheme = AsciiLowered(address.substr(0, scheme_end));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  std::string_view authority = Before(address.substr(scheme_end + 3), "/?#");
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::size_t port_search = 0;  // past an IPv6 host's brackets
  if (authority.starts_with('[')) {
    port_search = authority.find(']');
    if (port_search == std::string_view::npos) return std::nullopt;
  }
  std::string_view host = authority;
  int port = scheme == "https" ? 443 : 80;
  // For "[::1]:9000" the search starts at the bracket at index 4 and finds the colon at 5, not
  // those inside the host.
  if (const std::size_t colon = authority.find(':', port_search); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    const std::string_view digits = authority.substr(colon + 1);
    // An empty port, as in "example.com:", keeps the scheme's own. Parsing to a number makes "080"
    // and "80" the same site, and since from_chars stops at the first non-digit, the end is
    // compared to refuse "8x".
    if (!digits.empty()) {
      const auto [end, error] = std::from_chars(digits.begin(), digits.end(), port);
      if (error != std::errc() || end != digits.end() || port < 0 || port > 65535) {
        return std::nullopt;
      }
    }
  }
  if (host.empty()) return std::nullopt;
  return scheme + "_" + Encoded(AsciiLowered(host)) + "_" + std::to_string(port);
}

std::optional<CachedIcon> ReadCachedIcon(FileSystem& fs, const std::string& folder,
                                         std::string_view address) {
  const std::optional<std::string> name = IconCacheName(address);
  if (!name) return std::nullopt;
  std::unique_ptr<WalkFolder> open;
  if (!fs.OpenFolder(folder, nullptr, &open).ok()) return std::nullopt;
  return ReadCachedIconIn(fs, *open, folder, address);
}

std::optional<CachedIcon> ReadCachedIconIn(FileSystem& fs, const WalkFolder& open,
                                           const std::string& folder, std::string_view address) {
  const std::optional<std::string> name = IconCacheName(address);
  if (!name) return std::nullopt;
  CachedIcon icon;
  if (!fs.ReadFileIn(open, JoinPath(folder, *name), kMostIconBytes, &icon.bytes, &icon.fetched)
           .ok()) {
    return std::nullopt;
  }
  return icon;
}

bool IsFresh(const CachedIcon& icon, FileTime now) {
  // The order of the times is tested before they are subtracted, so an icon dated after `now` is
  // stale and not of negative age.
  return icon.fetched.known() && now.known() && icon.fetched.seconds <= now.seconds &&
         now.seconds - icon.fetched.seconds < kIconKeptSeconds;
}

}  // namespace linkloom
