/*
 * Fetches the icons of a catalog's sites into the icon cache and tallies how each site came out.
 * RunIconFetch first has ToFetch read the cache, which gives the bar its total, then hands
 * FetchSiteIcons two callbacks: one moves the bar as a site is done, the other says when to stop.
 * The returned sites are counted into the summary once the bar is finished, and failed saves share
 * one line.
 */
#include "cli/fetch_icons.h"

#include "check/icon_fetch.h"
#include "cli/icon_progress.h"
#include "platform/signals.h"
#include "render/icon_cache.h"
#include "render/terminal_text.h"

namespace linkloom {
namespace {

using Clock = std::chrono::steady_clock;

// Each site adds to one counter alone, so the outcome counters sum to summary.sites.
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

// Counts the sites with no cache entry or one not fresh at options.now; fresh ones stay out of the
// bar's total.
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
  // Set before ToFetch reads the cache, so that reading uses up part of most_time too; a steady
  // clock keeps a change of the system time from moving the deadline.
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
  const SiteIcon* first_unsaved = nullptr;
  for (const SiteIcon& site : sites) {
    Count(site, summary);
    if (site.outcome == SiteIconOutcome::kNotSaved && first_unsaved == nullptr) {
      first_unsaved = &site;
    }
  }
  // One line, however many: a cache that cannot be written fails them all alike.
  if (first_unsaved != nullptr) {
    terminal.err << "linkloom: cannot save the icon of " << Escaped(first_unsaved->site) << ": "
                 << first_unsaved->detail;
    // With three icons not saved, the line names the first site and ends in " (and 2 more)".
    if (summary.not_saved > 1) terminal.err << " (and " << summary.not_saved - 1 << " more)";
    terminal.err << '\n';
  }
  return summary;
}

}  // namespace linkloom
