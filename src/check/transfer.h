#pragma once

// One address's way through the checker: its HEAD request, the redirects it
// follows, a GET when the server refuses HEAD, and one retry; and the
// verdict their answers add up to. Pure decisions: the requests themselves
// go through the system's HTTP client (platform/http_requests.h).

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "check/link_check.h"
#include "platform/http_requests.h"

namespace linkloom {

// Lower-case scheme, name and port of `address`; empty when it does not parse.
std::string HostOf(std::string_view address);

// What comes after a request: another one (not before its time), or the result.
struct Next {
  bool again = false;
  LinkResult result;
};

class Attempt {
 public:
  using Clock = std::chrono::steady_clock;

  Attempt(std::size_t index, std::string_view address);

  // The request to send next.
  HttpRequest Request(const CheckLimits& limits) const;
  // Reads the answer to the last request and says what comes next; `now`
  // on the steady clock, `wall` the seconds since 1970 (for Retry-After dates).
  Next Finish(const HttpResponse& response, const CheckLimits& limits, Clock::time_point now,
              std::int64_t wall);

  std::size_t index;
  std::string host;  // of the address asked next
  Clock::time_point not_before;

 private:
  Next Restart(bool use_get);
  Next Retry(Clock::time_point now, std::chrono::milliseconds wait, LinkResult failure);
  Next Redirected(const HttpResponse& response, Clock::time_point now);
  Next Answered(const HttpResponse& response, const CheckLimits& limits, Clock::time_point now,
                std::int64_t wall);
  LinkResult Failed(const HttpResponse& response) const;
  LinkResult Error(long status, std::string detail) const;

  std::string address_;  // as the shortcut has it
  std::string current_;  // asked now: address_, or where redirects led; user information kept
  bool use_get_ = false;
  bool retried_ = false;
  std::vector<long> statuses_;  // of each answer since address_ was asked, redirects included
};

}  // namespace linkloom
