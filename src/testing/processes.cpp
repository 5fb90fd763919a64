// What running a program means on every system; how it is started and
// stopped is each system's (processes_posix.cpp, processes_win32.cpp).

#include "testing/processes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace linkloom::testing {

ProgramResult RunProgram(const ProgramRun& run) { return RunningProgram(run).Finish(); }

ProgramResult RunLinkloom(const std::vector<std::string>& args, ProgramRun run) {
  const char* program = std::getenv("LINKLOOM");
  if (program == nullptr || *program == '\0') {
    ADD_FAILURE() << "set LINKLOOM to the path of the linkloom executable";
    ProgramResult result;
    result.ending = "LINKLOOM is not set";
    return result;
  }
  run.command = {program};
  run.command.insert(run.command.end(), args.begin(), args.end());
  return RunProgram(run);
}

}  // namespace linkloom::testing
