#pragma once

// Reading a macOS ".webloc" file: a property list, in XML or binary form,
// whose top dictionary holds the address as its `URL` string.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "read/shortcut.h"

namespace linkloom {

// The most bytes a ".webloc" file is read for; a real one holds a few hundred.
inline constexpr std::size_t kMostWeblocBytes = 1024 * 1024;

// The `URL` string of the dictionary at the top of the property list
// `bytes`, as text (not valid UTF-8: read as Windows-1252), NUL characters
// dropped and trimmed of spaces, tabs and line ends. Nothing when `bytes`
// are no property list, its top is no dictionary, or that holds no `URL`
// string. An XML list may start with a UTF-8 or UTF-16 byte-order mark.
std::optional<std::string> WeblocUrl(std::string_view bytes);

// Reads the ".webloc" file `path` in the open folder `folder`: its address
// (empty when it holds none, and for a script address) and its time. A
// file larger than kMostWeblocBytes is refused unread.
ShortcutText ReadWebloc(FileSystem& fs, const std::string& path, const WalkFolder& folder);
// The same from the file's bytes, read whole already.
ShortcutText WeblocFromBytes(std::string_view bytes, FileTime modified);

}  // namespace linkloom
