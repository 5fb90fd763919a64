#pragma once

#include <string>

namespace linkloom {

// The current local date and time as text, in the user's locale.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string LocalDateTime() = 0;
};

// The locale's date, a space and the locale's time ("%x %X").
class SystemClock : public Clock {
 public:
  std::string LocalDateTime() override;
};

}  // namespace linkloom
