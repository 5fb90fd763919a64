#pragma once

// Text arrives from shortcut files and file names in whatever encoding their
// writer used. Everything the program holds is UTF-8: bytes that are not valid
// UTF-8 are taken to be Windows-1252, the code page such files usually come from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace linkloom {

bool IsValidUtf8(std::string_view bytes);

// The length of the well-formed UTF-8 sequence that `bytes` starts with (1
// for ASCII, up to 4), or 0 when it starts with none: overlong forms,
// surrogates, values past U+10FFFF and sequences cut short are not one.
std::size_t Utf8SequenceLength(std::string_view bytes);

// Whether every byte is below 0x80.
bool IsAscii(std::string_view bytes);

// Every byte as the Windows-1252 character it stands for, in UTF-8. The five
// bytes the code page leaves undefined map to the control characters of the
// same number, as Windows does.
std::string Windows1252ToUtf8(std::string_view bytes);

// A file or folder name as text: unchanged when valid UTF-8, else converted
// from Windows-1252.
std::string NameToUtf8(std::string_view name);

// UTF-16 text, arriving in pieces of any size, as UTF-8 appended to `out`. A
// code unit or surrogate pair split between pieces is joined; an unpaired
// surrogate, and a lone byte left at the end, become U+FFFD.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}
  void Decode(std::string_view bytes, std::string& out);
  // Ends the text: what is still pending becomes U+FFFD.
  void Finish(std::string& out);

 private:
  void DecodeUnit(std::uint32_t unit, std::string& out);

  bool big_endian_;
  int pending_byte_ = -1;             // the first byte of a unit, when only it arrived
  std::uint32_t high_surrogate_ = 0;  // waiting for its low half
};

// UTF-7 text (RFC 2152) as UTF-8, decoded by the system's converter (the C
// library's iconv; on Windows, MultiByteToWideChar); nothing when the
// converter finds it is not UTF-7.
std::optional<std::string> Utf7ToUtf8(std::string_view utf7);

// The number of characters (code points) in valid UTF-8 text.
std::size_t CountCharacters(std::string_view text);

// Whether `code_point` is a character that must not reach written output
// raw, where it would move, hide or reorder what a reader sees: a C0
// control (tab and line breaks included), DEL, a C1 control, or a
// bidirectional formatting character (U+061C, U+200E, U+200F,
// U+202A-U+202E, U+2066-U+2069).
bool IsControlOrBidiFormatting(char32_t code_point);

// The length in bytes (1 to 3) of the character `text` starts with when it
// is one IsControlOrBidiFormatting names; 0 when it starts with any other,
// with bytes that are not UTF-8, or is empty.
std::size_t ControlOrBidiFormattingLength(std::string_view text);

}  // namespace linkloom
