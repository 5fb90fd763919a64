#pragma once

// Text from outside the program (paths, names, stored values) as the command
// line prints it: nothing in it can move the cursor, end a line or be taken
// for a line of the program's own.

#include <string>
#include <string_view>

namespace linkloom {

// `text` with "\n" for a line feed, "\t" for a tab, "\\" for a backslash,
// "\xHH" for every other control character (C0, DEL, and C1 as its two
// UTF-8 bytes) and for every byte that is not part of valid UTF-8, and
// "\uHHHH" for the bidirectional formatting characters (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069), which would reorder what
// follows them. All other text, non-ASCII letters included, is kept.
std::string Escaped(std::string_view text);

// A path as Escaped shows it, but on Windows with its backslashes as they
// are: there they separate its folders, and a Windows user reads
// "C:\Users\me" as a path and "C:\\Users\\me" as something else.
std::string EscapedPath(std::string_view path);

}  // namespace linkloom
