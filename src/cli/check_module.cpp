#include "cli/check_module.h"

#include <string>

#include "cli/exit_status.h"
#include "cli/program_module.h"

namespace linkloom {

int RunCheckModule(const CheckOptions& options, Terminal terminal) {
  std::string error;
  void* module = LoadProgramModule("linkloom-check.so", &error);
  using Entry = int (*)(const CheckOptions*, Terminal*);
  const auto entry = module != nullptr
                         ? reinterpret_cast<Entry>(ModuleFunction(module, kCheckEntryPoint, &error))
                         : nullptr;
  if (entry == nullptr) {
    terminal.err << "linkloom: cannot load the link checker: " << error << '\n';
    return kExitModuleMissing;
  }
  return entry(&options, &terminal);
}

}  // namespace linkloom
