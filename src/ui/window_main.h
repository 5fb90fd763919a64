#pragma once

// Starting the program with its window.

namespace linkloom {

// Whether the arguments ask for the window rather than the command line: no
// arguments, or only Qt's own options (such as "-platform offscreen"). A
// subcommand, a word that is no option, and the command line's --help, -h
// and --version go to the command line.
bool OpensWindow(int argc, const char* const* argv);

// Opens the window on the real file system, drives and settings store and
// runs until it closes. Returns the exit status.
int RunWindow(int& argc, char** argv);

}  // namespace linkloom
