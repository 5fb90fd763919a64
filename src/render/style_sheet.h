#pragma once

// The user's own style sheet for the modern page (--css): read whole at each
// run, so that the page always carries the file as it is then.

#include <cstddef>
#include <string>

#include "platform/file_system.h"
#include "platform/status.h"

namespace linkloom {

// The largest style sheet a page takes: 1 MiB.
inline constexpr std::size_t kMostStyleSheetBytes = std::size_t{1} << 20;

// Reads the style sheet at `path` (absolute) through `fs` into *css: a
// regular file of at most kMostStyleSheetBytes bytes of UTF-8 text, without
// its byte-order mark if it has one. Fails with the system's reason, for a
// file too large, or for bytes that are not UTF-8; *css is then empty.
Status ReadStyleSheet(FileSystem& fs, const std::string& path, std::string* css);

}  // namespace linkloom
