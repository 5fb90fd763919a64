#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "platform/console.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "window_module.h"

// With no arguments, or only Qt's own options, the program opens its window;
// otherwise the command line runs.
int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  linkloom::SetUpStandardStreams();
  // A write past a file size limit then fails with an error we can report,
  // instead of ending the program.
  linkloom::LetWritesPastFileSizeLimitFail();
  // Ctrl+C that no command handles ends the program with the status a
  // shell gives one that SIGINT ended, also on Windows.
  linkloom::EndUnhandledInterruptsWith(linkloom::kExitInterrupted);
  std::vector<std::string> arguments = linkloom::ProgramArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  int count = static_cast<int>(arguments.size());
  char** texts = pointers.data();
  if (linkloom::OpensWindow(count, texts)) {
    if (linkloom::HasDisplay(count, texts)) return linkloom::RunWindowModule(count, texts);
    std::cerr << "linkloom: no display was found to open the window on (neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set)\n"
                 "linkloom: to make a page without the window, use the command line: see "
                 "'linkloom generate --help'\n";
    return linkloom::kExitUsage;
  }
  const int status = linkloom::RunCommandLine(
      count, texts, {std::cout, std::cerr, linkloom::StandardErrorIsTerminal()});
  return linkloom::FinishStandardOutput(status);
}
