/*
 * Checks bytes for well-formed UTF-8 and turns Windows-1252 and UTF-16 into it. A name that passes
 * the check is kept, and one that fails is converted byte by byte. The same strict sequence check
 * serves validation and the search for control characters, and both converters write through one
 * encoder. The UTF-16 decoder carries half-read input from one call to the next, so Finish has to
 * follow the last Decode.
 */
#include "platform/encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace linkloom {
namespace {

// Length of a well-formed UTF-8 sequence starting at `p`, or 0 when the bytes
// there are not one (overlong forms, surrogates and values past U+10FFFF
// included).
std::size_t SequenceLength(const unsigned char* p, const unsigned char* end) {
  // Read before any length check, so callers must pass a `p` below `end`.
  const unsigned char lead = p[0];
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead < 0x80) return 1;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 A0 80 is U+0800, the first character that needs three bytes; ED 9F BF is U+D7FF, the last
    // before the surrogates.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 90 80 80 is U+10000, the first that needs four bytes; F4 8F BF BF is U+10FFFF, the last
    // there is.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the reads of p[1] and beyond, which a sequence cut short would take past the
  // end.
  if (static_cast<std::size_t>(end - p) < length) return 0;
  if (p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Whether the eight bytes at `p` are all below 0x80.
bool EightAsciiBytes(const unsigned char* p) {
  std::uint64_t word;
  // Copied because `p` may not be aligned for a 64-bit read. The mask is the same in each byte, so
  // byte order does not matter.
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080) == 0;
}

// Encodes `cp` without checking it, so callers must replace lone surrogates first. U+20AC becomes
// E2 82 AC.
void AppendCodePoint(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals
// Latin-1.
constexpr std::array<std::uint16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::size_t Utf8SequenceLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  return SequenceLength(p, p + bytes.size());
}

bool IsValidUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return true;  // the usual case, at a glance
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto end = p + bytes.size();
  while (p < end) {
    if (end - p >= 8 && EightAsciiBytes(p)) {  // the usual case
      p += 8;
      continue;
    }
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const std::size_t length = SequenceLength(p, end);
    // A length of 0 has to end the loop, as `p` would otherwise stay where it is.
    if (length == 0) return false;
    p += length;
  }
  return true;
}

bool IsAscii(std::string_view bytes) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto end = p + bytes.size();
  // Under eight bytes, `end - 8` below would point before the text.
  if (bytes.size() < 8) return std::all_of(p, end, [](unsigned char byte) { return byte < 0x80; });
  // Stops with one to eight bytes left. For 21 bytes it tests those at 0 and 8, and the final test
  // covers 13 to 20.
  for (; end - p > 8; p += 8) {
    if (!EightAsciiBytes(p)) return false;
  }
  return EightAsciiBytes(end - 8);  // the last eight, which may overlap those before
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte < 0xA0) {
      AppendCodePoint(out, kHighControls[byte - 0x80]);
    } else {
      AppendCodePoint(out, byte);
    }
  }
  return out;
}

std::string NameToUtf8(std::string_view name) {
  if (IsValidUtf8(name)) return std::string(name);
  return Windows1252ToUtf8(name);
}

void Utf16Decoder::Decode(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (pending_byte_ < 0) {
      pending_byte_ = byte;
      continue;
    }
    const auto first = static_cast<std::uint32_t>(pending_byte_);
    pending_byte_ = -1;
    // The bytes 3D D8 give the unit D83D in little-endian order and 3DD8 in big-endian.
    DecodeUnit(big_endian_ ? (first << 8) | byte : (std::uint32_t{byte} << 8) | first, out);
  }
}

void Utf16Decoder::Finish(std::string& out) {
  // Both can be pending at once, which gives two replacement characters. The surrogate arrived
  // first, and clearing both lets the decoder start a new text.
  if (high_surrogate_ != 0) AppendCodePoint(out, kReplacementCharacter);
  if (pending_byte_ >= 0) AppendCodePoint(out, kReplacementCharacter);
  high_surrogate_ = 0;
  pending_byte_ = -1;
}

void Utf16Decoder::DecodeUnit(std::uint32_t unit, std::string& out) {
  if (high_surrogate_ != 0) {
    const std::uint32_t high = high_surrogate_;
    high_surrogate_ = 0;
    if (IsLowSurrogate(unit)) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
      AppendCodePoint(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      return;
    }
    // No return here: only the waiting half is lost, and the unit that broke the pair is still
    // handled below, where it may itself be a high surrogate.
    AppendCodePoint(out, kReplacementCharacter);
  }
  if (IsHighSurrogate(unit)) {
    high_surrogate_ = unit;
  } else {
    AppendCodePoint(out, IsLowSurrogate(unit) ? kReplacementCharacter : unit);
  }
}

bool IsControlOrBidiFormatting(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F) || code_point == 0x061C ||
         code_point == 0x200E || code_point == 0x200F ||
         (code_point >= 0x202A && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069);
}

std::size_t ControlOrBidiFormattingLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return IsControlOrBidiFormatting(lead) ? 1 : 0;
  // Only these lead bytes begin one: C2 (C1 controls), D8 (U+061C), E2 (the rest).
  if (lead != 0xC2 && lead != 0xD8 && lead != 0xE2) return 0;
  const std::size_t length = Utf8SequenceLength(text);
  if (length == 0) return 0;
  // Keeps the lead byte's payload bits; the leads let through above begin only two- or three-byte
  // sequences. E2 80 AE builds up as 0x2, 0x80, 0x202E.
  char32_t code_point = lead & (length == 2 ? 0x1F : 0x0F);
  for (std::size_t i = 1; i < length; ++i) {
    code_point = (code_point << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  }
  return IsControlOrBidiFormatting(code_point) ? length : 0;
}

std::size_t CountCharacters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    // Continuation bytes have the form 10xxxxxx, so counting the others counts characters.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace linkloom
