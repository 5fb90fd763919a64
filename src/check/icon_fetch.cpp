/*
 * Turns a catalog's links into one entry per site, asks the sites without a fresh cache entry for
 * an icon, and saves the answers in the cache folder. A site's position in `sites` ties it all
 * together: it is also its place in the results, its item in the HostSchedule, its request's id
 * and its key in the queue's maps. IconQueue runs a cycle: the schedule picks a site, its request
 * runs, and the answer goes to its SiteFetch, after which the site is queued again for its next
 * address or finished and dropped. FetchSiteIcons repeats that cycle until no site is left or the
 * caller stops it.
 */
#include "check/icon_fetch.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

#include "check/host_schedule.h"
#include "check/icon_site_fetch.h"
#include "check/transfer.h"
#include "platform/paths.h"
#include "render/credentials.h"
#include "render/icon_cache.h"

namespace linkloom {
namespace {

using Clock = std::chrono::steady_clock;

// Writes `bytes` as the cache's entry `name` in `folder`, made first (owner
// only) when missing.
Status WriteEntry(FileSystem& fs, const std::string& folder, const std::string& name,
                  std::string_view bytes) {
  // Done for each entry and not once up front, so a run that writes nothing leaves no folder
  // behind.
  if (Status made = MakePrivateFolders(folder); !made.ok()) return made;
  std::unique_ptr<ReplacementFile> file;
  if (Status begun = fs.BeginReplace(JoinPath(folder, name), &file); !begun.ok()) return begun;
  file->Write(bytes);
  return file->Commit();
}

// The sites being fetched, their requests started in the order of a
// HostSchedule and never more at once than the limits allow.
class IconQueue {
 public:
  IconQueue(const IconFetchRequest& request, FileSystem& fs, std::vector<SiteIcon>& results,
            const std::vector<IconSite>& sites,
            const std::function<void(const SiteIcon&)>& progress)
      : request_(request),
        fs_(fs),
        results_(results),
        sites_(sites),
        progress_(progress),
        schedule_(request.limits.per_host) {
    HttpClientOptions options;
    options.user_agent = CheckUserAgent();
    // Raised to 1 before the cast, as a negative limit would become a huge unsigned number.
    options.most_connections = static_cast<std::size_t>(std::max(request.limits.jobs, 1));
    options.most_per_host = static_cast<std::size_t>(std::max(request.limits.per_host, 1));
    requests_ = OpenHttpRequests(options, &open_error_);
  }

  void Add(std::size_t index) {
    auto fetch = std::make_unique<SiteFetch>(index, sites_[index]);
    // Stays valid after the move below: the map takes over the pointer, and the SiteFetch itself
    // does not move.
    SiteFetch& added = *fetch;
    fetches_.emplace(index, std::move(fetch));
    // A fetch can be settled before any request; it then never enters the schedule.
    if (added.outcome() != SiteIconOutcome::kNotTried) return Finished(added);
    schedule_.Add(index, added.host);
  }
  // Holds the sites waiting and those with a request running, so empty means both are done.
  bool Done() const { return fetches_.empty(); }

  // Starts what the limits allow and deals with the requests that ended,
  // waiting at most a tenth of a second for one.
  void Step() {
    StartWaiting();
    // Without a client, StartWaiting has already failed the sites it started, and there is nothing
    // to wait on.
    if (!requests_) return;
    const HttpEvents events = requests_->Wait(std::chrono::milliseconds(100), {});
    for (const HttpResponse& response : events.ended) Ended(response);
  }

 private:
  void StartWaiting() {
    const Clock::time_point now = Clock::now();
    // At least 1, or nothing would ever start and the caller's loop would not end.
    const auto at_once = static_cast<std::size_t>(std::max(request_.limits.jobs, 1));
    while (running_.size() < at_once) {
      const std::optional<std::size_t> index = schedule_.Start(now);
      if (!index) return;
      SiteFetch& fetch = *fetches_.at(*index);
      const Status started =
          requests_ ? requests_->Start(*index, fetch.Request(request_.limits)) : open_error_;
      if (!started.ok()) {
        // The schedule counted this start against the host, so it must hear of an end even though
        // no request ran. The site then goes on as if an answer had failed, and this same loop may
        // pick it again for its next address.
        schedule_.Ended(fetch.host, Clock::duration::zero());
        HttpResponse failed;
        failed.failure = HttpFailure::kOther;
        failed.detail = "the request could not be set up: " + started.reason();
        Next(fetch, failed);
        continue;
      }
      running_.emplace(*index, now);
    }
  }

  void Ended(const HttpResponse& response) {
    const std::size_t index = static_cast<std::size_t>(response.id);
    const auto found = running_.find(index);
    const Clock::time_point started = found->second;
    // Must go before Next, which may queue the same index again: a leftover entry would take up
    // one of the running places and keep the old start time, since emplace does not overwrite.
    running_.erase(found);
    SiteFetch& fetch = *fetches_.at(index);
    schedule_.Ended(fetch.host, Clock::now() - started);
    Next(fetch, response);
  }

  // Asks `fetch`'s next address after `response`, or ends its site.
  void Next(SiteFetch& fetch, const HttpResponse& response) {
    // Finish gives false once the site has no further address to ask. Finished destroys `fetch`,
    // so callers must not touch it after this call.
    if (!fetch.Finish(response)) return Finished(fetch);
    schedule_.Add(fetch.index, fetch.host);
  }

  // Writes the cache's entry of `fetch`'s site, when there is one to write.
  void Finished(SiteFetch& fetch) {
    SiteIcon& result = results_[fetch.index];
    result.outcome = fetch.outcome();
    result.detail = fetch.detail();
    // kNone is saved as well, so that a later run finds an entry and need not ask the site again
    // while that is fresh.
    if (result.outcome == SiteIconOutcome::kFetched || result.outcome == SiteIconOutcome::kNone) {
      const Status written =
          WriteEntry(fs_, request_.cache_folder, sites_[fetch.index].name, fetch.icon());
      if (!written.ok()) {
        // Replaces either outcome, so a site without an icon also ends as kNotSaved when its entry
        // cannot be written.
        result.outcome = SiteIconOutcome::kNotSaved;
        result.detail = written.reason();
      }
    }
    fetches_.erase(fetch.index);
    if (progress_) progress_(result);
  }

  // These references must outlive the queue, and `results_` and `sites_` must keep their size, as
  // they are indexed throughout.
  const IconFetchRequest& request_;
  FileSystem& fs_;
  std::vector<SiteIcon>& results_;
  const std::vector<IconSite>& sites_;
  const std::function<void(const SiteIcon&)>& progress_;
  HostSchedule schedule_;
  Status open_error_;
  std::unique_ptr<HttpRequests> requests_;  // null when the client could not be opened
  std::unordered_map<std::size_t, std::unique_ptr<SiteFetch>> fetches_;  // not yet done
  std::unordered_map<std::size_t, Clock::time_point> running_;           // when each started
};

bool IsFreshIn(FileSystem& fs, const IconFetchRequest& request, const IconSite& site) {
  const std::optional<CachedIcon> cached = ReadCachedIcon(fs, request.cache_folder, site.address);
  return cached && IsFresh(*cached, request.now);
}

}  // namespace

std::vector<IconSite> IconSitesOf(const Catalog& catalog) {
  std::vector<IconSite> sites;
  std::unordered_map<std::string, std::size_t> by_name;
  for (std::size_t index = 1; index < catalog.size(); ++index) {
    const Catalog::Entry& entry = catalog[index];
    if (entry.kind != EntryKind::kLink || !IsCheckable(entry.address)) continue;
    const std::optional<std::string> name = IconCacheName(entry.address);
    if (!name) continue;
    // `sites.size()` is the position the push_back below will fill. Links to one site at /a and /b
    // and then one to a second site give positions 0, 0 and 1, with the /a address kept for the
    // first.
    const auto [found, added] = by_name.emplace(*name, sites.size());
    if (added) sites.push_back(IconSite{*name, std::string(entry.address), {}});
    // Taken after the push_back, which may move the elements of `sites`.
    std::vector<std::string>& icon_files = sites[found->second].icon_files;
    const std::string icon_file(entry.icon_file);
    if (IsCheckable(icon_file) &&
        std::find(icon_files.begin(), icon_files.end(), icon_file) == icon_files.end()) {
      icon_files.push_back(icon_file);
    }
  }
  return sites;
}

std::vector<SiteIcon> FetchSiteIcons(const Catalog& catalog, const IconFetchRequest& request,
                                     FileSystem& fs,
                                     const std::function<void(const SiteIcon&)>& progress,
                                     const std::function<bool()>& stop) {
  const std::vector<IconSite> sites = IconSitesOf(catalog);
  std::vector<SiteIcon> results(sites.size());
  IconQueue queue(request, fs, results, sites, progress);
  for (std::size_t index = 0; index < sites.size(); ++index) {
    // Set before Add, which may finish the site at once and hand this result to `progress`.
    results[index].site = HideCredentials(sites[index].address);
    if (IsFreshIn(fs, request, sites[index])) {
      results[index].outcome = SiteIconOutcome::kFresh;
    } else {
      queue.Add(index);
    }
  }
  while (!queue.Done() && !(stop && stop())) queue.Step();
  // Sites still queued or running after a stop keep the kNotTried their results began with.
  return results;
}

}  // namespace linkloom
