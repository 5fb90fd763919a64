#pragma once

// The window lives in a module of its own, linkloom-window.so beside the
// executable (or in lib/<multiarch>/linkloom once installed), loaded through
// platform/module.h only when the window opens: the command line then
// starts without loading Qt.

namespace linkloom {

// Whether the arguments ask for the window rather than the command line: no
// arguments, or only Qt's own options (such as "-platform offscreen"). A
// subcommand, a word that is no option, and the command line's --help, -h
// and --version go to the command line.
bool OpensWindow(int argc, const char* const* argv);

// Whether the window has somewhere to open: a display named by DISPLAY or
// WAYLAND_DISPLAY, a Qt platform named by QT_QPA_PLATFORM, or Qt's
// -platform option among the arguments. Without one, Qt would abort.
bool HasDisplay(int argc, const char* const* argv);

// Loads the window's module and runs the window until it closes. Returns the
// exit status; kExitModuleMissing, with the reason on standard error, when
// the module cannot be loaded.
int RunWindowModule(int& argc, char** argv);

// What the module exports: the window's entry point, int(int* argc, char** argv).
inline constexpr const char* kWindowEntryPoint = "linkloom_run_window";

}  // namespace linkloom
