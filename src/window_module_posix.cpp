// The window on Linux: a Qt module, opened where X11 or Wayland (or a Qt
// platform named outright) gives it a display.

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/exit_status.h"
#include "platform/module.h"
#include "window_module.h"

namespace linkloom {

bool HasDisplay(int argc, const char* const* argv) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    for (const std::string_view option : {"-platform", "--platform"}) {
      if (argument == option || argument.starts_with(std::string(option) + "=")) return true;
    }
  }
  return false;
}

int RunWindowModule(int& argc, char** argv) {
  int (*entry)(int*, char**) = nullptr;
  if (const Status loaded = LoadModuleEntry("linkloom-window", kWindowEntryPoint, &entry);
      !loaded.ok()) {
    std::cerr << "linkloom: cannot open the window: " << loaded.reason() << '\n';
    return kExitModuleMissing;
  }
  return entry(&argc, argv);
}

}  // namespace linkloom
