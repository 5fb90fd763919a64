// On Windows `linkloom check` is part of the executable: WinHTTP, which it
// asks through, is part of the system, so there is nothing to load.

#include "cli/check_module.h"

namespace linkloom {

int RunCheckModule(const CheckOptions& options, Terminal terminal) {
  return RunCheck(options, terminal);
}

}  // namespace linkloom
