// `linkloom watch` (on ReadDirectoryChangesW) is not in the Windows build
// yet: it says so and ends as for bad usage, writing nothing.

#include "cli/exit_status.h"
#include "cli/watch.h"

namespace linkloom {
namespace {

int NotBuiltYet(const char* command, Terminal terminal) {
  terminal.err << "linkloom: '" << command << "' is not in this Windows build yet\n";
  return kExitUsage;
}

}  // namespace

int RunWatch(const WatchOptions&, Terminal terminal) {
  return NotBuiltYet("linkloom watch", terminal);
}

}  // namespace linkloom
