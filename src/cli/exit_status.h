#pragma once

// The program's exit statuses, for the command line, the window and main
// alike: scripts tell outcomes apart by them, so each keeps its number. 0 is
// success. The window's layer sees this one header of the command line's
// (CMakeLists.txt, linkloom_exit_status).

namespace linkloom {

// The output (page, export, report) was not written; the old file, if any,
// is as it was.
inline constexpr int kExitNotWritten = 1;
// `linkloom check`: a link is dead or in error.
inline constexpr int kExitLinksFailed = 1;
// A part of the program kept in a module of its own could not be loaded.
inline constexpr int kExitModuleMissing = 1;
// Bad usage, a folder that cannot be used, or no display for the window.
inline constexpr int kExitUsage = 2;
// The page was written, but --save could not store the settings.
inline constexpr int kExitNotSaved = 3;
// `linkloom check` stopped by Ctrl+C, and on Windows any command that Ctrl+C
// ends: 128 + SIGINT, as shells report a program that SIGINT ended.
inline constexpr int kExitInterrupted = 130;

}  // namespace linkloom
