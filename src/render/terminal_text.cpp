#include "render/terminal_text.h"

#include "platform/encoding.h"
#include "platform/path_text.h"

namespace linkloom {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

// The code point of a valid UTF-8 sequence of two or three bytes; 0 for
// any other length.
char32_t CodePoint(std::string_view sequence) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(sequence[i] & 0x3F); };
  if (sequence.size() == 2) return (static_cast<char32_t>(sequence[0] & 0x1F) << 6) | byte(1);
  if (sequence.size() == 3) {
    return (static_cast<char32_t>(sequence[0] & 0x0F) << 12) | (byte(1) << 6) | byte(2);
  }
  return 0;
}

void AppendCodePoint(std::string& out, char32_t c) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 0xF];
}

// Appends the first character of `text`, escaped as needed, to `out`;
// returns the number of bytes it took. A backslash is doubled unless
// `keep_backslash`.
std::size_t AppendOne(std::string_view text, std::string& out, bool keep_backslash) {
  const auto byte = static_cast<unsigned char>(text[0]);
  if (byte == '\n') {
    out += "\\n";
  } else if (byte == '\t') {
    out += "\\t";
  } else if (byte == '\\') {
    out += keep_backslash ? "\\" : "\\\\";
  } else if (byte < 0x20 || byte == 0x7F) {
    AppendHex(out, byte);
  } else if (byte < 0x80) {
    out += text[0];
  } else {
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) {
      AppendHex(out, byte);
      return 1;
    }
    const char32_t code_point = CodePoint(text.substr(0, length));
    if (byte == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {  // U+0080 to U+009F
      AppendHex(out, byte);
      AppendHex(out, static_cast<unsigned char>(text[1]));
    } else if (ControlOrBidiFormattingLength(text) != 0) {
      AppendCodePoint(out, code_point);  // past the C1 controls, a bidirectional mark
    } else {
      out.append(text.substr(0, length));
    }
    return length;
  }
  return 1;
}

std::string EscapedAs(std::string_view text, bool keep_backslash) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) i += AppendOne(text.substr(i), out, keep_backslash);
  return out;
}

}  // namespace

std::string Escaped(std::string_view text) { return EscapedAs(text, false); }

std::string EscapedPath(std::string_view path) { return EscapedAs(path, PathSeparator() == '\\'); }

}  // namespace linkloom
