#include "check/duplicates.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "check/address_parts.h"
#include "platform/ascii.h"
#include "render/credentials.h"

namespace linkloom {
namespace {

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// The parts of `address`, or nothing when it is not scheme://host... (mailto:
// and bare names are not) or does not split (SplitAddress).
std::optional<AddressParts> Parse(std::string_view address) {
  if (address.find("://") == std::string_view::npos) return std::nullopt;
  return SplitAddress(address);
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
  std::string text = parts.scheme + "://";
  if (!parts.user.empty() || !parts.password.empty()) {
    text += parts.user;
    if (!parts.password.empty()) text += ":" + parts.password;
    text += '@';
  }
  text += AsciiLowered(parts.host);
  if (!parts.zone.empty()) text.insert(text.size() - 1, "%25" + parts.zone);
  if (!parts.port.empty() && !IsDefaultPort(parts.scheme, parts.port)) text += ":" + parts.port;
  text += parts.path;
  const std::string query = KeptQuery(parts.query);
  if (!query.empty()) text += "?" + query;
  return text;
}

// An address that does not parse, trimmed, with its scheme (the letters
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
