#pragma once

// What the program's standard streams are connected to.

namespace linkloom {

// Whether standard error is a terminal (a console on Windows), where a
// counter may be drawn and erased; false for a file or a pipe.
bool StandardErrorIsTerminal();

}  // namespace linkloom
