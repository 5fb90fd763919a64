#pragma once

// The order in which the link checker starts its requests. Each host (scheme,
// name and port) has a queue of its own and a limit of requests at a time;
// of the hosts below their limit, the one with the most work left goes
// first, so that a host with many links, or slow ones, starts early instead
// of becoming the tail of the run.
//
// Work is a host's links left (queued, waiting to be retried or running)
// times the time its requests took so far. A host not heard from yet has
// no such time: when it has more links than it may be asked at once, it gets
// its first requests before the hosts already measured (any of them may be
// the slow one), spread over as many hosts as possible first. A smaller host
// not heard from yet counts the mean time of every request so far.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace linkloom {

class HostSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  // `per_host`: the most requests to one host at a time, at least 1.
  explicit HostSchedule(int per_host);
  HostSchedule(const HostSchedule&) = delete;
  HostSchedule& operator=(const HostSchedule&) = delete;

  // Queues `item` (the caller's number for a request) for `host`. Items of
  // one host start in the order they were queued.
  void Add(std::size_t item, const std::string& host);
  // Queues `item` for `host` again (a retry), to start no earlier than
  // `not_before` and before the host's other queued items.
  void AddLater(std::size_t item, const std::string& host, Clock::time_point not_before);

  // The item to start at `now`, now counted as running on its host; nothing
  // when every queued item's host is at its limit or its time has not come.
  std::optional<std::size_t> Start(Clock::time_point now);
  // A running request to `host` ended after `took`.
  void Ended(const std::string& host, Clock::duration took);

  // Whether any item is queued, or waits for its time.
  bool HasQueued() const { return queued_ > 0; }

 private:
  struct Host;
  // What ranks a host among those that may start a request; the greatest
  // goes first.
  struct Rank {
    int probe = 0;    // 2: not heard from, worth asking, idle; 1: the same, busy
    double work = 0;  // links left times the seconds each is expected to take
    std::size_t left = 0;
    std::size_t first_item = 0;  // the earlier item goes first among equals
    Host* host = nullptr;
    bool operator<(const Rank& other) const;
  };
  struct Host {
    std::deque<std::size_t> queued;
    std::size_t later = 0;  // items waiting for their time
    int running = 0;
    std::size_t ended = 0;
    Clock::duration took{};  // of every ended request
    std::size_t first_item = 0;
    std::optional<Rank> rank;  // its entry in ready_, when it may start one
    std::size_t Left() const { return queued.size() + later + static_cast<std::size_t>(running); }
  };
  struct Later {
    Clock::time_point not_before;
    std::size_t item;
    Host* host;
  };

  Host& HostOf(const std::string& host, std::size_t item);
  void Rerank(Host& host);
  Rank RankOf(Host& host) const;
  void ReleaseDue(Clock::time_point now);

  int per_host_;
  std::unordered_map<std::string, Host> hosts_;
  std::set<Rank> ready_;      // the hosts that may start a request now
  std::vector<Later> later_;  // retries waiting for their time
  std::size_t queued_ = 0;
  std::size_t ended_ = 0;
  Clock::duration took_{};  // of every ended request, on every host
};

}  // namespace linkloom
