#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>

#include "check/icon_fetch.h"

namespace linkloom {

// The progress bar of an icon fetch on a terminal: sites done of the total
// and icons found so far; redrawn at most ten times a second and erased at
// the end. Draws nothing when not enabled.
class IconProgress {
 public:
  using Clock = std::chrono::steady_clock;
  // `now` tells the time; tests pass one of their own.
  IconProgress(std::ostream& terminal, bool enabled, std::size_t total,
               std::function<Clock::time_point()> now = Clock::now);
  IconProgress(const IconProgress&) = delete;
  IconProgress& operator=(const IconProgress&) = delete;
  ~IconProgress() { Finish(); }

  // Draws the bar at its start.
  void Begin();
  // Counts one more site done as `site` says.
  void Done(const SiteIcon& site);
  // Erases the bar if it was drawn.
  void Finish();

 private:
  void Draw(Clock::time_point now);

  std::ostream& terminal_;
  bool enabled_;
  std::size_t total_;
  std::function<Clock::time_point()> now_;
  std::size_t done_ = 0;
  std::size_t found_ = 0;
  bool drawn_ = false;
  Clock::time_point last_draw_;
};

}  // namespace linkloom
