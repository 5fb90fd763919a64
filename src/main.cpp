#include <clocale>
#include <iostream>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "window_module.h"

// With no arguments, or only Qt's own options, the program opens its window;
// otherwise the command line runs.
int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // A write past a file size limit then fails with an error we can report,
  // instead of ending the program.
  linkloom::LetWritesPastFileSizeLimitFail();
  if (linkloom::OpensWindow(argc, argv)) {
    if (linkloom::HasDisplay(argc, argv)) return linkloom::RunWindowModule(argc, argv);
    std::cerr << "linkloom: no display was found to open the window on (neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set)\n"
                 "linkloom: to make a page without the window, use the command line: see "
                 "'linkloom generate --help'\n";
    return linkloom::kExitUsage;
  }
  const int status = linkloom::RunCommandLine(
      argc, argv, {std::cout, std::cerr, linkloom::StandardErrorIsTerminal()});
  return linkloom::FinishStandardOutput(status);
}
