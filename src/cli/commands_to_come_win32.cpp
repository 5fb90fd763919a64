// `linkloom check` (on WinHTTP) and `linkloom watch` (on
// ReadDirectoryChangesW) are not in the Windows build yet: each says so
// and ends as for bad usage, writing nothing.

#include "cli/check_module.h"
#include "cli/exit_status.h"
#include "cli/watch.h"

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

int RunWatch(const WatchOptions&, Terminal terminal) {
  return NotBuiltYet("linkloom watch", terminal);
}

}  // namespace linkloom
