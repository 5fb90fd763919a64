#pragma once

// The numeric hosts an address may name, each read in any of the forms it may
// be written in and given in one form, so that the duplicate finder sees one
// host where the forms differ (AddressParts).

#include <optional>
#include <string>
#include <string_view>

namespace linkloom {

// `host` as four decimal numbers when it is one to four numbers separated by
// "."s, each read as C's strtoul reads with base 0 ("0x" and hex digits, "0"
// and octal digits, or decimal digits), the last filling the bytes the others
// leave ("127.1" is 127.0.0.1, "2130706433" too); nothing for any other host.
std::optional<std::string> NumericIpv4Host(std::string_view host);

struct Ipv6Host {
  // In brackets: the shortest form (lower-case hex without leading zeros, the
  // first longest run of two or more zero groups as "::", a dotted IPv4 address
  // after six zero groups, or five and ffff) when that is shorter than the
  // written one; else as written.
  std::string address;
  std::string zone;  // as written after "%25" (or "%"); empty when none
};

// `host`, "[" address ("%" zone) "]" with nothing after the first "]", or
// nothing when the address is not eight groups of one to four hex digits ("::"
// standing for one or more zero groups, the last two maybe a dotted IPv4
// address without leading zeros) or a zone is not 1 to 15 characters.
std::optional<Ipv6Host> ReadIpv6Host(std::string_view host);

}  // namespace linkloom
