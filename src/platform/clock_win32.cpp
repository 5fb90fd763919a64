#include <cstdlib>
#include <ctime>

#include "platform/clock.h"

namespace linkloom {

// Now in the user's locale, as on Linux (the C runtime of Windows keeps
// gmtime's and localtime's results per thread). A fixed time is written as the C
// locale writes "%x %X" ("11/14/23 22:13:20"), which is what Linux writes
// under the locale reproducible builds run in, so that both systems give one
// page; the C runtime of Windows would write it in the user's locale.
std::string SystemClock::LocalDateTime() {
  std::tm parts{};
  const char* format = "%x %X";
  if (fixed_seconds_) {
    const auto fixed = static_cast<std::time_t>(*fixed_seconds_);
    if (const std::tm* utc = std::gmtime(&fixed)) parts = *utc;
    format = "%m/%d/%y %H:%M:%S";
  } else {
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now)) parts = *local;
  }
  char text[256];
  const std::size_t length = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, length);
}

}  // namespace linkloom
