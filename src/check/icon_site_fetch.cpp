#include "check/icon_site_fetch.h"

#include <algorithm>

#include "check/icon_page.h"
#include "check/redirects.h"
#include "check/transfer.h"
#include "platform/ascii.h"
#include "render/credentials.h"
#include "render/icon_image.h"

namespace linkloom {
namespace {

constexpr std::size_t kMostRedirects = 10;
// The most icons of one page tried before /favicon.ico.
constexpr std::size_t kMostPageIcons = 3;

bool IsWebAddress(std::string_view address) {
  const std::string scheme = SchemeOf(address);
  return (scheme == "http" || scheme == "https") && !HostOf(address).empty();
}

// Whether a page may be read as HTML: a type that says so, or none.
bool IsHtml(const std::string& content_type) {
  const std::string type = AsciiLowered(content_type);
  return type.empty() || type.find("html") != std::string::npos;
}

// The failures that say the host itself cannot be reached, so that the
// site's other addresses would fare no better.
bool HostUnreachable(HttpFailure failure) {
  return failure == HttpFailure::kResolve || failure == HttpFailure::kConnect ||
         failure == HttpFailure::kTimeout || failure == HttpFailure::kTls;
}

}  // namespace

SiteFetch::SiteFetch(std::size_t index, const IconSite& site)
    : index(index), site_host_(HostOf(site.address)) {
  for (const std::string& icon_file : site.icon_files) asks_.push_back({Step::kIcon, icon_file});
  asks_.push_back({Step::kPage, site.address});
  if (const std::optional<std::string> favicon = ResolveReference(site.address, "/favicon.ico")) {
    asks_.push_back({Step::kIcon, *favicon});
  }
  Next();
}

HttpRequest SiteFetch::Request(const CheckLimits& limits) const {
  HttpRequest request;
  request.method = HttpMethod::kGet;
  request.address = WithoutCredentials(current_.address);
  request.address = request.address.substr(0, request.address.find('#'));
  request.connect_timeout = limits.timeout;
  request.timeout = limits.timeout;
  request.most_header_bytes = 256 * 1024;
  request.most_body_bytes = current_.step == Step::kPage ? kMostPageBytes : kMostIconBytes;
  request.keep_body = true;
  return request;
}

// Moves on to the next address to ask; false when none is left.
bool SiteFetch::Next() {
  while (!asks_.empty()) {
    current_ = std::move(asks_.front());
    asks_.pop_front();
    redirects_ = 0;
    // An address asked already (a page's icon may be its /favicon.ico)
    // would answer the same.
    if (!IsWebAddress(current_.address) || !asked_.insert(current_.address).second) continue;
    host = HostOf(current_.address);
    return true;
  }
  outcome_ = missed_ ? SiteIconOutcome::kUnreachable : SiteIconOutcome::kNone;
  return false;
}

bool SiteFetch::Finish(const HttpResponse& response) {
  if (response.failure != HttpFailure::kNone) return Unreachable(response);
  const long status = response.status;
  if (status >= 300 && status < 400 && status != 304 && !response.location.empty()) {
    return Redirected(response);
  }
  return Answered(response);
}

// No answer came: a site that cannot be reached is done at once; an
// address elsewhere (an IconFile's) leaves the site's own to ask.
bool SiteFetch::Unreachable(const HttpResponse& response) {
  missed_ = true;
  detail_ = HideCredentials(current_.address) + ": " +
            (response.failure == HttpFailure::kOther && !response.detail.empty()
                 ? response.detail
                 : std::string(HttpFailureReason(response.failure)));
  if (host == site_host_ && HostUnreachable(response.failure)) {
    asks_.clear();
    outcome_ = SiteIconOutcome::kUnreachable;
    return false;
  }
  return Next();
}

bool SiteFetch::Redirected(const HttpResponse& response) {
  const std::optional<std::string> next = ResolveReference(current_.address, response.location);
  if (!next || !IsWebAddress(*next) || ++redirects_ > kMostRedirects) return Next();
  current_.address = *next;
  host = HostOf(current_.address);
  return true;
}

bool SiteFetch::Answered(const HttpResponse& response) {
  const bool ok = response.status >= 200 && response.status < 300;
  if (ok && current_.step == Step::kPage) {
    PageRead(response);
  } else if (ok && !response.body_cut && IconDataAddress(response.body)) {
    icon_ = response.body;
    outcome_ = SiteIconOutcome::kFetched;
    detail_.clear();
    return false;
  }
  return Next();
}

// Puts the icons the page names first in line, resolved against where the
// page ended up (and its <base>).
void SiteFetch::PageRead(const HttpResponse& response) {
  if (!IsHtml(response.content_type)) return;
  const PageIcons page = IconsOfPage(response.body);
  std::string base = current_.address;
  if (!page.base.empty()) base = ResolveReference(base, page.base).value_or(base);
  const std::size_t count = std::min(page.icons.size(), kMostPageIcons);
  for (std::size_t i = count; i-- > 0;) {
    if (const std::optional<std::string> address = ResolveReference(base, page.icons[i])) {
      asks_.push_front({Step::kIcon, *address});
    }
  }
}

}  // namespace linkloom
