#include "check/duplicates.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

#include "check/link_check.h"
#include "platform/ascii.h"

namespace linkloom {
namespace {

// The parts of an address that libcurl's URL parser found, as written but
// for what it normalises itself (IPv6 hosts, the port's digits).
struct AddressParts {
  std::string scheme, user, password, host, zone, port, path, query;
};

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// One part, or empty when the address has none.
std::string Part(CURLU* url, CURLUPart which) {
  char* value = nullptr;
  if (curl_url_get(url, which, &value, 0) != CURLUE_OK || value == nullptr) return {};
  std::string text = value;
  curl_free(value);
  return text;
}

// The parts of `address`, or nothing when libcurl cannot parse it as
// scheme://host... (it refuses mailto:, bare names, spaces and control
// characters). Any scheme is accepted; dot segments in the path are kept.
std::optional<AddressParts> Parse(std::string_view address) {
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  const std::string text(address);
  if (!url || address.find("://") == std::string_view::npos ||
      curl_url_set(url.get(), CURLUPART_URL, text.c_str(),
                   CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) != CURLUE_OK) {
    return std::nullopt;
  }
  AddressParts parts{Part(url.get(), CURLUPART_SCHEME),   Part(url.get(), CURLUPART_USER),
                     Part(url.get(), CURLUPART_PASSWORD), Part(url.get(), CURLUPART_HOST),
                     Part(url.get(), CURLUPART_ZONEID),   Part(url.get(), CURLUPART_PORT),
                     Part(url.get(), CURLUPART_PATH),     Part(url.get(), CURLUPART_QUERY)};
  return parts;
}

bool IsDefaultPort(std::string_view scheme, std::string_view port) {
  return (scheme == "http" && port == "80") || (scheme == "https" && port == "443") ||
         (scheme == "ftp" && port == "21");
}

// Parameters that only say where a visitor came from.
bool IsTrackingParameter(std::string_view parameter) {
  const std::string_view name = parameter.substr(0, parameter.find('='));
  return name.starts_with("utm_") || name == "fbclid" || name == "gclid";
}

// The query without tracking parameters, the others in their order.
std::string KeptQuery(std::string_view query) {
  std::string kept;
  while (!query.empty()) {
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view parameter = query.substr(0, end);
    if (!parameter.empty() && !IsTrackingParameter(parameter)) {
      if (!kept.empty()) kept += '&';
      kept += parameter;
    }
    query.remove_prefix(std::min(end + 1, query.size()));
  }
  return kept;
}

std::string Compose(const AddressParts& parts) {
  const std::string scheme = AsciiLowered(parts.scheme);
  std::string text = scheme + "://";
  if (!parts.user.empty() || !parts.password.empty()) {
    text += parts.user;
    if (!parts.password.empty()) text += ":" + parts.password;
    text += '@';
  }
  text += AsciiLowered(parts.host);
  if (!parts.zone.empty()) text.insert(text.size() - 1, "%25" + parts.zone);
  if (!parts.port.empty() && !IsDefaultPort(scheme, parts.port)) text += ":" + parts.port;
  text += parts.path.empty() ? "/" : parts.path;
  const std::string query = KeptQuery(parts.query);
  if (!query.empty()) text += "?" + query;
  return text;
}

// An address libcurl cannot parse, trimmed, with its scheme (the letters
// before the first colon, if any) in lower case.
std::string AsWritten(std::string_view address) {
  const std::size_t colon = address.find(':');
  const bool has_scheme = colon != std::string_view::npos && colon > 0 &&
                          std::all_of(address.begin(), address.begin() + colon, [](char c) {
                            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                   (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
                          });
  if (!has_scheme) return std::string(address);
  return AsciiLowered(address.substr(0, colon)) + std::string(address.substr(colon));
}

}  // namespace

std::string NormalizedAddress(std::string_view address) {
  const std::string_view trimmed = Trimmed(address);
  if (const std::optional<AddressParts> parts = Parse(trimmed)) return Compose(*parts);
  return AsWritten(trimmed);
}

std::vector<DuplicateGroup> FindDuplicates(const Catalog& catalog) {
  std::vector<DuplicateGroup> groups;  // one for every address, repeated or not
  std::unordered_map<std::string, std::size_t> group_of;
  for (std::size_t index = 1; index < catalog.size(); ++index) {
    const Catalog::Entry& entry = catalog[index];
    if (entry.kind != EntryKind::kLink || Trimmed(entry.address).empty()) continue;
    std::string normalized = NormalizedAddress(entry.address);
    const auto [found, added] = group_of.try_emplace(normalized, groups.size());
    if (added) groups.push_back({HideCredentials(normalized), {}});
    groups[found->second].entries.push_back(index);
  }
  std::erase_if(groups, [](const DuplicateGroup& group) { return group.entries.size() < 2; });
  return groups;
}

}  // namespace linkloom
