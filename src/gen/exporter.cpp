/*
 * Turns the folder shown in the form into one bookmark file: the scan fills catalog_, and both the
 * counts in the report and the bytes written are taken from that catalog. A failed write still
 * leaves the scan's findings in the report.
 */
#include "gen/exporter.h"

#include "gen/export_walk.h"
#include "gen/scan.h"

namespace linkloom {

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
  // Moved first, because the counting and rendering below read catalog_.
  catalog_ = std::move(scan.catalog);

  ExportReport report;
  report.path = path;
  report.unreadable = std::move(scan.problems);
  report.no_address = std::move(scan.no_address);
  const BookmarkCounts counts = CountBookmarks(catalog_);
  report.links = counts.links;
  report.folders = counts.folders;
  report.status = WriteFileWith(
      fs_, path, [&](const ByteSink& sink) { RenderBookmarks(format, catalog_, generated, sink); });
  return report;
}

}  // namespace linkloom
