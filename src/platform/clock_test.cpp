/*
 * Checks the parser on a table of accepted and refused texts, then the clock's output under a time
 * zone set for the test.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace linkloom {
namespace {

TEST(SourceDateEpochTest, OnlyWholeNonNegativeSecondsAreATime) {
  struct Case {
    const char* value;  // null: not set
    bool ok;
    std::optional<std::int64_t> seconds;
  };
  const Case cases[] = {
      {nullptr, true, std::nullopt},
      {"0", true, 0},
      {"1700000000", true, 1700000000},
      {"0001700000000", false, std::nullopt},  // too long to be a date we write
      {"253402300799", true, 253402300799},
      {"253402300800", false, std::nullopt},
      {"", false, std::nullopt},
      {"-1", false, std::nullopt},
      {"+5", false, std::nullopt},
      {" 5", false, std::nullopt},
      {"5 ", false, std::nullopt},
      {"1.5", false, std::nullopt},
      {"1e9", false, std::nullopt},
      {"0x10", false, std::nullopt},
      {"99999999999999999999999", false, std::nullopt},
  };
  for (const Case& c : cases) {
    const char* name = c.value != nullptr ? c.value : "(not set)";
    // Starts at a value no case expects, so a parser that left it alone would fail the unset and
    // refused cases.
    std::optional<std::int64_t> seconds = 42;
    const Status status = ParseSourceDateEpoch(c.value, &seconds);
    EXPECT_EQ(status.ok(), c.ok) << name;
    EXPECT_EQ(seconds, c.seconds) << name;
    if (!c.ok) {
      EXPECT_NE(status.reason().find("SOURCE_DATE_EPOCH"), std::string::npos) << name;
    }
  }
}

// A fixed time is told in UTC whatever the local time zone.
TEST(SystemClockTest, AFixedTimeIsToldInUtc) {
  const char* old = std::getenv("TZ");
  // Copied, because the setenv below may replace the text that getenv points to.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  // In New York this moment is 17:13:20, so a clock that used local time would fail here. The
  // expected texts are in the C locale's form of date and time.
  EXPECT_EQ(SystemClock(1700000000).LocalDateTime(), "11/14/23 22:13:20");
  EXPECT_EQ(SystemClock(0).LocalDateTime(), "01/01/70 00:00:00");
  EXPECT_NE(SystemClock().LocalDateTime(), "");
  if (old != nullptr) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace
}  // namespace linkloom
