#pragma once

// The renderers: what the program writes, as functions of what to write
// (the options, the catalog, the time) that hand their bytes to a sink in
// order; and the one routine that puts a renderer's bytes in place of a
// file. Standard output, a device or a pipe is just another sink.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"
#include "render/modern_page.h"
#include "render/page_lines.h"
#include "walk/catalog.h"

namespace linkloom {

// Takes a renderer's bytes, in order.
using ByteSink = std::function<void(std::string_view bytes)>;

// A renderer bound to what it renders: writes it all to the sink given.
using Rendering = std::function<void(const ByteSink& sink)>;

// The page of `catalog` in `style`: the classic page (lines ending in CR LF,
// a UTF-8 byte-order mark first when any byte is 0x80 or above) or the
// modern page, with `extras`. `created` is the time stamp's text.
void RenderPage(PageStyle style, const PageOptions& options, const Catalog& catalog,
                std::string_view created, const ByteSink& sink,
                const ModernPageExtras& extras = {});

enum class BookmarkFormat : std::uint8_t {
  kNetscape,  // the HTML bookmark file browsers import (export_netscape.h)
  kJson,      // export_json.h
  kMarkdown,  // export_markdown.h
};

// The format called `name` ("netscape", "json" or "markdown", as written),
// or nothing.
std::optional<BookmarkFormat> BookmarkFormatNamed(std::string_view name);

// The bookmarks of `catalog` in `format`; `generated` is the time of the
// export, which only JSON states. The links' icons in `marks` go into the
// Netscape file and JSON.
void RenderBookmarks(BookmarkFormat format, const Catalog& catalog, FileTime generated,
                     const ByteSink& sink, const LinkMarks* marks = nullptr);

// Puts what `render` writes in place of the file at `path`, through `fs`:
// all of it, or, on any failure, nothing, the old file left as it was.
// Returns why it could not.
Status WriteFileWith(FileSystem& fs, const std::string& path, const Rendering& render);

}  // namespace linkloom
