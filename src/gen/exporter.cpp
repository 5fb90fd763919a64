#include "gen/exporter.h"

#include "gen/export_json.h"
#include "gen/export_markdown.h"
#include "gen/export_netscape.h"
#include "gen/export_walk.h"
#include "gen/scan.h"

namespace linkloom {

std::optional<BookmarkFormat> BookmarkFormatNamed(std::string_view name) {
  if (name == "netscape") return BookmarkFormat::kNetscape;
  if (name == "json") return BookmarkFormat::kJson;
  if (name == "markdown") return BookmarkFormat::kMarkdown;
  return std::nullopt;
}

void WriteBookmarks(const Catalog& catalog, BookmarkFormat format, FileTime generated,
                    const std::function<void(std::string_view bytes)>& write) {
  switch (format) {
    case BookmarkFormat::kNetscape:
      return WriteNetscapeBookmarks(catalog, write);
    case BookmarkFormat::kJson:
      return WriteJsonBookmarks(catalog, generated, write);
    case BookmarkFormat::kMarkdown:
      return WriteMarkdownBookmarks(catalog, write);
  }
}

Exporter::Exporter(Fields& fields, FileSystem& fs, DriveTable& drives)
    : fields_(fields), fs_(fs), drives_(drives) {}

ExportReport Exporter::Run(BookmarkFormat format, const std::string& path, FileTime generated) {
  ScanRequest request;
  request.folder = fields_.dirURL.Path();
  request.subfolders = fields_.chkSubDir.Value() == 1;
  request.kinds = kinds_;
  request.jobs = jobs_;
  request.drives = &drives_;
  ScanResult scan = Scan(request, fs_, progress_);
  catalog_ = std::move(scan.catalog);

  ExportReport report;
  report.path = path;
  report.unreadable = std::move(scan.problems);
  report.no_address = std::move(scan.no_address);
  const BookmarkCounts counts = CountBookmarks(catalog_);
  report.links = counts.links;
  report.folders = counts.folders;
  std::unique_ptr<ReplacementFile> file;
  report.status = fs_.BeginReplace(path, &file);
  if (!report.status.ok()) return report;
  WriteBookmarks(catalog_, format, generated, [&](std::string_view bytes) { file->Write(bytes); });
  report.status = file->Commit();
  return report;
}

}  // namespace linkloom
