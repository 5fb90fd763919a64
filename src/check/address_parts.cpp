#include "check/address_parts.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "check/ip_hosts.h"
#include "platform/ascii.h"

namespace linkloom {
namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::size_t kLongestAddress = 8'000'000;
constexpr std::size_t kLongestScheme = 40;
// What a host name may not hold, also once its escapes are decoded.
constexpr std::string_view kNotInNames = " \r\n\t/:#?!@{}[]\\$'\"^`*<>=;,+&()";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The value of `c` as a hex digit, or -1.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool HasSpaceOrControl(std::string_view address) {
  return std::any_of(address.begin(), address.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
}

// The length of the scheme before the address's first ":"; 0 when it has none.
std::size_t SchemeLength(std::string_view address) {
  const auto in_scheme = [](char c) {
    return IsLetter(c) || IsDigit(c) || c == '+' || c == '-' || c == '.';
  };
  std::size_t length = 0;
  while (length < address.size() && length < kLongestScheme && in_scheme(address[length])) ++length;
  return length < address.size() && address[length] == ':' ? length : 0;
}

// The path, query and fragment from what follows the authority.
void SplitPath(std::string_view rest, AddressParts& parts) {
  if (const std::size_t hash = rest.find('#'); hash != kNone) {
    parts.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != kNone) {
    parts.query = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  parts.path = rest.size() <= 1 ? "/" : std::string(rest);
}

// Schemes whose user information may end in login options after a ";".
bool HasLoginOptions(std::string_view scheme) {
  static constexpr std::string_view kSchemes[] = {"imap",  "imaps", "pop3",
                                                  "pop3s", "smtp",  "smtps"};
  return std::find(std::begin(kSchemes), std::end(kSchemes), scheme) != std::end(kSchemes);
}

// The user up to the first ":" (or login options), the password after it.
void SplitUserInformation(std::string_view information, AddressParts& parts) {
  const std::size_t colon = information.find(':');
  const std::size_t options = HasLoginOptions(parts.scheme) ? information.find(';') : kNone;
  parts.user = information.substr(0, std::min(colon, options));
  if (colon == kNone) return;
  const std::size_t end = options != kNone && options > colon ? options : information.size();
  parts.password = information.substr(colon + 1, end - colon - 1);
}

// `text` as a port in `port`, without leading zeros: false unless it is
// decimal digits for at most 65535. An empty `text` is no port.
bool ReadPort(std::string_view text, std::string& port) {
  if (text.empty()) return true;
  long value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
    if (value > 65535) return false;
  }
  port = std::to_string(value);
  return true;
}

// The host before the port, which goes to `parts`; false for a bad port or
// for more than a port after an IPv6 host's "]".
bool SplitPort(std::string_view authority, std::string_view& host, AddressParts& parts) {
  std::size_t colon = authority.find(':');
  if (authority.starts_with('[')) {
    colon = authority.find(']');
    if (colon == kNone) return false;
    ++colon;
    if (colon < authority.size() && authority[colon] != ':') return false;
  }
  host = authority.substr(0, colon);
  return colon >= authority.size() || ReadPort(authority.substr(colon + 1), parts.port);
}

// A host name with its %XX escapes decoded (a "%" without two hex digits
// stays); nothing when an escape stands for a control character or the name
// holds a character of kNotInNames.
std::optional<std::string> DecodedName(std::string_view host) {
  std::string name;
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (host[i] == '%' && i + 2 < host.size() && HexValue(host[i + 1]) >= 0 &&
        HexValue(host[i + 2]) >= 0) {
      const int byte = HexValue(host[i + 1]) * 16 + HexValue(host[i + 2]);
      if (byte < 0x20) return std::nullopt;
      name += static_cast<char>(byte);
      i += 2;
    } else {
      name += host[i];
    }
  }
  if (name.find_first_of(kNotInNames) != kNone) return std::nullopt;
  return name;
}

// User information, host and port, into `parts`.
bool SplitAuthority(std::string_view authority, AddressParts& parts) {
  if (const std::size_t at = authority.find('@'); at != kNone) {
    SplitUserInformation(authority.substr(0, at), parts);
    authority.remove_prefix(at + 1);
  }
  std::string_view host;
  if (!SplitPort(authority, host, parts) || host.empty()) return false;
  if (host.starts_with('[')) {
    std::optional<Ipv6Host> ipv6 = ReadIpv6Host(host);
    if (!ipv6) return false;
    parts.host = std::move(ipv6->address);
    parts.zone = std::move(ipv6->zone);
    return true;
  }
  if (std::optional<std::string> ipv4 = NumericIpv4Host(host)) {
    parts.host = std::move(*ipv4);
    return true;
  }
  std::optional<std::string> name = DecodedName(host);
  if (name) parts.host = std::move(*name);
  return name.has_value();
}

// What follows "scheme:": one to three slashes, an authority, the path.
bool SplitHierarchical(std::string_view rest, AddressParts& parts) {
  const std::size_t slashes = std::min(rest.find_first_not_of('/'), rest.size());
  if (slashes < 1 || slashes > 3) return false;
  rest.remove_prefix(slashes);
  const std::size_t end = std::min(rest.find_first_of("/?#"), rest.size());
  if (end == 0 || !SplitAuthority(rest.substr(0, end), parts)) return false;
  SplitPath(rest.substr(end), parts);
  return true;
}

// "c:" or "c|" before a slash, a backslash or the end of the address.
bool StartsWithDrive(std::string_view text) {
  return text.size() >= 2 && IsLetter(text[0]) && (text[1] == ':' || text[1] == '|') &&
         (text.size() == 2 || text[2] == '/' || text[2] == '\\');
}

// What follows "file:": an authority only if it is empty, "localhost" or
// "127.0.0.1", none of which names a host; no drive letter; the path.
bool SplitFile(std::string_view rest, AddressParts& parts) {
  if (rest.size() < 2) return false;
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    if (!rest.starts_with('/') && !StartsWithDrive(rest)) {
      if (!StartsWithIgnoringAsciiCase(rest, "localhost/") &&
          !StartsWithIgnoringAsciiCase(rest, "127.0.0.1/")) {
        return false;
      }
      rest.remove_prefix(9);
    }
  }
  if (StartsWithDrive(rest) || (rest.starts_with('/') && StartsWithDrive(rest.substr(1)))) {
    return false;
  }
  SplitPath(rest, parts);
  return true;
}

}  // namespace

std::optional<AddressParts> SplitAddress(std::string_view address) {
  const std::size_t scheme = SchemeLength(address);
  if (scheme == 0 || address.size() > kLongestAddress || HasSpaceOrControl(address)) {
    return std::nullopt;
  }
  AddressParts parts;
  parts.scheme = AsciiLowered(address.substr(0, scheme));
  const std::string_view rest = address.substr(scheme + 1);
  const bool split =
      parts.scheme == "file" ? SplitFile(rest, parts) : SplitHierarchical(rest, parts);
  if (!split) return std::nullopt;
  return parts;
}

namespace {}  // namespace

}  // namespace linkloom
