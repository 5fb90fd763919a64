#include "cli/terminal_text.h"

namespace linkloom {
namespace {

// The length of the valid UTF-8 sequence at the start of `text` (2 to 4),
// or 0 when there is none: overlong forms, surrogates and code points past
// U+10FFFF are not valid.
std::size_t MultiByteLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 0 || text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

void AppendHex(std::string& out, unsigned char byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

// Appends the first character of `text`, escaped as needed, to `out`;
// returns the number of bytes it took.
std::size_t AppendOne(std::string_view text, std::string& out) {
  const auto byte = static_cast<unsigned char>(text[0]);
  if (byte == '\n') {
    out += "\\n";
  } else if (byte == '\t') {
    out += "\\t";
  } else if (byte == '\\') {
    out += "\\\\";
  } else if (byte < 0x20 || byte == 0x7F) {
    AppendHex(out, byte);
  } else if (byte < 0x80) {
    out += text[0];
  } else {
    const std::size_t length = MultiByteLength(text);
    if (length == 0) {
      AppendHex(out, byte);
      return 1;
    }
    if (byte == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {  // U+0080 to U+009F
      AppendHex(out, byte);
      AppendHex(out, static_cast<unsigned char>(text[1]));
    } else {
      out.append(text.substr(0, length));
    }
    return length;
  }
  return 1;
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) i += AppendOne(text.substr(i), out);
  return out;
}

}  // namespace linkloom
