#pragma once

// `linkloom check` runs, on Linux, from its own module, linkloom-check.so,
// which holds the link checker and libcurl: the other commands start
// without them. On Windows it is part of the executable.

#include "cli/check.h"
#include "cli/command_line.h"

namespace linkloom {

// Loads the check's module (platform/module.h) and runs RunCheck there; on
// Windows runs RunCheck.
// Returns its exit status; kExitModuleMissing, with the reason on
// terminal.err, when the module cannot be loaded.
int RunCheckModule(const CheckOptions& options, Terminal terminal);

// What the module exports: int(const CheckOptions*, Terminal*).
inline constexpr const char* kCheckEntryPoint = "linkloom_run_check";

}  // namespace linkloom
