#pragma once

// The program's own modules: parts kept in shared libraries of their own
// (the window, the link checker), loaded only when they are needed, so that
// the commands that do not need them start without their libraries. A
// module lies beside the running executable, as in the build folder, or in
// the installed module folder, found from the executable's folder, so that
// any installation prefix works.

#include <string_view>

#include "platform/status.h"

namespace linkloom {

// Loads the module `name`, given without the system's suffix
// ("linkloom-window"), and finds its entry point `entry`, a function it
// exports with C linkage, into *address. The module stays loaded until the
// process ends. On failure *address is null and the status holds the
// system's reason, which names the module's file or the entry point.
Status LoadModuleEntryAddress(std::string_view name, const char* entry, void** address);

// The same for an entry point of the function type `Function`.
template <typename Function>
Status LoadModuleEntry(std::string_view name, const char* entry, Function** function) {
  void* address = nullptr;
  const Status status = LoadModuleEntryAddress(name, entry, &address);
  *function = reinterpret_cast<Function*>(address);
  return status;
}

}  // namespace linkloom
