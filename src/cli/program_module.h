#pragma once

// Parts of the program kept in modules of their own beside the executable
// (or in lib/<multiarch>/linkloom once installed), loaded only when they are
// needed, so that the commands that do not need them start without their
// libraries.

#include <string>

namespace linkloom {

// Loads the module `name` ("linkloom-window.so") by its full path: beside the
// running executable, as in the build folder, or where installing puts it.
// Null, with the reason in *error, when it cannot be loaded.
void* LoadProgramModule(const std::string& name, std::string* error);

// The function `symbol` of a loaded module; null, with *error, when missing.
void* ModuleFunction(void* module, const char* symbol, std::string* error);

}  // namespace linkloom
