#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>

#include "check/link_check.h"

namespace linkloom {

// The progress bar of `linkloom check` on a terminal: links checked of the
// total, dead so far and links a second; redrawn at most ten times a second
// and erased at the end. Draws nothing when not enabled.
class CheckProgress {
 public:
  using Clock = std::chrono::steady_clock;
  // `now` tells the time; tests pass one of their own.
  CheckProgress(std::ostream& terminal, bool enabled, std::size_t total,
                std::function<Clock::time_point()> now = Clock::now);
  CheckProgress(const CheckProgress&) = delete;
  CheckProgress& operator=(const CheckProgress&) = delete;
  ~CheckProgress() { Finish(); }

  // Counts one more link done with `result`.
  void Done(const LinkResult& result);
  // Erases the bar if it was drawn.
  void Finish();

 private:
  void Draw(Clock::time_point now);

  std::ostream& terminal_;
  bool enabled_;
  std::size_t total_;
  std::function<Clock::time_point()> now_;
  std::size_t checked_ = 0;
  std::size_t dead_ = 0;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point last_draw_;
};

}  // namespace linkloom
