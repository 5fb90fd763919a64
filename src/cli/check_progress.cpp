#include "cli/check_progress.h"

#include <iomanip>
#include <string>

namespace linkloom {

CheckProgress::CheckProgress(std::ostream& terminal, bool enabled, std::size_t total,
                             std::function<Clock::time_point()> now)
    : terminal_(terminal), enabled_(enabled), total_(total), now_(std::move(now)), start_(now_()) {}

void CheckProgress::Done(const LinkResult& result) {
  ++checked_;
  if (result.verdict == Verdict::kDead) ++dead_;
  if (!enabled_) return;
  const Clock::time_point now = now_();
  if (drawn_ && now - last_draw_ < std::chrono::milliseconds(100)) return;
  Draw(now);
}

void CheckProgress::Finish() {
  if (drawn_) terminal_ << "\r\x1b[K" << std::flush;
  drawn_ = false;
}

void CheckProgress::Draw(Clock::time_point now) {
  constexpr std::size_t kWidth = 20;
  const std::size_t filled = total_ == 0 ? kWidth : std::min(checked_, total_) * kWidth / total_;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(checked_) / seconds : 0.0;
  terminal_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
            << checked_ << '/' << total_ << "  dead " << dead_ << "  " << std::fixed
            << std::setprecision(1) << rate << "/s\x1b[K" << std::flush;
  drawn_ = true;
  last_draw_ = now;
}

}  // namespace linkloom
