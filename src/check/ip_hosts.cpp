#include "check/ip_hosts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace linkloom {
namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::size_t kLongestZone = 15;

using Ipv6Groups = std::array<std::uint16_t, 8>;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of `c` as a digit of `base` (8, 10 or 16), or -1.
int DigitValue(char c, int base) {
  int value = -1;
  if (IsDigit(c)) {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < base ? value : -1;
}

// A number at the start of `text`, read as C's strtoul reads with base 0:
// "0x" and hex digits, "0" and octal digits, or decimal digits; `text` is
// left after it. Nothing unless `text` starts with a digit and the number
// fits in 32 bits.
std::optional<std::uint32_t> ReadIpv4Number(std::string_view& text) {
  if (text.empty() || !IsDigit(text[0])) return std::nullopt;
  int base = 10;
  if (text[0] == '0') {
    const bool hex =
        text.size() > 2 && (text[1] == 'x' || text[1] == 'X') && DigitValue(text[2], 16) >= 0;
    base = hex ? 16 : 8;
    if (hex) text.remove_prefix(2);
  }
  std::uint64_t value = 0;
  while (!text.empty() && DigitValue(text[0], base) >= 0) {
    value = value * base + DigitValue(text[0], base);
    if (value > 0xffffffffu) return std::nullopt;
    text.remove_prefix(1);
  }
  return static_cast<std::uint32_t>(value);
}

std::string Dotted(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xff) + "." +
         std::to_string((address >> 8) & 0xff) + "." + std::to_string(address & 0xff);
}

// `text`, the last piece of an IPv6 address, as a dotted IPv4 address: four
// decimal numbers up to 255 without leading zeros, appended as two groups.
bool AppendIpv4Groups(std::string_view text, std::vector<std::uint16_t>& groups) {
  std::array<unsigned, 4> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t dot = text.find('.');
    const std::string_view number = text.substr(0, dot);
    if ((dot == kNone) != (i == 3) || number.empty() || number.size() > 3 ||
        !std::all_of(number.begin(), number.end(), IsDigit) ||
        (number.size() > 1 && number[0] == '0')) {
      return false;
    }
    for (const char c : number) bytes[i] = bytes[i] * 10 + (c - '0');
    if (bytes[i] > 255) return false;
    text.remove_prefix(dot == kNone ? text.size() : dot + 1);
  }
  groups.push_back(static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]));
  groups.push_back(static_cast<std::uint16_t>(bytes[2] << 8 | bytes[3]));
  return true;
}

// Appends the groups of `text`, one to four hex digits each between single
// ":"s, to `groups`; the last may be a dotted IPv4 address when `ends` says
// that `text` ends the address. Empty `text` holds no groups.
bool AppendIpv6Groups(std::string_view text, bool ends, std::vector<std::uint16_t>& groups) {
  while (!text.empty()) {
    const std::size_t colon = text.find(':');
    const std::string_view piece = text.substr(0, colon);
    if (colon == kNone && ends && piece.find('.') != kNone) return AppendIpv4Groups(piece, groups);
    const auto is_hex = [](char c) { return DigitValue(c, 16) >= 0; };
    if (piece.empty() || piece.size() > 4 || !std::all_of(piece.begin(), piece.end(), is_hex)) {
      return false;
    }
    unsigned group = 0;
    for (const char c : piece) group = group * 16 + DigitValue(c, 16);
    groups.push_back(static_cast<std::uint16_t>(group));
    if (colon == kNone) return true;
    text.remove_prefix(colon + 1);
    if (text.empty()) return false;  // a ":" at the end
  }
  return true;
}

// The eight groups of an IPv6 address (hex digits, ":" and "." only), where
// one "::" stands for one or more zero groups; nothing if it is not one.
std::optional<Ipv6Groups> ReadIpv6Address(std::string_view text) {
  std::vector<std::uint16_t> head;
  std::vector<std::uint16_t> tail;
  const std::size_t gap = text.find("::");
  if (gap == kNone) {
    if (!AppendIpv6Groups(text, true, head) || head.size() != 8) return std::nullopt;
  } else if (!AppendIpv6Groups(text.substr(0, gap), false, head) ||
             !AppendIpv6Groups(text.substr(gap + 2), true, tail) || head.size() + tail.size() > 7) {
    return std::nullopt;
  }
  Ipv6Groups groups{};
  std::copy(head.begin(), head.end(), groups.begin());
  std::copy(tail.begin(), tail.end(), groups.end() - static_cast<std::ptrdiff_t>(tail.size()));
  return groups;
}

// The first of the longest runs of two or more zero groups: {start, length},
// or {0, 0} when there is none.
std::pair<std::size_t, std::size_t> LongestZeroRun(const Ipv6Groups& groups) {
  std::pair<std::size_t, std::size_t> longest{0, 0};
  for (std::size_t start = 0; start < groups.size();) {
    std::size_t end = start;
    while (end < groups.size() && groups[end] == 0) ++end;
    if (end - start >= 2 && end - start > longest.second) longest = {start, end - start};
    start = end + 1;
  }
  return longest;
}

std::string Hex(unsigned value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

// `groups` in their shortest form: hex in lower case without leading zeros,
// the first longest run of zero groups as "::", and the last two groups as a
// dotted IPv4 address after six zero groups, or five and ffff.
std::string Ipv6Text(const Ipv6Groups& groups) {
  const auto [start, length] = LongestZeroRun(groups);
  const bool ipv4 =
      length > 0 && start == 0 && (length == 6 || (length == 5 && groups[5] == 0xffff));
  std::string text;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (length > 0 && i >= start && i < start + length) {
      if (i == start) text += ':';
      continue;
    }
    if (i != 0) text += ':';
    if (i == 6 && ipv4) {
      return text + Dotted(static_cast<std::uint32_t>(groups[6]) << 16 | groups[7]);
    }
    text += Hex(groups[i]);
  }
  if (length > 0 && start + length == groups.size()) text += ':';
  return text;
}

}  // namespace

std::optional<std::string> NumericIpv4Host(std::string_view host) {
  std::array<std::uint32_t, 4> numbers{};
  std::size_t count = 0;
  for (;;) {
    const std::optional<std::uint32_t> number = ReadIpv4Number(host);
    if (!number) return std::nullopt;
    numbers[count++] = *number;
    if (host.empty()) break;
    if (host[0] != '.' || count == numbers.size()) return std::nullopt;
    host.remove_prefix(1);
  }
  const std::size_t last_bits = 32 - 8 * (count - 1);
  std::uint32_t address = numbers[count - 1];
  if (last_bits < 32 && (address >> last_bits) != 0) return std::nullopt;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 0xff) return std::nullopt;
    address |= numbers[i] << (24 - 8 * i);
  }
  return Dotted(address);
}

std::optional<Ipv6Host> ReadIpv6Host(std::string_view host) {
  // "[::]" is the shortest.
  if (host.size() < 4 || host.front() != '[' || host.find(']') != host.size() - 1) {
    return std::nullopt;
  }
  Ipv6Host ipv6;
  const std::string_view inside = host.substr(1, host.size() - 2);
  const std::size_t end =
      std::min(inside.find_first_not_of("0123456789abcdefABCDEF:."), inside.size());
  if (end < inside.size()) {
    if (inside[end] != '%') return std::nullopt;
    std::string_view zone = inside.substr(end + 1);
    if (zone.size() > 2 && zone.starts_with("25")) zone.remove_prefix(2);
    if (zone.empty() || zone.size() > kLongestZone) return std::nullopt;
    ipv6.zone = zone;
  }
  const std::string_view written = inside.substr(0, end);
  const std::optional<Ipv6Groups> groups = ReadIpv6Address(written);
  if (!groups) return std::nullopt;
  const std::string shortest = Ipv6Text(*groups);
  ipv6.address = "[" + std::string(shortest.size() < written.size() ? shortest : written) + "]";
  return ipv6;
}

}  // namespace linkloom
