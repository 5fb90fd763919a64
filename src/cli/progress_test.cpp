#include "cli/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace linkloom {
namespace {

using std::chrono::milliseconds;

// A clock the test moves by hand.
struct ManualClock {
  ProgressLine::Clock::time_point now{};
  std::function<ProgressLine::Clock::time_point()> Reader() {
    return [this] { return now; };
  }
};

TEST(ProgressLineTest, AppearsAfterHalfASecondThrottledAndErased) {
  std::ostringstream terminal;
  ManualClock clock;
  ProgressLine progress(terminal, true, clock.Reader());
  clock.now += milliseconds(499);
  progress.Update(1);
  EXPECT_EQ(terminal.str(), "");  // a quick scan shows nothing
  clock.now += milliseconds(1);
  progress.Update(40);
  clock.now += milliseconds(99);
  progress.Update(41);  // within a tenth of a second of the last drawing
  EXPECT_EQ(terminal.str(), "\rReading shortcuts: 40");
  clock.now += milliseconds(1);
  progress.Update(90);
  progress.Finish();
  EXPECT_EQ(terminal.str(), "\rReading shortcuts: 40\rReading shortcuts: 90\r\x1b[K");
}

TEST(ProgressLineTest, DisabledDrawsNothing) {
  std::ostringstream terminal;
  ManualClock clock;
  {
    ProgressLine progress(terminal, false, clock.Reader());
    clock.now += milliseconds(550);
    progress.Update(7);
  }
  EXPECT_EQ(terminal.str(), "");
}

}  // namespace
}  // namespace linkloom
