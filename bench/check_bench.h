#pragma once

// The benchmark of `linkloom check`: a tree of shortcuts spread over local
// servers that each answer after a delay, checked at the default limits, and
// a tenth of it checked one request at a time, which, scaled by ten, stands
// for the same requests made one after another. Then a skewed tree: 20
// links on each quick server and, last on the page, a few on one slow
// server, whose time is held to what its two bounds allow (all the work over
// 16 requests at a time, the slow server's over its 2).

#include <string>

namespace linkloom::bench {

struct CheckSetup {
  std::string linkloom;     // the linkloom executable
  std::string server;       // the slow server (bench/slow_server.cpp)
  std::string work_folder;  // the trees, reports and home go here
  long links = 2000;
  int servers = 20;
  int delay_ms = 50;  // how long each server waits before it answers
  int runs = 5;
  // The skewed tree: links on each of the `servers` quick servers, and on
  // the one slow server, which waits `slow_delay_ms`.
  long skewed_links_per_server = 20;
  long slow_links = 12;
  int slow_delay_ms = 300;
};

// The limits `linkloom check` runs at by default.
inline constexpr int kDefaultJobs = 16;
inline constexpr int kDefaultPerHost = 2;

// Medians over the runs; peak memory is the largest of the whole checks.
struct CheckFigures {
  long links = 0;
  int servers = 0;
  long sample_links = 0;  // checked with --jobs 1
  double check_ms = 0, check_rss_mib = 0;
  double sample_ms = 0;

  long skewed_links = 0;  // in all, the slow server's included
  double skewed_ms = 0;
  double skewed_bound_ms = 0;  // the longer of the two bounds

  double SequentialMs() const { return sample_ms * double(links) / double(sample_links); }
  double CheckToSequential() const { return check_ms / SequentialMs(); }
  double SkewedToBound() const { return skewed_ms / skewed_bound_ms; }
};

// Starts the servers, makes the trees, runs the checks and stops the
// servers by process id. Returns false, with `error` saying why, when a
// server does not start or a check does not end with every link in its
// report and nothing dead or in error.
bool MeasureCheck(const CheckSetup& setup, CheckFigures* figures, std::string* error);

}  // namespace linkloom::bench
