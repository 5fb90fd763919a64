#include "cli/check_module.h"

#include "cli/exit_status.h"
#include "cli/fetch_icons.h"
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

IconFetchSummary FetchIcons(const Catalog& catalog, const IconFetchOptions& options,
                            Terminal terminal) {
  void (*entry)(const Catalog*, const IconFetchOptions*, Terminal*, IconFetchSummary*) = nullptr;
  IconFetchSummary summary;
  if (const Status loaded = LoadModuleEntry("linkloom-check", kIconFetchEntryPoint, &entry);
      !loaded.ok()) {
    terminal.err << "linkloom: cannot load the link checker, so no icon is fetched: "
                 << loaded.reason() << '\n';
    summary.loaded = false;
    return summary;
  }
  entry(&catalog, &options, &terminal, &summary);
  return summary;
}

}  // namespace linkloom
