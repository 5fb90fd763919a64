/*
 * Turns the text of an environment variable into an optional number of seconds, with the parser
 * kept apart from the read so that it also works on text that never was in the environment.
 */
#include "platform/clock.h"

#include <cstdlib>
#include <string>

namespace linkloom {

Status ParseSourceDateEpoch(const char* value, std::optional<std::int64_t>* seconds) {
  seconds->reset();
  if (value == nullptr) return Status();
  const std::string_view text = value;
  // Years beyond 9999 are no calendar date strftime can be trusted with.
  constexpr std::int64_t kLatest = 253402300799;  // 9999-12-31T23:59:59Z
  std::int64_t number = 0;
  // Twelve digits are as many as kLatest has, so number cannot overflow; longer text is refused
  // unread, even when its extra digits are zeros.
  bool valid = !text.empty() && text.size() <= 12;
  for (const char c : text) {
    if (c < '0' || c > '9') valid = false;
    if (valid) number = number * 10 + (c - '0');
  }
  if (!valid || number > kLatest) {
    return Status::Error(std::string(kSourceDateEpochName) + " is \"" + std::string(text) +
                         "\", not a whole number of seconds since 1970 (0 to " +
                         std::to_string(kLatest) + ")");
  }
  *seconds = number;
  return Status();
}

Status SourceDateEpoch(std::optional<std::int64_t>* seconds) {
  return ParseSourceDateEpoch(std::getenv(std::string(kSourceDateEpochName).c_str()), seconds);
}

}  // namespace linkloom
