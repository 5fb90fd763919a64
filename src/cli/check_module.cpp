#include "cli/check_module.h"

#include "cli/exit_status.h"
#include "platform/module.h"

namespace linkloom {

int RunCheckModule(const CheckOptions& options, Terminal terminal) {
  int (*entry)(const CheckOptions*, Terminal*) = nullptr;
  if (const Status loaded = LoadModuleEntry("linkloom-check", kCheckEntryPoint, &entry);
      !loaded.ok()) {
    terminal.err << "linkloom: cannot load the link checker: " << loaded.reason() << '\n';
    return kExitModuleMissing;
  }
  return entry(&options, &terminal);
}

}  // namespace linkloom
