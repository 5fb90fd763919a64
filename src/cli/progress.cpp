/*
 * Overwrites one terminal line with the latest count, paced by the clock passed in. Update sets
 * drawn_ when it draws, and Finish erases only then, so a second Finish does nothing.
 */
#include "cli/progress.h"

#include <utility>

namespace linkloom {
namespace {

constexpr auto kDelay = std::chrono::milliseconds(500);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

// start_ calls now_, so now_ must stay declared before it in the class.
ProgressLine::ProgressLine(std::ostream& terminal, bool enabled,
                           std::function<Clock::time_point()> now)
    : terminal_(terminal), enabled_(enabled), now_(std::move(now)), start_(now_()) {}

void ProgressLine::Update(std::size_t shortcuts_read) {
  if (!enabled_) return;
  const Clock::time_point now = now_();
  if (now - start_ < kDelay || (drawn_ && now - last_draw_ < kRedrawInterval)) return;
  terminal_ << "\rReading shortcuts: " << shortcuts_read << std::flush;
  drawn_ = true;
  last_draw_ = now;
}

void ProgressLine::Finish() {
  if (!drawn_) return;
  // The carriage return only moves the cursor; the escape sequence clears what stands there.
  terminal_ << "\r\x1b[K" << std::flush;
  drawn_ = false;
}

}  // namespace linkloom
