#pragma once

// The catalog as one JSON document, for programs:
//   {"folder": PATH, "generated": TIME, "children": [CHILD, ...]}
// where each CHILD is a folder
//   {"type": "folder", "name", "modified", "children": [...]}
// or a shortcut that has an address
//   {"type": "link", "title", "url", "file", "modified", "icon", "icon_data"}.
// Times are UTC in ISO 8601 to the second ("2026-12-13T14:05:09Z"), or null
// when unknown; "file" is the shortcut's file name in its folder, "icon" its
// IconFile value or null. All text is UTF-8: names that are not are read as
// Windows-1252.

#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "render/link_marks.h"
#include "walk/catalog.h"

namespace linkloom {

// Writes the document through `write`, one child a line and without
// indentation, so that its size grows only with the number of entries
// however deep they lie. `generated` is the time of the export; a link's
// "icon_data" is its icon in `marks` (a data: address), or null.
void WriteJsonBookmarks(const Catalog& catalog, FileTime generated,
                        const std::function<void(std::string_view bytes)>& write,
                        const LinkMarks* marks = nullptr);

// `time` in UTC as ISO 8601 to the second ("2026-12-13T14:05:09Z"); empty
// when it is unknown or outside the years 1 to 9999.
std::string IsoTime(FileTime time);

}  // namespace linkloom
