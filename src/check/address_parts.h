#pragma once

// An address split into its parts, by the same rules on every system: the
// duplicate finder compares addresses by these parts, and its groups must not
// depend on which HTTP library a build links. The rules are those libcurl's
// URL parser followed when the duplicate finder used it, leniencies included,
// so that what was grouped stays grouped. Pure text work: no system calls.

#include <optional>
#include <string>
#include <string_view>

namespace linkloom {

struct AddressParts {
  std::string scheme;    // in lower case
  std::string user;      // as written; empty when none
  std::string password;  // as written; empty when none
  // A name with its %XX escapes decoded; a numeric IPv4 host (hex, octal and
  // shortened forms too) as four decimal numbers; an IPv6 host in brackets, in
  // its shortest form when that is shorter than the written one. Letter case as
  // written. Empty for a file address.
  std::string host;
  std::string zone;      // of an IPv6 host, as written after "%25" (or "%"); else empty
  std::string port;      // decimal without leading zeros; empty when none is written
  std::string path;      // as written; "/" when it has one character or none
  std::string query;     // as written, without its "?"; empty when none
  std::string fragment;  // as written, without its "#"; empty when none
};

// The parts of `address`, or nothing when it does not split:
// - It is at most 8,000,000 bytes and holds no space, control character or NUL.
// - The scheme is 1 to 40 letters, digits, "+", "-" or "." before a ":".
// - 1 to 3 slashes follow, then the authority up to the first "/", "?" or "#":
//   user information up to its first "@" (the user up to the first ":", the
//   password after it; for imap, pop3 and smtp, with or without "s", login
//   options from a ";" on are dropped), a host that is not empty, and after a
//   ":" a port of up to 65535 in digits, or nothing.
// - A host of numbers and "."s only is an IPv4 address if it reads as one.
//   A name holds no space and none of !"#$&'()*+,/:;<=>?@[\]^`{} , also once
//   decoded, and no escaped control character. An IPv6 host is eight groups,
//   "::" standing for one or more, the last two maybe a dotted IPv4 address,
//   then maybe a zone of 1 to 15 characters.
// - A file address has no authority but an empty one, "localhost" or
//   "127.0.0.1" (before a "/"), and no drive letter ("c:" or "c|") starting its
//   path.
// - The query runs from the first "?" to the first "#", the fragment after it.
std::optional<AddressParts> SplitAddress(std::string_view address);

}  // namespace linkloom
