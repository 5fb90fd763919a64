#pragma once

// Sites' icons fetched into the icon cache (render/icon_cache.h), for the
// modern page to embed. One entry per site (scheme, host and port) among a
// catalog's http and https links, fetched only when the cache has none or
// an old one. Each site is asked, in turn, for the icon a link's own
// IconFile names (when that is an http or https address), for the icons
// the head of the link's page names, and for its /favicon.ico; the first
// answer that is an icon the pages may embed (IconDataAddress) is kept.
// The requests are the link checker's: its per-host limits, timeouts,
// redirect rules and User-Agent, never any user information. Only the
// sites themselves are asked.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "check/link_check.h"
#include "platform/file_system.h"
#include "walk/catalog.h"

namespace linkloom {

struct IconFetchRequest {
  std::string cache_folder;  // the icon cache's folder: IconCacheFolder(CacheFolder())
  FileTime now;              // what an entry's freshness is judged against (IsFresh)
  CheckLimits limits;        // jobs, per host, the timeout of each request
};

enum class SiteIconOutcome {
  kFresh,        // the cache's entry is fresh: nothing was asked
  kFetched,      // an icon was found and written
  kNone,         // the site answered without a usable icon: the empty entry was written
  kUnreachable,  // some answer never came (no network, no such host, a timeout):
                 // nothing was written, so that a later run asks again
  kNotSaved,     // found, but the cache could not be written; `detail` says why
  kNotTried,     // the run was stopped first
};

struct SiteIcon {
  std::string site;  // the address asked first, its user information hidden
  SiteIconOutcome outcome = SiteIconOutcome::kNotTried;
  std::string detail;  // for kUnreachable and kNotSaved: why; else empty
};

// Fetches the icon of each site of `catalog` whose entry in
// `request.cache_folder` is missing or not fresh, and writes each site's
// entry through `fs` (atomically, BeginReplace) as soon as it is known,
// making the cache's folders (owner only) when they are missing. Gives one
// SiteIcon per site, in the order of the catalog's first link to each.
// `progress` (may be empty) is called as each site not fresh is done; once
// `stop` (may be empty) returns true no request starts, those running are
// ended, and the sites not done are kNotTried.
std::vector<SiteIcon> FetchSiteIcons(const Catalog& catalog, const IconFetchRequest& request,
                                     FileSystem& fs,
                                     const std::function<void(const SiteIcon&)>& progress,
                                     const std::function<bool()>& stop);

// What FetchSiteIcons calls a site's entry: its cache name (IconCacheName)
// and the catalog's links to it, for the caller that counts them first.
struct IconSite {
  std::string name;                     // the cache file's name
  std::string address;                  // the first link's address, as the shortcut has it
  std::vector<std::string> icon_files;  // the links' http and https IconFile values
};

// The sites of `catalog`'s http and https links, in the order of their first link.
std::vector<IconSite> IconSitesOf(const Catalog& catalog);

}  // namespace linkloom
