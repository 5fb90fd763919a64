#pragma once

// Starting the program with its window. The executable reaches this through
// the window's module (window_module.h).

namespace linkloom {

// Opens the window on the real file system, drives and settings store and
// runs until it closes. Returns the exit status.
int RunWindow(int& argc, char** argv);

}  // namespace linkloom
