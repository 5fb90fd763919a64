#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>

namespace linkloom {

// A one-line counter of shortcuts read, for scans that take a while: shown
// only once the scan has run for half a second, redrawn at most ten times a
// second, and erased at the end.
class ProgressLine {
 public:
  ProgressLine(std::ostream& terminal, bool enabled);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { Finish(); }

  void Update(std::size_t shortcuts_read);
  // Erases the line if it was drawn.
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& terminal_;
  bool enabled_;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point last_draw_;
};

}  // namespace linkloom
