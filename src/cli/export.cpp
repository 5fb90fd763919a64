#include "cli/export.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/kinds_option.h"
#include "cli/link_marking.h"
#include "cli/modern_options.h"
#include "cli/page_output.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "cli/scan_options.h"
#include "platform/default_folder.h"
#include "render/export_walk.h"
#include "render/render.h"
#include "render/terminal_text.h"
#include "settings/settings_session.h"
#include "walk/scan.h"

namespace linkloom {
namespace {

// The stored shortcut folder changes only through the window or a saved
// generation; an export names its own.
constexpr std::string_view kChooseFolder = "linkloom export FOLDER";

// How the links' icons are found for an export that carries them, the
// sites asked first for those the cache lacks when `fetch` is set.
MarkingOptions IconMarking(const ExportOptions& options, bool fetch) {
  MarkingOptions marking;
  marking.icons = options.format != BookmarkFormat::kMarkdown;
  marking.fetch = fetch;
  marking.cache_folder = CacheFolder();
  return marking;
}

// Scans, puts each folder's shortcuts in `order` and writes the export, with
// the links' icons, to `output`, and reports it.
int Export(const ExportOptions& options, const ScanRequest& request, LinkOrder order,
           bool fetch_icons, FileTime generated, const std::string& output, FileSystem& fs,
           Terminal terminal) {
  const PageTarget target = PageTargetOf(output);
  const std::string path = target == PageTarget::kStandardOutput ? std::string() : Absolute(output);
  const std::string name =
      target == PageTarget::kStandardOutput ? "standard output" : EscapedPath(path);
  // A device or a pipe is opened first, as a file's replacement is begun
  // only once the bookmarks are ready.
  std::unique_ptr<Output> stream;
  if (target != PageTarget::kFile) {
    if (Status opened = OpenOutput(target, path, fs, terminal.out, &stream); !opened.ok()) {
      terminal.err << "linkloom: cannot write " << name << ": " << opened.reason() << '\n';
      return kExitNotWritten;
    }
  }
  MarkingOptions marking = IconMarking(options, fetch_icons);
  const std::unique_ptr<IconPrefetch> prefetch = PrefetchIcons(marking, fs);
  ScanRequest reading = request;
  reading.read_along = prefetch.get();
  ProgressLine progress(terminal.err, terminal.err_is_terminal && !options.quiet);
  ScanResult scan = Scan(reading, fs, [&progress](std::size_t read) { progress.Update(read); });
  progress.Finish();
  OrderLinks(order, &scan.catalog);
  LinkMarks marks;
  marking.prefetched = prefetch.get();
  if (const int status = MarkLinks(scan.catalog, marking, fs, terminal, &marks); status != 0) {
    return status;
  }
  const auto render = [&](const ByteSink& sink) {
    RenderBookmarks(options.format, scan.catalog, generated, sink, &marks);
  };
  Status written;
  if (stream) {
    render(stream->Sink());
    written = stream->Commit();
  } else {
    written = WriteFileWith(fs, path, render);
  }
  PrintWarnings(scan.problems, scan.no_address, terminal.err);
  if (!written.ok()) {
    terminal.err << "linkloom: cannot write " << name << ": " << written.reason() << '\n';
    return kExitNotWritten;
  }
  if (!options.quiet && target != PageTarget::kStandardOutput) {
    const BookmarkCounts counts = CountBookmarks(scan.catalog);
    PrintWrote(terminal.err, name, counts.links, counts.folders, "folder");
  }
  return 0;
}

}  // namespace

int RunExport(const ExportOptions& options, Terminal terminal) {
  std::optional<std::int64_t> fixed_time;
  if (const int status = ReadFixedTime(&fixed_time, terminal.err); status != 0) return status;
  if (options.output && PageTargetOf(options.output) == PageTarget::kFile) {
    if (const int status = RefuseFolderAsFile(*options.output, terminal.err); status != 0) {
      return status;
    }
  }
  const StoredSettings stored = ReadStoredSettings(terminal.err);
  SystemFileSystem fs;
  ScanRequest request;
  const ScanGiven given{options.folder,  options.subdirs,   options.kinds,
                        options.exclude, options.max_depth, options.jobs};
  if (const int status = PlanScan(given, stored, kChooseFolder, fs, terminal.err, &request);
      status != 0) {
    return status;
  }
  const LinkOrder order = ChooseSort(options.sort, stored, terminal.err);
  const bool fetch_icons = options.format != BookmarkFormat::kMarkdown &&
                           ChooseFetchIcons(options.fetch_icons, stored, terminal.err);
  return Export(options, request, order, fetch_icons, ExportTime(fixed_time),
                options.output.value_or("-"), fs, terminal);
}

}  // namespace linkloom
