#include "check/link_check.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "check/host_schedule.h"
#include "check/transfer.h"
#include "platform/ascii.h"
#include "platform/descriptors.h"

namespace linkloom {
namespace {

using Clock = std::chrono::steady_clock;

// Descriptors kept for the rest of the process while a check runs: libcurl's
// own (the multi handle's wake-up pair, certificate files read during a TLS
// handshake), the resolver's reading of /etc, and a few to spare.
constexpr std::size_t kKeptDescriptors = 8;
// The most descriptors one transfer holds at a time: the resolver's pair and
// its thread's socket and file while a name is looked up, then up to two
// sockets while an IPv6 and an IPv4 address are tried at once.
constexpr std::size_t kDescriptorsPerTransfer = 4;

// The transfers to run at once: `jobs`, or fewer when the descriptors the
// process has left would not hold them; at least one.
int TransfersAtOnce(int jobs, std::size_t descriptors_left) {
  const std::size_t usable =
      descriptors_left > kKeptDescriptors ? descriptors_left - kKeptDescriptors : 0;
  const std::size_t fit = std::max<std::size_t>(usable / kDescriptorsPerTransfer, 1);
  return static_cast<int>(std::min<std::size_t>(fit, static_cast<std::size_t>(std::max(jobs, 1))));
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
        transfers_(TransfersAtOnce(limits.jobs, DescriptorsLeft())),
        schedule_(limits.per_host),
        multi_(curl_multi_init()) {
    // Connections kept open for the next request to their host count too:
    // curl closes the oldest idle one before it opens one more.
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(transfers_));
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, static_cast<long>(transfers_));
  }
  ~Queue() {
    for (auto& [easy, running] : running_) curl_multi_remove_handle(multi_, easy);
    running_.clear();
    curl_multi_cleanup(multi_);
  }

  void Add(Attempt attempt) {
    schedule_.Add(attempt.index, attempt.host);
    const std::size_t index = attempt.index;
    attempts_.emplace(index, std::make_unique<Attempt>(std::move(attempt)));
  }
  bool Done() const { return attempts_.empty(); }

  // Starts what the limits allow, moves the transfers on, and deals with
  // those that ended. Waits at most a tenth of a second.
  // A transfer added here makes curl's own timeout zero, so the wait ends
  // at once and the new transfers start without delay.
  void Step() {
    int still_running = 0;
    curl_multi_perform(multi_, &still_running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg == CURLMSG_DONE) Ended(message->easy_handle, message->data.result);
    }
    StartWaiting();
    curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
  }

 private:
  struct Running {
    Attempt* attempt;
    Clock::time_point started;
  };

  void StartWaiting() {
    const Clock::time_point now = Clock::now();
    while (static_cast<int>(running_.size()) < transfers_) {
      const std::optional<std::size_t> index = schedule_.Start(now);
      if (!index) return;
      Attempt& attempt = *attempts_.at(*index);
      CURL* easy = attempt.Start(limits_);
      const CURLMcode added = easy != nullptr ? curl_multi_add_handle(multi_, easy) : CURLM_OK;
      if (easy == nullptr || added != CURLM_OK) {
        schedule_.Ended(attempt.host, Clock::duration::zero());
        Finished(*index,
                 NotStarted(easy == nullptr ? "out of memory" : curl_multi_strerror(added)));
        continue;
      }
      running_.emplace(easy, Running{&attempt, now});
    }
  }

  static LinkResult NotStarted(std::string reason) {
    LinkResult result;
    result.verdict = Verdict::kError;
    result.detail = "the request could not be set up: " + std::move(reason);
    return result;
  }

  void Ended(CURL* easy, CURLcode code) {
    curl_multi_remove_handle(multi_, easy);
    auto found = running_.find(easy);
    const Running running = found->second;
    running_.erase(found);
    Attempt& attempt = *running.attempt;
    schedule_.Ended(attempt.host, Clock::now() - running.started);
    const Next next = attempt.Finish(code, limits_);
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
  const int transfers_;  // at once
  HostSchedule schedule_;
  CURLM* multi_;
  std::unordered_map<std::size_t, std::unique_ptr<Attempt>> attempts_;  // not yet finished
  std::map<CURL*, Running> running_;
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

bool IsCheckable(std::string_view address) {
  return StartsWithIgnoringAsciiCase(address, "http://") ||
         StartsWithIgnoringAsciiCase(address, "https://");
}

std::string HostKey(std::string_view address) { return HostOf(address); }

std::vector<LinkResult> CheckLinks(const std::vector<std::string>& addresses,
                                   const CheckLimits& limits,
                                   const std::function<void(const LinkResult&)>& progress,
                                   const std::function<bool()>& stop) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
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
