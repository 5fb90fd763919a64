#include "window_module.h"

#include <dlfcn.h>

#include <iostream>
#include <string_view>

namespace linkloom {

bool OpensWindow(int argc, const char* const* argv) {
  if (argc < 2) return true;
  const std::string_view first = argv[1];
  if (first.empty() || first.front() != '-') return false;
  return first != "--help" && first != "-h" && first != "--version";
}

int RunWindowModule(int& argc, char** argv) {
  // Found through the executable's run path (see CMakeLists.txt).
  void* module = ::dlopen("linkloom-window.so", RTLD_NOW | RTLD_LOCAL);
  using Entry = int (*)(int*, char**);
  const auto entry =
      module ? reinterpret_cast<Entry>(::dlsym(module, kWindowEntryPoint)) : nullptr;
  if (entry == nullptr) {
    std::cerr << "linkloom: cannot open the window: " << ::dlerror() << '\n';
    return 1;
  }
  return entry(&argc, argv);
}

}  // namespace linkloom
