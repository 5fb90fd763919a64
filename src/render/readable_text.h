#pragma once

// Text from outside (titles, folder names, addresses) as the pages and the
// exports write it: no control character and no bidirectional formatting
// character (IsControlOrBidiFormatting) reaches a page or a file raw, where
// it would move the cursor of a terminal showing the file, end a line for
// an importer that reads lines, or reorder what a reader sees.

#include <string>
#include <string_view>

namespace linkloom {

// A title or folder name as a reader is shown it: each run of control and
// bidirectional formatting characters is dropped, except that a run holding
// a tab or a line break (LF, VT, FF, CR, NEL) between two characters that
// are not spaces becomes one space, as it separated two words. Gives a view
// of `text` when it holds none of them, else of `*storage`, which it fills.
std::string_view ReadableText(std::string_view text, std::string* storage);

// An address with each control and bidirectional formatting character
// percent-encoded (every byte of its UTF-8 as %XX), as a browser encodes an
// address, so that the link is kept whole. Gives a view of `address` when
// it holds none of them, else of `*storage`, which it fills.
std::string_view AddressWithFormattingEncoded(std::string_view address, std::string* storage);

// Whether `text` holds a byte of 0x80 or above that either function above
// keeps: one outside the characters they drop or encode.
bool HasNonAsciiBesidesFormatting(std::string_view text);

}  // namespace linkloom
