#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>

namespace linkloom {

// A one-line counter of shortcuts read, for scans that take a while: shown
// only once the scan has run for half a second, redrawn at most ten times a
// second, and erased at the end.
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // `now` tells the time; tests pass one of their own.
  ProgressLine(std::ostream& terminal, bool enabled,
               std::function<Clock::time_point()> now = Clock::now);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { Finish(); }

  void Update(std::size_t shortcuts_read);
  // Erases the line if it was drawn.
  void Finish();

 private:
  std::ostream& terminal_;
  bool enabled_;
  std::function<Clock::time_point()> now_;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point last_draw_;
};

}  // namespace linkloom
