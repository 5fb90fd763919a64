#pragma once

// Runs a program as a child process and measures it: wall time, processor
// time and peak resident memory, the last two from wait4's resource usage.

#include <map>
#include <string>
#include <vector>

namespace linkloom::bench {

struct CommandResult {
  bool started = false;
  int exit_status = -1;  // -1 when the program did not end by itself
  double wall_ms = 0;
  double cpu_ms = 0;  // user and system time of the child
  double peak_rss_mib = 0;
  std::string output;  // standard output and standard error, interleaved
};

// Runs `argv` (argv[0] is a path) with the environment of this process,
// where `environment` replaces or adds variables, and waits for it.
CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& environment = {});

// The median of `values`, which must not be empty.
double Median(std::vector<double> values);

}  // namespace linkloom::bench
