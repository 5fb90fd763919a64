#include "cli/fetch_icons.h"

#include "check/icon_fetch.h"
#include "cli/icon_progress.h"
#include "platform/signals.h"
#include "render/icon_cache.h"
#include "render/terminal_text.h"

namespace linkloom {
namespace {

using Clock = std::chrono::steady_clock;

void Count(const SiteIcon& site, IconFetchSummary& summary) {
  switch (site.outcome) {
    case SiteIconOutcome::kFresh:
      ++summary.fresh;
      return;
    case SiteIconOutcome::kFetched:
      ++summary.fetched;
      return;
    case SiteIconOutcome::kNone:
      ++summary.without_icon;
      return;
    case SiteIconOutcome::kUnreachable:
      ++summary.unreachable;
      return;
    case SiteIconOutcome::kNotSaved:
      ++summary.not_saved;
      return;
    case SiteIconOutcome::kNotTried:
      ++summary.not_tried;
      return;
  }
}

IconFetchRequest RequestOf(const IconFetchOptions& options) {
  IconFetchRequest request;
  request.cache_folder = options.cache_folder;
  request.now = options.now;
  request.limits.jobs = options.jobs;
  request.limits.per_host = options.per_host;
  request.limits.timeout = options.timeout;
  return request;
}

std::size_t ToFetch(const Catalog& catalog, const IconFetchOptions& options, FileSystem& fs) {
  std::size_t count = 0;
  for (const IconSite& site : IconSitesOf(catalog)) {
    const std::optional<CachedIcon> cached = ReadCachedIcon(fs, options.cache_folder, site.address);
    if (!cached || !IsFresh(*cached, options.now)) ++count;
  }
  return count;
}

}  // namespace

IconFetchSummary RunIconFetch(const Catalog& catalog, const IconFetchOptions& options,
                              Terminal terminal) {
  SystemFileSystem fs;
  const InterruptCatcher catcher;  // Ctrl+C ends the fetch, not the command
  const Clock::time_point until = Clock::now() + options.most_time;
  IconProgress progress(terminal.err, terminal.err_is_terminal, ToFetch(catalog, options, fs));
  progress.Begin();
  const std::vector<SiteIcon> sites = FetchSiteIcons(
      catalog, RequestOf(options), fs, [&](const SiteIcon& site) { progress.Done(site); },
      [&] { return catcher.interrupted() || Clock::now() >= until; });
  progress.Finish();
  IconFetchSummary summary;
  summary.sites = sites.size();
  summary.interrupted = catcher.interrupted();
  for (const SiteIcon& site : sites) {
    Count(site, summary);
    if (site.outcome == SiteIconOutcome::kNotSaved) {
      terminal.err << "linkloom: cannot save the icon of " << Escaped(site.site) << ": "
                   << site.detail << '\n';
    }
  }
  return summary;
}

}  // namespace linkloom
