#pragma once

// Text from outside the program (paths, names, stored values) as the command
// line prints it: nothing in it can move the cursor, end a line or be taken
// for a line of the program's own.

#include <string>
#include <string_view>

namespace linkloom {

// `text` with "\n" for a line feed, "\t" for a tab, "\\" for a backslash and
// "\xHH" for every other control character (C0, DEL, and C1 as its two
// UTF-8 bytes) and for every byte that is not part of valid UTF-8. All
// other text, non-ASCII letters included, is kept.
std::string Escaped(std::string_view text);

}  // namespace linkloom
