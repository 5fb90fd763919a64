#include "cli/check_progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace linkloom {
namespace {

using std::chrono::milliseconds;

LinkResult WithVerdict(Verdict verdict) {
  LinkResult result;
  result.verdict = verdict;
  return result;
}

TEST(CheckProgressTest, CountsDeadLinksAndRateThrottledAndErased) {
  std::ostringstream terminal;
  CheckProgress::Clock::time_point now{};
  CheckProgress progress(terminal, true, 4, [&now] { return now; });
  now += milliseconds(500);
  progress.Done(WithVerdict(Verdict::kDead));
  now += milliseconds(50);
  progress.Done(WithVerdict(Verdict::kOk));  // within a tenth of a second: not drawn
  now += milliseconds(450);
  progress.Done(WithVerdict(Verdict::kDead));
  progress.Finish();
  EXPECT_EQ(terminal.str(),
            "\r[#####...............] 1/4  dead 1  2.0/s\x1b[K"
            "\r[###############.....] 3/4  dead 2  3.0/s\x1b[K"
            "\r\x1b[K");
}

TEST(CheckProgressTest, DisabledDrawsNothing) {
  std::ostringstream terminal;
  {
    CheckProgress progress(terminal, false, 2);
    progress.Done(WithVerdict(Verdict::kDead));
  }
  EXPECT_EQ(terminal.str(), "");
}

}  // namespace
}  // namespace linkloom
