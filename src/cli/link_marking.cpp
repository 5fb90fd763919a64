/*
 * Gathers the marks in a fixed order: the fetch, then the saved report, then the icon lookup. The
 * fetch comes first because it changes the cache that the lookup reads. An interrupted fetch or an
 * unusable report returns before the lookup, with *marks empty and the reason on terminal.err.
 */
#include "cli/link_marking.h"

#include <memory>
#include <ostream>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/fetch_icons.h"
#include "platform/path_text.h"
#include "render/health_report.h"
#include "render/icon_cache.h"
#include "render/link_icons.h"
#include "render/terminal_text.h"

namespace linkloom {
namespace {

// A report of a check of 100,000 links is some 30 MB; this leaves room.
constexpr std::size_t kMostReportBytes = 512 * 1024 * 1024;

Status ReadReport(FileSystem& fs, const std::string& path, std::string* text) {
  std::unique_ptr<WalkFolder> folder;
  // A path without a folder part is looked up in the current folder.
  const std::string_view holder = FolderOfPath(path);
  if (Status opened = fs.OpenFolder(std::string(holder.empty() ? "." : holder), nullptr, &folder);
      !opened.ok()) {
    return opened;
  }
  return fs.ReadFileIn(*folder, path, kMostReportBytes, text, nullptr);
}

int ApplyReport(const Catalog& catalog, const std::string& given, FileSystem& fs, std::ostream& err,
                LinkMarks* marks) {
  const std::string path = Absolute(given);
  std::string text;
  if (const Status read = ReadReport(fs, path, &text); !read.ok()) {
    err << "linkloom: cannot read the health report " << EscapedPath(path) << ": " << read.reason()
        << '\n';
    return kExitUsage;
  }
  if (const Status applied = ApplyHealthReport(text, catalog, *marks); !applied.ok()) {
    err << "linkloom: cannot use the health report " << EscapedPath(path) << ": "
        << applied.reason() << '\n';
    return kExitUsage;
  }
  return 0;
}

}  // namespace

int MarkLinks(const Catalog& catalog, const MarkingOptions& options, FileSystem& fs,
              Terminal terminal, LinkMarks* marks) {
  *marks = LinkMarks();
  if (options.icons && options.fetch) {
    IconFetchOptions fetching;
    fetching.cache_folder = IconCacheFolder(options.cache_folder);
    fetching.now = ExportTime(std::nullopt);
    // No other result of the fetch is looked at, so sites that gave no icon do not stop the run.
    if (FetchIcons(catalog, fetching, terminal).interrupted) {
      terminal.err << "linkloom: interrupted while fetching icons; nothing was written\n";
      return kExitInterrupted;
    }
  }
  if (options.health_report) {
    // The report is written straight into *marks, so a failure resets it and the caller gets no
    // half-applied report.
    if (const int status = ApplyReport(catalog, *options.health_report, fs, terminal.err, marks);
        status != 0) {
      *marks = LinkMarks();
      return status;
    }
  }
  if (options.icons) {
    // Without a cache folder the lookup gets an empty path, not one that IconCacheFolder builds
    // from nothing.
    const std::string cache =
        options.cache_folder.empty() ? std::string() : IconCacheFolder(options.cache_folder);
    FindLinkIcons(catalog, fs, cache, *marks, options.prefetched);
  }
  return 0;
}

std::unique_ptr<IconPrefetch> PrefetchIcons(const MarkingOptions& options, FileSystem& fs) {
  // An empty cache_folder leaves nothing to read ahead, in step with the empty path MarkLinks
  // passes on in that case.
  if (!options.icons || options.fetch || options.cache_folder.empty()) return nullptr;
  return std::make_unique<IconPrefetch>(fs, IconCacheFolder(options.cache_folder));
}

}  // namespace linkloom
