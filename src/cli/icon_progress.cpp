/*
 * Rewrites one terminal line in place, each draw starting with a carriage return and clearing what
 * an older, longer text left behind. Done counts even the sites it does not draw, so the next
 * redraw shows true totals.
 */
#include "cli/icon_progress.h"

#include <string>

namespace linkloom {

IconProgress::IconProgress(std::ostream& terminal, bool enabled, std::size_t total,
                           std::function<Clock::time_point()> now)
    : terminal_(terminal), enabled_(enabled && total > 0), total_(total), now_(std::move(now)) {}

void IconProgress::Begin() {
  if (enabled_) Draw(now_());
}

void IconProgress::Done(const SiteIcon& site) {
  ++done_;
  if (site.outcome == SiteIconOutcome::kFetched) ++found_;
  if (!enabled_) return;
  const Clock::time_point now = now_();
  if (drawn_ && now - last_draw_ < std::chrono::milliseconds(100)) return;
  Draw(now);
}

void IconProgress::Finish() {
  if (drawn_) terminal_ << "\r\x1b[K" << std::flush;
  drawn_ = false;
}

void IconProgress::Draw(Clock::time_point now) {
  constexpr std::size_t kWidth = 20;
  // Not reached with total_ at 0, since the constructor then leaves enabled_ false. With 3 of 8
  // sites done, 60 / 8 fills 7 cells.
  const std::size_t filled = std::min(done_, total_) * kWidth / total_;
  terminal_ << "\rIcons [" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
            << done_ << '/' << total_ << " sites  found " << found_ << "\x1b[K" << std::flush;
  drawn_ = true;
  last_draw_ = now;
}

}  // namespace linkloom
