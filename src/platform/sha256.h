#pragma once

// SHA-256 (FIPS 180-4) of a text, and its Base64 form (Base64 serves data:
// addresses too), as a page's
// Content-Security-Policy names the inline style and script it allows.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace linkloom {

std::array<std::uint8_t, 32> Sha256(std::string_view bytes);

// The digest of `bytes` in Base64 with padding (RFC 4648).
std::string Sha256Base64(std::string_view bytes);

// `bytes` in Base64 with padding (RFC 4648).
std::string Base64(std::string_view bytes);

}  // namespace linkloom
