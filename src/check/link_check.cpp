#include "check/link_check.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <memory>

#include "check/transfer.h"

namespace linkloom {
namespace {

using Clock = std::chrono::steady_clock;

// The addresses still to ask about, those being asked, and the per-host
// counts that keep each host to its limit.
class Queue {
 public:
  Queue(const CheckLimits& limits, std::vector<LinkResult>& results,
        const std::function<void(const LinkResult&)>& progress)
      : limits_(limits), results_(results), progress_(progress), multi_(curl_multi_init()) {}
  ~Queue() {
    for (auto& [easy, attempt] : running_) curl_multi_remove_handle(multi_, easy);
    running_.clear();
    curl_multi_cleanup(multi_);
  }

  void Add(Attempt attempt) { waiting_.push_back(std::move(attempt)); }
  bool Done() const { return waiting_.empty() && running_.empty(); }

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
  void StartWaiting() {
    const Clock::time_point now = Clock::now();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (static_cast<int>(running_.size()) >= limits_.jobs) return;
      if (it->not_before > now || host_counts_[it->host] >= limits_.per_host) {
        ++it;
        continue;
      }
      auto attempt = std::make_unique<Attempt>(std::move(*it));
      it = waiting_.erase(it);
      CURL* easy = attempt->Start(limits_);
      ++host_counts_[attempt->host];
      curl_multi_add_handle(multi_, easy);
      running_.emplace(easy, std::move(attempt));
    }
  }

  void Ended(CURL* easy, CURLcode code) {
    curl_multi_remove_handle(multi_, easy);
    auto found = running_.find(easy);
    std::unique_ptr<Attempt> attempt = std::move(found->second);
    running_.erase(found);
    --host_counts_[attempt->host];
    const Next next = attempt->Finish(code, limits_);
    if (next.again) {
      waiting_.push_back(std::move(*attempt));
      return;
    }
    results_[attempt->index] = next.result;
    if (progress_) progress_(next.result);
  }

  const CheckLimits& limits_;
  std::vector<LinkResult>& results_;
  const std::function<void(const LinkResult&)>& progress_;
  CURLM* multi_;
  std::deque<Attempt> waiting_;
  std::map<CURL*, std::unique_ptr<Attempt>> running_;
  std::map<std::string, int> host_counts_;
};

bool StartsWithNoCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() &&
         std::equal(start.begin(), start.end(), text.begin(), [](char expected, char given) {
           return std::tolower(static_cast<unsigned char>(given)) == expected;
         });
}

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
  return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

std::string HidePassword(std::string_view address) {
  const std::size_t scheme_end = address.find("://");
  if (scheme_end == std::string_view::npos) return std::string(address);
  const std::size_t start = scheme_end + 3;
  const std::size_t end = std::min(address.find_first_of("/?#", start), address.size());
  const std::size_t at = address.substr(0, end).rfind('@');
  if (at == std::string_view::npos || at < start) return std::string(address);
  const std::size_t colon = address.substr(0, at).find(':', start);
  if (colon == std::string_view::npos) return std::string(address);
  std::string hidden(address.substr(0, colon + 1));
  hidden += "***";
  hidden += address.substr(at);
  return hidden;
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
