/*
 * Picks the next request by keeping the hosts that may start one in an ordered set, each under a
 * stored copy of its rank. Adding, starting, ending and releasing a retry change a host's counts
 * and then call Rerank, which replaces that copy. A started item counts as running until Ended is
 * called with the same host name.
 */
#include "check/host_schedule.h"

#include <algorithm>
#include <tuple>

namespace linkloom {
namespace {

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

}  // namespace

bool HostSchedule::Rank::operator<(const Rank& other) const {
  // The set's first entry goes first: the greatest probe, work and links
  // left, then the earliest item.
  return std::tie(other.probe, other.work, other.left, first_item, host) <
         std::tie(probe, work, left, other.first_item, other.host);
}

HostSchedule::HostSchedule(int per_host) : per_host_(std::max(per_host, 1)) {}

HostSchedule::Host& HostSchedule::HostOf(const std::string& name, std::size_t item) {
  const auto [found, added] = hosts_.try_emplace(name);
  if (added || item < found->second.first_item) found->second.first_item = item;
  return found->second;
}

void HostSchedule::Add(std::size_t item, const std::string& name) {
  Host& host = HostOf(name, item);
  host.queued.push_back(item);
  ++queued_;
  Rerank(host);
}

void HostSchedule::AddLater(std::size_t item, const std::string& name,
                            Clock::time_point not_before) {
  Host& host = HostOf(name, item);
  // The pointer stays valid: rehashing an unordered_map does not move its elements, and hosts are
  // not erased.
  later_.push_back({not_before, item, &host});
  ++host.later;
  ++queued_;
  Rerank(host);
}

std::optional<std::size_t> HostSchedule::Start(Clock::time_point now) {
  ReleaseDue(now);
  if (ready_.empty()) return std::nullopt;
  Host& host = *ready_.begin()->host;
  const std::size_t item = host.queued.front();
  host.queued.pop_front();
  --queued_;
  ++host.running;
  Rerank(host);
  return item;
}

void HostSchedule::Ended(const std::string& name, Clock::duration took) {
  const auto found = hosts_.find(name);
  // An ending without a running request is ignored, so running cannot go below zero.
  if (found == hosts_.end() || found->second.running == 0) return;
  Host& host = found->second;
  --host.running;
  ++host.ended;
  host.took += took;
  ++ended_;
  took_ += took;
  Rerank(host);
}

// Retries whose time has come go to the front of their hosts' queues.
void HostSchedule::ReleaseDue(Clock::time_point now) {
  const auto due = std::stable_partition(later_.begin(), later_.end(),
                                         [now](const Later& l) { return l.not_before > now; });
  for (auto it = due; it != later_.end(); ++it) {
    it->host->queued.push_front(it->item);
    // queued_ has counted the item since AddLater, so it stays unchanged here.
    --it->host->later;
    Rerank(*it->host);
  }
  later_.erase(due, later_.end());
}

HostSchedule::Rank HostSchedule::RankOf(Host& host) const {
  Rank rank{0, 0, host.Left(), host.first_item, &host};
  // Left includes running items: with a limit of 2, a host of 5 links has probe 2, then 1 after
  // its first start, behind idle ones.
  if (host.ended == 0 && rank.left > static_cast<std::size_t>(per_host_)) {
    rank.probe = host.running == 0 ? 2 : 1;
    rank.work = static_cast<double>(rank.left);
    return rank;
  }
  // By these means, 2 links at 0.3 s (0.6) go before 9 at 0.05 s (0.45).
  const double each = host.ended > 0 ? Seconds(host.took) / static_cast<double>(host.ended)
                      : ended_ > 0   ? Seconds(took_) / static_cast<double>(ended_)
                                     : 1.0;
  rank.work = static_cast<double>(rank.left) * each;
  return rank;
}

// Puts `host` in ready_ with its rank now, or takes it out when it may not
// start a request.
void HostSchedule::Rerank(Host& host) {
  // The set finds entries by rank, so the stored copy is needed; one computed from the changed
  // counts could miss the entry.
  if (host.rank) ready_.erase(*host.rank);
  host.rank.reset();
  if (host.queued.empty() || host.running >= per_host_) return;
  host.rank = RankOf(host);
  ready_.insert(*host.rank);
}

}  // namespace linkloom
