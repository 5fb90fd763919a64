#include "check/transfer.h"

#include <algorithm>
#include <charconv>

#include "check/address_parts.h"
#include "check/redirects.h"
#include "platform/ascii.h"
#include "render/credentials.h"

namespace linkloom {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kConnectionRetryWait(500);
constexpr milliseconds kDefaultRetryWait(1000);
constexpr std::size_t kMostRedirects = 10;
// The most header bytes one response may have.
constexpr std::size_t kMostHeaderBytes = 256 * 1024;

// Retry-After as seconds or as an HTTP date, held to `longest`.
milliseconds RetryWait(const std::string& value, seconds longest, std::int64_t wall) {
  long long wait = -1;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), wait);
  if (error != std::errc() || end != value.data() + value.size()) {
    const std::optional<std::int64_t> when = ParseHttpDate(value);
    if (!when) return kDefaultRetryWait;
    wait = *when - wall;
  }
  wait = std::clamp<long long>(wait, 0, longest.count());
  return seconds(wait);
}

// Whether an answer of `status` with a Location is followed: every 3xx but
// 304, which says a cached copy is still good and leads nowhere.
bool IsFollowed(long status) { return status >= 300 && status < 400 && status != 304; }

}  // namespace

std::string HostOf(std::string_view address) {
  const std::optional<AddressParts> parts = SplitAddress(address);
  if (!parts || parts->host.empty()) return std::string();
  std::string port = parts->port;
  if (port.empty()) port = parts->scheme == "https" ? "443" : parts->scheme == "http" ? "80" : "";
  return parts->scheme + "://" + AsciiLowered(parts->host) + ":" + port;
}

Attempt::Attempt(std::size_t index, std::string_view address)
    : index(index), host(HostOf(address)), address_(address), current_(address) {}

HttpRequest Attempt::Request(const CheckLimits& limits) const {
  HttpRequest request;
  request.method = use_get_ ? HttpMethod::kGet : HttpMethod::kHead;
  request.address = WithoutCredentials(current_);
  request.address = request.address.substr(0, request.address.find('#'));
  request.connect_timeout = limits.timeout;
  request.timeout = limits.timeout;
  request.most_header_bytes = kMostHeaderBytes;
  request.most_body_bytes = 0;
  return request;
}

// Starts again from the shortcut's own address, with GET if `use_get`.
Next Attempt::Restart(bool use_get) {
  use_get_ = use_get;
  current_ = address_;
  host = HostOf(current_);
  statuses_.clear();
  return Next{true, {}};
}

Next Attempt::Retry(Clock::time_point now, milliseconds wait, LinkResult failure) {
  if (retried_) return Next{false, std::move(failure)};
  retried_ = true;
  not_before = now + wait;
  return Restart(use_get_);
}

LinkResult Attempt::Error(long status, std::string detail) const {
  LinkResult result;
  result.verdict = Verdict::kError;
  result.status = status;
  result.detail = std::move(detail);
  return result;
}

// Why a request got no answer, in the same words whichever system asked.
LinkResult Attempt::Failed(const HttpResponse& response) const {
  const bool own_words =
      response.failure == HttpFailure::kLocal || response.failure == HttpFailure::kOther;
  LinkResult result = Error(response.status != 0 ? response.status
                            : statuses_.empty()  ? 0
                                                 : statuses_.back(),
                            own_words && !response.detail.empty()
                                ? response.detail
                                : std::string(HttpFailureReason(response.failure)));
  if (response.failure == HttpFailure::kResolve || response.failure == HttpFailure::kConnect) {
    result.verdict = Verdict::kDead;
  }
  return result;
}

Next Attempt::Finish(const HttpResponse& response, const CheckLimits& limits, Clock::time_point now,
                     std::int64_t wall) {
  not_before = now;
  switch (response.failure) {
    case HttpFailure::kNone:
      if (IsFollowed(response.status) && !response.location.empty()) {
        return Redirected(response, now);
      }
      return Answered(response, limits, now, wall);
    case HttpFailure::kNothing:
    case HttpFailure::kNotHttp:
      // A server may fail HEAD alone, and one that closes without a word
      // may be busy. (WinHTTP cannot tell that silence from a garbled
      // answer, so both are given the same chances on every system.)
      if (!use_get_) return Restart(true);
      return Retry(now, kConnectionRetryWait, Failed(response));
    case HttpFailure::kConnect:
    case HttpFailure::kLocal:
      return Retry(now, kConnectionRetryWait, Failed(response));
    default:
      return Next{false, Failed(response)};
  }
}

// Goes where a redirect leads, when it leads to the web and not in circles.
Next Attempt::Redirected(const HttpResponse& response, Clock::time_point now) {
  statuses_.push_back(response.status);
  const std::string scheme = SchemeOf(response.location);
  if (!scheme.empty() && scheme != "http" && scheme != "https") {
    return Next{false, Error(response.status, "redirect to a non-HTTP address (" + scheme + ":)")};
  }
  if (statuses_.size() > kMostRedirects) {
    return Next{false, Error(response.status, "Number of redirects hit maximum amount")};
  }
  const std::optional<std::string> next = ResolveReference(current_, response.location);
  if (!next || HostOf(*next).empty()) {
    return Next{false, Error(response.status, "redirect to an address that does not parse")};
  }
  current_ = *next;
  host = HostOf(current_);
  not_before = now;
  return Next{true, {}};
}

Next Attempt::Answered(const HttpResponse& response, const CheckLimits& limits,
                       Clock::time_point now, std::int64_t wall) {
  const long status = response.status;
  statuses_.push_back(status);
  LinkResult result;
  result.status = status;
  const bool redirected = statuses_.size() > 1;
  if (redirected) result.final_address = current_;
  const bool permanent = std::any_of(statuses_.begin(), statuses_.end() - 1,
                                     [](long hop) { return hop == 301 || hop == 308; });
  if (!use_get_ && status >= 400 && status != 401 && status != 403 && status != 429) {
    return Restart(true);  // 405, 501 or any refusal may be to HEAD alone
  }
  if (status == 429 || status >= 500) {
    result.verdict = Verdict::kError;
    result.detail = "HTTP " + std::to_string(status);
    const milliseconds wait =
        response.retry_after.empty()
            ? kDefaultRetryWait
            : RetryWait(response.retry_after, limits.longest_retry_wait, wall);
    return Retry(now, wait, std::move(result));
  }
  if (status >= 200 && status < 300) {
    result.verdict = permanent ? Verdict::kMoved : redirected ? Verdict::kRedirected : Verdict::kOk;
  } else if (status == 401 || status == 403) {
    result.verdict = Verdict::kNeedsLogin;
  } else if (status == 404 || status == 410) {
    result.verdict = Verdict::kDead;
  } else {
    result.verdict = Verdict::kError;
    result.detail = "HTTP " + std::to_string(status);
  }
  return Next{false, std::move(result)};
}

}  // namespace linkloom
