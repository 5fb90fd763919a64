#include "cli/progress.h"

namespace linkloom {
namespace {

constexpr auto kDelay = std::chrono::milliseconds(500);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

ProgressLine::ProgressLine(std::ostream& terminal, bool enabled)
    : terminal_(terminal), enabled_(enabled), start_(Clock::now()) {}

void ProgressLine::Update(std::size_t shortcuts_read) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kDelay || (drawn_ && now - last_draw_ < kRedrawInterval)) return;
  terminal_ << "\rReading shortcuts: " << shortcuts_read << std::flush;
  drawn_ = true;
  last_draw_ = now;
}

void ProgressLine::Finish() {
  if (!drawn_) return;
  terminal_ << "\r\x1b[K" << std::flush;
  drawn_ = false;
}

}  // namespace linkloom
