#pragma once

// Text arrives from shortcut files and file names in whatever encoding their
// writer used. Everything the program holds is UTF-8: bytes that are not valid
// UTF-8 are taken to be Windows-1252, the code page such files usually come from.

#include <string>
#include <string_view>

namespace linkloom {

bool IsValidUtf8(std::string_view bytes);

// Whether every byte is below 0x80.
bool IsAscii(std::string_view bytes);

// Every byte as the Windows-1252 character it stands for, in UTF-8. The five
// bytes the code page leaves undefined map to the control characters of the
// same number, as Windows does.
std::string Windows1252ToUtf8(std::string_view bytes);

// A file or folder name as text: unchanged when valid UTF-8, else converted
// from Windows-1252.
std::string NameToUtf8(std::string_view name);

// The number of characters (code points) in valid UTF-8 text.
std::size_t CountCharacters(std::string_view text);

// The byte offset of the character at `index`, or text.size() past the end.
std::size_t ByteOffsetOfCharacter(std::string_view text, std::size_t index);

}  // namespace linkloom
