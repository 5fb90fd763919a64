#include "cli/progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace linkloom {
namespace {

TEST(ProgressLineTest, AppearsAfterHalfASecondThrottledAndErased) {
  std::ostringstream terminal;
  ProgressLine progress(terminal, true);
  progress.Update(1);
  EXPECT_EQ(terminal.str(), "");  // a quick scan shows nothing
  std::this_thread::sleep_for(std::chrono::milliseconds(550));
  progress.Update(40);
  progress.Update(41);  // within a tenth of a second of the last drawing
  EXPECT_EQ(terminal.str(), "\rReading shortcuts: 40");
  std::this_thread::sleep_for(std::chrono::milliseconds(110));
  progress.Update(90);
  progress.Finish();
  EXPECT_EQ(terminal.str(), "\rReading shortcuts: 40\rReading shortcuts: 90\r\x1b[K");
}

TEST(ProgressLineTest, DisabledDrawsNothing) {
  std::ostringstream terminal;
  {
    ProgressLine progress(terminal, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(550));
    progress.Update(7);
  }
  EXPECT_EQ(terminal.str(), "");
}

}  // namespace
}  // namespace linkloom
