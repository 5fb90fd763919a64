// `linkloom check` (on WinHTTP) is not in the Windows build yet: it says so
// and ends as for bad usage, writing nothing.

#include "cli/check_module.h"
#include "cli/exit_status.h"

namespace linkloom {
namespace {

int NotBuiltYet(const char* command, Terminal terminal) {
  terminal.err << "linkloom: '" << command << "' is not in this Windows build yet\n";
  return kExitUsage;
}

}  // namespace

int RunCheckModule(const CheckOptions&, Terminal terminal) {
  return NotBuiltYet("linkloom check", terminal);
}

}  // namespace linkloom
