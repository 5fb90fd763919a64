#include "render/readable_text.h"

#include <cstdio>

#include "platform/encoding.h"

namespace linkloom {
namespace {

// Whether the character of `length` bytes at the start of `text` breaks a
// line or separates words: tab, LF, VT, FF, CR or NEL (U+0085).
bool IsBreak(std::string_view text, std::size_t length) {
  if (length == 2) return text[1] == '\x85';
  return text[0] >= '\t' && text[0] <= '\r';
}

// Whether `byte` may begin a control or bidirectional formatting character:
// a look at each byte before the closer one at the few that may.
bool MayBeginFormatting(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || byte == 0xC2 || byte == 0xD8 || byte == 0xE2;
}

// The offset of the first control or bidirectional formatting character in
// `text` at or after `from`, or text.size().
std::size_t NextFormatting(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (MayBeginFormatting(static_cast<unsigned char>(text[i])) &&
        ControlOrBidiFormattingLength(text.substr(i)) != 0) {
      return i;
    }
  }
  return text.size();
}

// Whether putting `after` right behind `before` could make one character of
// pieces that were not one: a non-ASCII byte meeting a continuation byte.
// Only broken text does this (whole characters end before a lead byte or
// ASCII); a space between keeps a dropped character from being reassembled.
bool JoinsBrokenPieces(std::string_view before, std::string_view after) {
  return !before.empty() && static_cast<unsigned char>(before.back()) >= 0x80 && !after.empty() &&
         (static_cast<unsigned char>(after.front()) & 0xC0) == 0x80;
}

}  // namespace

std::string_view ReadableText(std::string_view text, std::string* storage) {
  std::size_t at = NextFormatting(text, 0);
  if (at == text.size()) return text;
  storage->assign(text.substr(0, at));
  while (at < text.size()) {
    bool separates = false;
    std::size_t end = at;  // past the run of formatting characters
    for (std::size_t length; (length = ControlOrBidiFormattingLength(text.substr(end))) != 0;) {
      separates = separates || IsBreak(text.substr(end), length);
      end += length;
    }
    if (separates && at > 0 && text[at - 1] != ' ' && end < text.size() && text[end] != ' ') {
      *storage += ' ';
    } else if (JoinsBrokenPieces(*storage, text.substr(end))) {
      *storage += ' ';
    }
    at = NextFormatting(text, end);
    storage->append(text.substr(end, at - end));
  }
  return *storage;
}

std::string_view AddressWithFormattingEncoded(std::string_view address, std::string* storage) {
  std::size_t at = NextFormatting(address, 0);
  if (at == address.size()) return address;
  storage->assign(address.substr(0, at));
  while (at < address.size()) {
    const std::size_t length = ControlOrBidiFormattingLength(address.substr(at));
    for (std::size_t i = 0; i < length; ++i) {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(address[at + i]));
      *storage += code;
    }
    const std::size_t next = NextFormatting(address, at + length);
    storage->append(address.substr(at + length, next - at - length));
    at = next;
  }
  return *storage;
}

bool HasNonAsciiBesidesFormatting(std::string_view text) {
  if (IsAscii(text)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x80) continue;
    const std::size_t length = ControlOrBidiFormattingLength(text.substr(i));
    if (length == 0) return true;
    i += length - 1;
  }
  return false;
}

}  // namespace linkloom
