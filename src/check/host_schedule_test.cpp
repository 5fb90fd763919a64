#include "check/host_schedule.h"

#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <string>
#include <vector>

namespace linkloom {
namespace {

using std::chrono::milliseconds;
using Clock = HostSchedule::Clock;

const Clock::time_point kNow{};

// Queues `links` items for each host in turn, numbering them from `first`
// in page order, and says which host each item is for.
void AddLinks(HostSchedule& schedule, std::map<std::size_t, std::string>& host_of,
              const std::vector<std::pair<std::string, int>>& hosts) {
  for (const auto& [host, links] : hosts) {
    for (int i = 0; i < links; ++i) {
      const std::size_t item = host_of.size();
      host_of[item] = host;
      schedule.Add(item, host);
    }
  }
}

// The hosts of the next `count` starts at `now`; "-" for none.
std::vector<std::string> Starts(HostSchedule& schedule,
                                const std::map<std::size_t, std::string>& host_of, int count,
                                Clock::time_point now = kNow) {
  std::vector<std::string> hosts;
  for (int i = 0; i < count; ++i) {
    const std::optional<std::size_t> item = schedule.Start(now);
    hosts.push_back(item ? host_of.at(*item) : "-");
  }
  return hosts;
}

TEST(HostScheduleTest, HostsNotHeardFromAreAskedOneByOneTheLargestFirst) {
  const struct {
    const char* what;
    int per_host;
    std::vector<std::pair<std::string, int>> hosts;  // in page order
    std::vector<std::string> starts;
  } rows[] = {
      {"the largest host, last on the page, first; then the others by their links",
       2,
       {{"a", 1}, {"b", 2}, {"c", 5}},
       {"c", "c", "b", "b", "a", "-"}},
      {"each host once before any twice",
       2,
       {{"a", 3}, {"b", 4}, {"c", 3}},
       {"b", "a", "c", "b", "a", "c", "-"}},
      {"no host past its limit", 1, {{"a", 4}, {"b", 1}}, {"a", "b", "-"}},
  };
  for (const auto& row : rows) {
    HostSchedule schedule(row.per_host);
    std::map<std::size_t, std::string> host_of;
    AddLinks(schedule, host_of, row.hosts);
    EXPECT_EQ(Starts(schedule, host_of, static_cast<int>(row.starts.size())), row.starts)
        << row.what;
  }
}

TEST(HostScheduleTest, OnceMeasuredTheHostWithTheMostTimeLeftGoesFirst) {
  HostSchedule schedule(1);
  std::map<std::size_t, std::string> host_of;
  AddLinks(schedule, host_of, {{"quick1", 10}, {"quick2", 10}, {"slow", 3}});
  ASSERT_EQ(Starts(schedule, host_of, 4),
            (std::vector<std::string>{"quick1", "quick2", "slow", "-"}));
  schedule.Ended("quick1", milliseconds(50));
  schedule.Ended("quick2", milliseconds(50));
  schedule.Ended("slow", milliseconds(300));
  // 2 links of 300 ms left against 9 of 50 ms on each quick host.
  EXPECT_EQ(Starts(schedule, host_of, 4),
            (std::vector<std::string>{"slow", "quick1", "quick2", "-"}));
}

TEST(HostScheduleTest, ARetryWaitsForItsTimeThenGoesBeforeItsHostsOthers) {
  HostSchedule schedule(1);
  std::map<std::size_t, std::string> host_of;
  AddLinks(schedule, host_of, {{"a", 2}});
  ASSERT_EQ(schedule.Start(kNow), 0u);
  schedule.Ended("a", milliseconds(10));
  schedule.AddLater(0, "a", kNow + milliseconds(500));
  EXPECT_EQ(schedule.Start(kNow), 1u);
  schedule.Ended("a", milliseconds(10));
  EXPECT_EQ(schedule.Start(kNow + milliseconds(499)), std::nullopt);
  EXPECT_TRUE(schedule.HasQueued());
  EXPECT_EQ(schedule.Start(kNow + milliseconds(500)), 0u);
  EXPECT_FALSE(schedule.HasQueued());
}

// The run of `linkloom check` whose tail was one slow host: 20 hosts of 20
// links answering in 50 ms, and 12 links answering in 300 ms on a host that
// comes last on the page; 16 requests at a time, 2 to a host. Played on a
// made-up clock, the run must end within 1.2 times the longer of its two
// bounds: all the work spread over 16, and the slow host's over its 2.
TEST(HostScheduleTest, ASlowHostLastOnThePageDoesNotBecomeTheTail) {
  constexpr int kAtOnce = 16;
  constexpr int kPerHost = 2;
  HostSchedule schedule(kPerHost);
  std::map<std::size_t, std::string> host_of;
  std::vector<std::pair<std::string, int>> hosts;
  for (int i = 0; i < 20; ++i) hosts.emplace_back("quick" + std::to_string(i), 20);
  hosts.emplace_back("slow", 12);
  AddLinks(schedule, host_of, hosts);
  const auto latency = [](const std::string& host) {
    return milliseconds(host == "slow" ? 300 : 50);
  };

  using Ending = std::pair<Clock::time_point, std::size_t>;
  std::priority_queue<Ending, std::vector<Ending>, std::greater<>> running;
  Clock::time_point now = kNow;
  std::size_t started = 0;
  while (started < host_of.size() || !running.empty()) {
    while (running.size() < kAtOnce) {
      const std::optional<std::size_t> item = schedule.Start(now);
      if (!item) break;
      running.push({now + latency(host_of.at(*item)), *item});
      ++started;
    }
    ASSERT_FALSE(running.empty());
    const auto [end, item] = running.top();
    running.pop();
    now = end;
    schedule.Ended(host_of.at(item), latency(host_of.at(item)));
  }
  const double bound_ms = std::max(double(400 * 50 + 12 * 300) / kAtOnce, 12.0 * 300 / kPerHost);
  const double took_ms = std::chrono::duration<double, std::milli>(now - kNow).count();
  EXPECT_LE(took_ms, 1.2 * bound_ms) << "bound " << bound_ms << " ms";
}

}  // namespace
}  // namespace linkloom
