#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "platform/module.h"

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

// The dynamic loader's reason for its last failure.
Status LoaderError(const char* entry) {
  const char* reason = ::dlerror();
  return Status::Error(reason != nullptr ? reason : std::string(entry) + ": no address");
}

}  // namespace

// By full path: a name without a folder would be looked up through the run
// path of whoever calls dlopen, which is not the executable when a
// sanitizer's runtime stands in for it.
Status LoadModuleEntryAddress(std::string_view name, const char* entry, void** address) {
  *address = nullptr;
  const std::string file = std::string(name) + ".so";
  const std::string folder = ExecutableFolder();
  const std::string beside = folder + "/" + file;
  const std::string installed = folder + "/" + LINKLOOM_INSTALLED_MODULE_FOLDER + "/" + file;
  const std::string& path = ::access(beside.c_str(), F_OK) == 0 ? beside : installed;
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return LoaderError(entry);
  *address = ::dlsym(module, entry);
  if (*address == nullptr) return LoaderError(entry);
  return Status();
}

}  // namespace linkloom
