#pragma once

// The program's arguments and standard streams as text. Inside the program
// all text is UTF-8; Windows hands a program its arguments as UTF-16 and
// shows a console's text as UTF-16, so there both are converted at the edge.

#include <string>
#include <vector>

namespace linkloom {

// The program's arguments, its name first, as UTF-8: on Windows read again
// from the system as UTF-16, so that no character is lost to a code page;
// elsewhere `argv` as given.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Readies std::cout and std::cerr for UTF-8 text. On Windows, text for a
// console goes to it as UTF-16 (WriteConsoleW), and text for a file or a
// pipe as the UTF-8 bytes; elsewhere the streams stay as they are. Call it
// once, before anything is written.
void SetUpStandardStreams();

}  // namespace linkloom
