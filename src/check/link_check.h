#pragma once

// The link checker: asks web servers, many at a time but politely, whether
// the addresses of shortcuts still lead somewhere. HEAD first, GET when a
// server refuses HEAD; at most a few requests per host at a time; one retry
// after a connection error, a 5xx or a 429.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace linkloom {

enum class Verdict {
  kDead,        // 404, 410, a host that does not resolve, a refused connection
  kMoved,       // a permanent redirect (301, 308) on the way to a 2xx
  kError,       // a timeout, TLS failure, 5xx or 429 after the retry, too many redirects,
                // an answer that is not HTTP; or a failure of our own (no socket)
  kRedirected,  // temporary redirects only, ending in a 2xx
  kNeedsLogin,  // 401 or 403: the page is there but asks who we are
  kOk,          // 2xx
  kNotChecked,  // not http or https, or the run was interrupted first
};

// "dead", "moved", "error", "redirected", "ok (needs login)", "ok", "not checked".
std::string_view VerdictName(Verdict verdict);

struct LinkResult {
  Verdict verdict = Verdict::kNotChecked;
  long status = 0;            // the last HTTP status, 0 when none came
  std::string final_address;  // where redirects ended; empty without redirects
  std::string detail;         // why, for errors and dead hosts; else empty
};

struct CheckLimits {
  int jobs = 16;     // requests at a time in all; fewer when descriptors run short
  int per_host = 2;  // requests at a time to one scheme, host and port
  std::chrono::milliseconds timeout = std::chrono::seconds(15);  // per request
  std::chrono::seconds longest_retry_wait = std::chrono::seconds(30);
};

// The User-Agent every request of the checker and the icon fetcher sends.
std::string CheckUserAgent();

// Whether `address` is one the checker asks about: http or https.
bool IsCheckable(std::string_view address);

// The host a per-host limit counts by: lower-case scheme, name and port
// (the scheme's default port when none is given); empty when `address`
// does not parse.
std::string HostKey(std::string_view address);

// Checks each of `addresses` and gives one result per address, in the same
// order. Requests start in the order of a HostSchedule (the hosts with the
// most work left first), at most `limits.jobs` at a time, and fewer when the
// descriptors the process has left would not hold that many. `progress` is
// called after each address is done, with the result; once `stop` returns
// true no new request starts, those running are ended and every address not
// done is kNotChecked with the detail "interrupted".
std::vector<LinkResult> CheckLinks(const std::vector<std::string>& addresses,
                                   const CheckLimits& limits,
                                   const std::function<void(const LinkResult&)>& progress,
                                   const std::function<bool()>& stop);

}  // namespace linkloom
