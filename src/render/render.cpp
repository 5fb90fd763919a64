/*
 * Sends a catalog through one of the renderers, as a page or as a bookmark export, and can put the
 * bytes in place of a file. Renderers know only the sink they write to, so WriteFileWith serves
 * them all by supplying a sink that feeds a ReplacementFile.
 */
#include "render/render.h"

#include "render/export_json.h"
#include "render/export_markdown.h"
#include "render/export_netscape.h"
#include "render/link_list.h"

namespace linkloom {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void RenderPage(PageStyle style, const PageOptions& options, const Catalog& catalog,
                std::string_view created, const ByteSink& sink, const ModernPageExtras& extras) {
  if (style == PageStyle::kModern) return WriteModernPage(options, catalog, created, sink, extras);
  LinkList links;
  ListLinks(catalog, &links);
  // The mark has to be the first bytes out, so the need for it is settled from the options, links
  // and time stamp before a line is written.
  if (PageNeedsByteOrderMark(options, links, created)) sink(kByteOrderMark);
  WritePageLines(options, links, created, sink);
}

std::optional<BookmarkFormat> BookmarkFormatNamed(std::string_view name) {
  if (name == "netscape") return BookmarkFormat::kNetscape;
  if (name == "json") return BookmarkFormat::kJson;
  if (name == "markdown") return BookmarkFormat::kMarkdown;
  return std::nullopt;
}

void RenderBookmarks(BookmarkFormat format, const Catalog& catalog, FileTime generated,
                     const ByteSink& sink, const LinkMarks* marks) {
  switch (format) {
    case BookmarkFormat::kNetscape:
      return WriteNetscapeBookmarks(catalog, sink, marks);
    case BookmarkFormat::kJson:
      return WriteJsonBookmarks(catalog, generated, sink, marks);
    case BookmarkFormat::kMarkdown:
      return WriteMarkdownBookmarks(catalog, sink);
  }
}

Status WriteFileWith(FileSystem& fs, const std::string& path, const Rendering& render) {
  std::unique_ptr<ReplacementFile> file;
  if (Status begun = fs.BeginReplace(path, &file); !begun.ok()) return begun;
  // The sink holds `file` by reference, so `render` may not keep it for use after returning. Write
  // reports nothing here; Commit's status is the answer.
  render([&file](std::string_view bytes) { file->Write(bytes); });
  return file->Commit();
}

}  // namespace linkloom
