// The window on Windows is not built yet: the program says so instead of
// opening it.

#include <iostream>

#include "cli/exit_status.h"
#include "window_module.h"

namespace linkloom {

// Windows always has a desktop to open a window on.
bool HasDisplay(int, const char* const*) { return true; }

int RunWindowModule(int&, char**) {
  std::cerr << "linkloom: the window is not in this Windows build yet; to make a page, use the "
               "command line: see 'linkloom generate --help'\n";
  return kExitUsage;
}

}  // namespace linkloom
