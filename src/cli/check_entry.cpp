// The entry point of the check's module (see check_module.h).

#include "cli/check.h"

extern "C" __attribute__((visibility("default"))) int linkloom_run_check(
    const linkloom::CheckOptions* options, linkloom::Terminal* terminal) {
  return linkloom::RunCheck(*options, *terminal);
}
