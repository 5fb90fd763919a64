/*
 * Formats the fixed time or the present one through one shared strftime call.
 */
#include <cstdlib>
#include <ctime>

#include "platform/clock.h"

namespace linkloom {

std::string SystemClock::LocalDateTime() {
  std::tm parts{};
  if (fixed_seconds_) {
    const auto fixed = static_cast<std::time_t>(*fixed_seconds_);
    ::gmtime_r(&fixed, &parts);
  } else {
    const std::time_t now = std::time(nullptr);
    ::localtime_r(&now, &parts);
  }
  char text[256];
  // strftime returns 0 when the text does not fit, which gives an empty string.
  const std::size_t length = std::strftime(text, sizeof text, "%x %X", &parts);
  return std::string(text, length);
}

}  // namespace linkloom
