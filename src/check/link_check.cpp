#include "check/link_check.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

#include "check/host_schedule.h"
#include "check/transfer.h"
#include "platform/ascii.h"
#include "platform/descriptors.h"
#include "version.h"

namespace linkloom {
namespace {

using Clock = std::chrono::steady_clock;

// Descriptors kept for the rest of the process while a check runs: the
// HTTP client's own (libcurl's wake-up pair, certificate files read during
// a TLS handshake), the resolver's reading of /etc, and a few to spare.
constexpr std::size_t kKeptDescriptors = 8;
// The most descriptors one request holds at a time: the resolver's pair and
// its thread's socket and file while a name is looked up, then up to two
// sockets while an IPv6 and an IPv4 address are tried at once.
constexpr std::size_t kDescriptorsPerRequest = 4;

// The requests to run at once: `jobs`, or fewer when the descriptors the
// process has left would not hold them; at least one.
int RequestsAtOnce(int jobs, std::size_t descriptors_left) {
  const std::size_t usable =
      descriptors_left > kKeptDescriptors ? descriptors_left - kKeptDescriptors : 0;
  const std::size_t fit = std::max<std::size_t>(usable / kDescriptorsPerRequest, 1);
  return static_cast<int>(std::min<std::size_t>(fit, static_cast<std::size_t>(std::max(jobs, 1))));
}

std::int64_t WallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

LinkResult NotStarted(std::string reason) {
  LinkResult result;
  result.verdict = Verdict::kError;
  result.detail = "the request could not be set up: " + std::move(reason);
  return result;
}

// The addresses still to ask about and those being asked, started in the
// order of a HostSchedule and never more at once than the limits and the
// process's descriptors allow.
class Queue {
 public:
  Queue(const CheckLimits& limits, std::vector<LinkResult>& results,
        const std::function<void(const LinkResult&)>& progress)
      : limits_(limits),
        results_(results),
        progress_(progress),
        at_once_(RequestsAtOnce(limits.jobs, DescriptorsLeft())),
        schedule_(limits.per_host) {
    HttpClientOptions options;
    options.user_agent = CheckUserAgent();
    options.most_connections = static_cast<std::size_t>(at_once_);
    options.most_per_host = static_cast<std::size_t>(std::max(limits.per_host, 1));
    requests_ = OpenHttpRequests(options, &open_error_);
  }

  void Add(Attempt attempt) {
    schedule_.Add(attempt.index, attempt.host);
    const std::size_t index = attempt.index;
    attempts_.emplace(index, std::make_unique<Attempt>(std::move(attempt)));
  }
  bool Done() const { return attempts_.empty(); }

  // Starts what the limits allow and deals with the requests that ended,
  // waiting at most a tenth of a second for one.
  void Step() {
    StartWaiting();
    if (!requests_) return;
    const HttpEvents events = requests_->Wait(std::chrono::milliseconds(100), {});
    for (const HttpResponse& response : events.ended) Ended(response);
  }

 private:
  void StartWaiting() {
    const Clock::time_point now = Clock::now();
    while (running_.size() < static_cast<std::size_t>(at_once_)) {
      const std::optional<std::size_t> index = schedule_.Start(now);
      if (!index) return;
      Attempt& attempt = *attempts_.at(*index);
      const Status started =
          requests_ ? requests_->Start(*index, attempt.Request(limits_)) : open_error_;
      if (!started.ok()) {
        schedule_.Ended(attempt.host, Clock::duration::zero());
        Finished(*index, NotStarted(started.reason()));
        continue;
      }
      running_.emplace(*index, now);
    }
  }

  void Ended(const HttpResponse& response) {
    const std::size_t index = static_cast<std::size_t>(response.id);
    const auto found = running_.find(index);
    const Clock::time_point started = found->second;
    running_.erase(found);
    Attempt& attempt = *attempts_.at(index);
    const Clock::time_point now = Clock::now();
    schedule_.Ended(attempt.host, now - started);
    const Next next = attempt.Finish(response, limits_, now, WallSeconds());
    if (next.again) {
      schedule_.AddLater(attempt.index, attempt.host, attempt.not_before);
      return;
    }
    Finished(attempt.index, next.result);
  }

  void Finished(std::size_t index, const LinkResult& result) {
    attempts_.erase(index);
    results_[index] = result;
    if (progress_) progress_(result);
  }

  const CheckLimits& limits_;
  std::vector<LinkResult>& results_;
  const std::function<void(const LinkResult&)>& progress_;
  const int at_once_;
  HostSchedule schedule_;
  Status open_error_;
  std::unique_ptr<HttpRequests> requests_;  // null when the client could not be opened
  std::unordered_map<std::size_t, std::unique_ptr<Attempt>> attempts_;  // not yet finished
  std::unordered_map<std::size_t, Clock::time_point> running_;          // when each started
};

}  // namespace

std::string_view VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kDead:
      return "dead";
    case Verdict::kMoved:
      return "moved";
    case Verdict::kError:
      return "error";
    case Verdict::kRedirected:
      return "redirected";
    case Verdict::kNeedsLogin:
      return "ok (needs login)";
    case Verdict::kOk:
      return "ok";
    case Verdict::kNotChecked:
      break;
  }
  return "not checked";
}

std::string CheckUserAgent() { return "Linkloom/" + std::string(kVersion); }

bool IsCheckable(std::string_view address) {
  return StartsWithIgnoringAsciiCase(address, "http://") ||
         StartsWithIgnoringAsciiCase(address, "https://");
}

std::string HostKey(std::string_view address) { return HostOf(address); }

std::vector<LinkResult> CheckLinks(const std::vector<std::string>& addresses,
                                   const CheckLimits& limits,
                                   const std::function<void(const LinkResult&)>& progress,
                                   const std::function<bool()>& stop) {
  std::vector<LinkResult> results(addresses.size());
  for (LinkResult& result : results) result.detail = "interrupted";
  Queue queue(limits, results, progress);
  for (std::size_t index = 0; index < addresses.size(); ++index) {
    if (IsCheckable(addresses[index])) {
      queue.Add(Attempt(index, addresses[index]));
    } else {
      results[index].detail = "not http or https";
      if (progress) progress(results[index]);
    }
  }
  while (!queue.Done() && !(stop && stop())) queue.Step();
  return results;
}

}  // namespace linkloom
