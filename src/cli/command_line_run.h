#pragma once

// The command line run in this process, for the command line's own tests;
// testing::RunLinkloom runs the real executable instead.

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace linkloom::testing {

struct CommandOutcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the command line with `args` (without the program's name), its
// output caught, standard error taken for no terminal.
inline CommandOutcome RunInProcess(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"linkloom"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out, err;
  const int status =
      RunCommandLine(static_cast<int>(argv.size()), argv.data(), Terminal{out, err, false});
  return {status, out.str(), err.str()};
}

}  // namespace linkloom::testing
