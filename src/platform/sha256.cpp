#include "platform/sha256.h"

namespace linkloom {

std::string Sha256Base64(std::string_view bytes) {
  const std::array<std::uint8_t, 32> digest = Sha256(bytes);
  return Base64(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string Base64(std::string_view bytes) {
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  encoded.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const auto a = static_cast<unsigned char>(bytes[at]);
    const auto b = static_cast<unsigned char>(bytes[at + 1]);
    const auto c = static_cast<unsigned char>(bytes[at + 2]);
    encoded += kDigits[a >> 2];
    encoded += kDigits[((a & 0x03) << 4) | (b >> 4)];
    encoded += kDigits[((b & 0x0F) << 2) | (c >> 6)];
    encoded += kDigits[c & 0x3F];
  }
  if (const std::size_t left = bytes.size() - at; left > 0) {
    const auto a = static_cast<unsigned char>(bytes[at]);
    const auto b = left > 1 ? static_cast<unsigned char>(bytes[at + 1]) : 0;
    encoded += kDigits[a >> 2];
    encoded += kDigits[((a & 0x03) << 4) | (b >> 4)];
    encoded += left > 1 ? kDigits[(b & 0x0F) << 2] : '=';
    encoded += '=';
  }
  return encoded;
}

}  // namespace linkloom
