#pragma once

// The headless front end: `linkloom generate` and the program's usage,
// version and help. Parses, then calls the library.

#include <ostream>

namespace linkloom {

struct Terminal {
  std::ostream& out;
  std::ostream& err;
  bool err_is_terminal = false;  // a progress counter may be drawn on err
};

// Runs the command line; returns the exit status: 0 done, 1 the page was
// not written, 2 bad usage or a shortcut or output folder that cannot be
// used, 3 the page was written but the settings could not be saved.
int RunCommandLine(int argc, const char* const* argv, Terminal terminal);

// Flushes standard output at the end of a run that returned `status`. When
// anything written to it was lost (a full disk, a closed pipe) by a run that
// succeeded, says so on standard error and returns 1; otherwise `status`.
int FinishStandardOutput(int status);

}  // namespace linkloom
