#pragma once

// Where the icons of the modern page and the exports come from when they
// are written: each shortcut's own icon file, and the icon cache. Reading
// is all it does; nothing is asked of any site (that is `--fetch-icons`).

#include <string>

#include "platform/file_system.h"
#include "render/icon_prefetch.h"
#include "render/link_marks.h"
#include "walk/catalog.h"

namespace linkloom {

// Gives each link of `catalog` its icon in `marks`, as a data: address:
// - its shortcut's IconFile, when that names a local ".ico", ".png" or
//   ".gif" file (a path, absolute or from the shortcut's own folder, or a
//   file: address without a host) whose bytes are such an image
//   (IconDataAddress);
// - else the icon the cache in `cache_folder` holds for the link's site,
//   however long ago it was fetched (empty `cache_folder`: no cache).
// A file that cannot be read or is not an icon is passed over quietly, and
// each file is read once, however many links name it; the cache's entries
// `prefetched` read during the scan are not read again, but taken from it.
// Returns the number of links given an icon.
std::size_t FindLinkIcons(const Catalog& catalog, FileSystem& fs, const std::string& cache_folder,
                          LinkMarks& marks, IconPrefetch* prefetched = nullptr);

// The local file `icon_file` names, for a shortcut whose own file is at
// `shortcut_path`, when it is one the page may embed (see FindLinkIcons);
// empty otherwise: a web address, a network share, another kind of file.
std::string LocalIconPath(std::string_view icon_file, std::string_view shortcut_path);

}  // namespace linkloom
