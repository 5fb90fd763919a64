#pragma once

// The benchmark of `linkloom check`: a tree of shortcuts spread over local
// servers that each answer after a delay, checked at the default limits, and
// a tenth of it checked one request at a time, which, scaled by ten, stands
// for the same requests made one after another.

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
};

// Medians over the runs; peak memory is the largest of the whole checks.
struct CheckFigures {
  long links = 0;
  int servers = 0;
  long sample_links = 0;  // checked with --jobs 1
  double check_ms = 0, check_rss_mib = 0;
  double sample_ms = 0;

  double SequentialMs() const { return sample_ms * double(links) / double(sample_links); }
  double CheckToSequential() const { return check_ms / SequentialMs(); }
};

// Starts the servers, makes the trees, runs the checks and stops the
// servers by process id. Returns false, with `error` saying why, when a
// server does not start or a check does not end with every link in its
// report and nothing dead or in error.
bool MeasureCheck(const CheckSetup& setup, CheckFigures* figures, std::string* error);

}  // namespace linkloom::bench
