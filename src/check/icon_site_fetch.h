#pragma once

// One site's way through the icon fetcher: the addresses it asks in turn,
// the redirects it follows, and what their answers add up to. Pure
// decisions: the requests go through the system's HTTP client.

#include <cstddef>
#include <deque>
#include <optional>
#include <set>
#include <string>

#include "check/icon_fetch.h"
#include "platform/http_requests.h"

namespace linkloom {

// The most a page is read for the icons of its head.
inline constexpr std::size_t kMostPageBytes = 256 * 1024;

class SiteFetch {
 public:
  SiteFetch(std::size_t index, const IconSite& site);

  // The request to send next.
  HttpRequest Request(const CheckLimits& limits) const;
  // Reads the answer to the last request; true when another is to be sent,
  // false when the site is done (see outcome() and icon()).
  bool Finish(const HttpResponse& response);

  std::size_t index;
  std::string host;  // of the address asked next (HostOf)
  SiteIconOutcome outcome() const { return outcome_; }
  const std::string& detail() const { return detail_; }
  const std::string& icon() const { return icon_; }  // for kFetched

 private:
  enum class Step { kIcon, kPage };
  struct Ask {
    Step step;
    std::string address;
  };

  bool Next();
  bool Redirected(const HttpResponse& response);
  bool Answered(const HttpResponse& response);
  bool Unreachable(const HttpResponse& response);
  void PageRead(const HttpResponse& response);

  std::string site_host_;
  std::deque<Ask> asks_;  // after the current one
  std::set<std::string> asked_;
  Ask current_;
  std::size_t redirects_ = 0;
  bool missed_ = false;  // an answer never came
  SiteIconOutcome outcome_ = SiteIconOutcome::kNotTried;
  std::string detail_;
  std::string icon_;
};

}  // namespace linkloom
