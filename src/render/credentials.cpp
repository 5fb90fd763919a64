#include "render/credentials.h"

#include <algorithm>

namespace linkloom {
namespace {

// `address` with its user information and the "@" after it put in the place
// of `replacement`; unchanged when it has none or no "scheme://".
std::string ReplaceCredentials(std::string_view address, std::string_view replacement) {
  const std::size_t scheme_end = address.find("://");
  if (scheme_end == std::string_view::npos) return std::string(address);
  const std::size_t start = scheme_end + 3;
  const std::size_t end = std::min(address.find_first_of("/?#", start), address.size());
  const std::size_t at = address.substr(0, end).rfind('@');
  if (at == std::string_view::npos || at < start) return std::string(address);
  std::string replaced(address.substr(0, start));
  replaced += replacement;
  replaced += address.substr(at + 1);
  return replaced;
}

}  // namespace

std::string HideCredentials(std::string_view address) {
  return ReplaceCredentials(address, "***@");
}

std::string WithoutCredentials(std::string_view address) { return ReplaceCredentials(address, ""); }

}  // namespace linkloom
