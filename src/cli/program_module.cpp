#include "cli/program_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string_view>

namespace linkloom {
namespace {

// The folder of the running executable, "" when it cannot be told.
std::string ExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path);
  if (size <= 0 || static_cast<std::size_t>(size) == sizeof path) return "";
  const std::string_view executable(path, static_cast<std::size_t>(size));
  return std::string(executable.substr(0, executable.rfind('/')));
}

}  // namespace

// By full path: a name without a folder would be looked up through the run
// path of whoever calls dlopen, which is not the executable when a
// sanitizer's runtime stands in for it.
void* LoadProgramModule(const std::string& name, std::string* error) {
  const std::string folder = ExecutableFolder();
  const std::string beside = folder + "/" + name;
  const std::string installed = folder + "/" + LINKLOOM_INSTALLED_MODULE_FOLDER + "/" + name;
  const std::string& path = ::access(beside.c_str(), F_OK) == 0 ? beside : installed;
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) *error = ::dlerror();
  return module;
}

void* ModuleFunction(void* module, const char* symbol, std::string* error) {
  void* function = ::dlsym(module, symbol);
  if (function == nullptr) *error = ::dlerror();
  return function;
}

}  // namespace linkloom
