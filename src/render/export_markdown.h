#pragma once

// The catalog as Markdown, for notes and wikis: the scanned folder's name as
// the top heading, each subfolder as a heading one level below its folder's
// (past the sixth level, where headings end, as a line in bold), and each
// shortcut that has an address as a list item "- [title](address)".

#include <functional>
#include <string_view>

#include "walk/catalog.h"

namespace linkloom {

// Writes the document through `write`. Titles and names are escaped so that
// CommonMark and the older renderers alike show them as they stand, and
// addresses so that the link is whole: the characters Markdown would read
// as markup are escaped or written as character references, and those an
// address may not hold as it stands are percent-encoded. Titles and names
// are written as shown (ReadableText); in addresses the control and
// bidirectional formatting characters are percent-encoded. LF line ends.
void WriteMarkdownBookmarks(const Catalog& catalog,
                            const std::function<void(std::string_view bytes)>& write);

}  // namespace linkloom
