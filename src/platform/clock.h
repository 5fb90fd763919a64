#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace linkloom {

// The current local date and time as text, in the user's locale.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string LocalDateTime() = 0;
};

// The locale's date, a space and the locale's time ("%x %X"): of now, in
// local time; or, when made with a fixed time (seconds since 1970), of that
// time in UTC, so that every run tells the same time.
class SystemClock : public Clock {
 public:
  explicit SystemClock(std::optional<std::int64_t> fixed_seconds = std::nullopt)
      : fixed_seconds_(fixed_seconds) {}
  std::string LocalDateTime() override;

 private:
  std::optional<std::int64_t> fixed_seconds_;
};

inline constexpr std::string_view kSourceDateEpochName = "SOURCE_DATE_EPOCH";

// The time SOURCE_DATE_EPOCH fixes for reproducible output, from its text
// `value`: nothing when it is not set (null); an error saying why when it is
// not a whole non-negative number of seconds.
Status ParseSourceDateEpoch(const char* value, std::optional<std::int64_t>* seconds);

// The same, read from the environment.
Status SourceDateEpoch(std::optional<std::int64_t>* seconds);

}  // namespace linkloom
