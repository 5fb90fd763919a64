#include "window_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace linkloom {

bool OpensWindow(int argc, const char* const* argv) {
  if (argc < 2) return true;
  const std::string_view first = argv[1];
  if (first.empty() || first.front() != '-') return false;
  return first != "--help" && first != "-h" && first != "--version";
}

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

namespace {

constexpr const char* kModuleName = "linkloom-window.so";

// The folder of the running executable, "" when it cannot be told.
std::string ExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path);
  if (size <= 0 || static_cast<std::size_t>(size) == sizeof path) return "";
  const std::string_view executable(path, static_cast<std::size_t>(size));
  return std::string(executable.substr(0, executable.rfind('/')));
}

// Loads the module by its full path: beside the executable, as in the build
// folder, or where installing puts it. A path without a folder would be
// looked up through the run path of whoever calls dlopen, which is not the
// executable when a sanitizer's runtime stands in for it.
void* LoadModule() {
  const std::string folder = ExecutableFolder();
  const std::string beside = folder + "/" + kModuleName;
  const std::string installed = folder + "/" + LINKLOOM_INSTALLED_MODULE_FOLDER + "/" + kModuleName;
  const std::string& path = ::access(beside.c_str(), F_OK) == 0 ? beside : installed;
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

int RunWindowModule(int& argc, char** argv) {
  void* module = LoadModule();
  using Entry = int (*)(int*, char**);
  const auto entry = module ? reinterpret_cast<Entry>(::dlsym(module, kWindowEntryPoint)) : nullptr;
  if (entry == nullptr) {
    std::cerr << "linkloom: cannot open the window: " << ::dlerror() << '\n';
    return 1;
  }
  return entry(&argc, argv);
}

}  // namespace linkloom
