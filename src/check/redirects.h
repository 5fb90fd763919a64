#pragma once

// The text work of following redirects and waiting as asked, by the rules of
// HTTP rather than of any one client library: where a Location leads, and
// when a Retry-After date falls.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace linkloom {

// The scheme `reference` names, in lower case; "" for a relative reference.
std::string SchemeOf(std::string_view reference);

// `reference` (a Location header) resolved against the absolute address
// `base` (RFC 3986, section 5.2): dot segments removed, the fragment of
// `base` never kept. Bytes that may not stand in an address (spaces,
// controls, non-ASCII) are percent-encoded first, as browsers do. Nothing
// when `base` has no scheme.
std::optional<std::string> ResolveReference(std::string_view base, std::string_view reference);

// The seconds since 1970 (UTC) of an HTTP date in any of its three forms:
// "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT" and
// "Sun Nov  6 08:49:37 1994". Nothing when `text` is none of them.
std::optional<std::int64_t> ParseHttpDate(std::string_view text);

}  // namespace linkloom
