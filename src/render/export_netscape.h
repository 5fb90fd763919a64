#pragma once

// The Netscape bookmark file: the HTML form every browser imports and
// exports bookmarks in, read by some importers line by line and by others
// as HTML, so each element is written on a line of its own and all text is
// escaped.

#include <functional>
#include <string_view>

#include "render/link_marks.h"
#include "walk/catalog.h"

namespace linkloom {

// Writes the catalog as a bookmark file through `write`: the scanned
// folder's shortcuts and subfolders at the top level, each subfolder as a
// heading followed by its own list (empty or not), each shortcut with an
// address as a link. Titles and names are written as shown (ReadableText),
// addresses with their control and bidirectional formatting characters
// percent-encoded, all of it escaped, so that no line is cut. Times are the
// files' modification times in seconds, left out when not known; ICON_URI
// is given for an http or https IconFile, and ICON for a link that has an
// icon in `marks` (a data: address). UTF-8, LF line ends.
void WriteNetscapeBookmarks(const Catalog& catalog,
                            const std::function<void(std::string_view bytes)>& write,
                            const LinkMarks* marks = nullptr);

}  // namespace linkloom
