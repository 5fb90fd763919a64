#pragma once

// What the scanner takes out of one shortcut file: its title from the file's
// name and its target from the file's text.

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace linkloom {

// `text` without leading and trailing spaces (code 32 only).
std::string_view TrimSpaces(std::string_view text);

// The target a line carries: from the first occurrence of the first keyword
// that occurs, taken in the order "https", "ftp:", "gopher:", "http", to the
// end of the line, trimmed. Case counts. Nothing when no keyword occurs.
std::optional<std::string_view> FindTarget(std::string_view line);

// The title of a shortcut file: its name without the four characters of its
// extension, as text, trimmed.
std::string TitleFromFileName(std::string_view file_name);

// The target of a shortcut file: that of the last line that carries one, as
// text (a file that is not valid UTF-8 is read as Windows-1252); empty when
// no line carries one. `status` tells whether the whole file could be read;
// a target found before a read error stands.
struct ShortcutText {
  std::string target;
  Status status;
};
ShortcutText ReadShortcutTarget(FileSystem& fs, const std::string& path);

}  // namespace linkloom
