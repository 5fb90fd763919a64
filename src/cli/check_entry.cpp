// The entry point of the check's module (see check_module.h).

#include "cli/check.h"
#include "cli/fetch_icons.h"

extern "C" __attribute__((visibility("default"))) int linkloom_run_check(
    const linkloom::CheckOptions* options, linkloom::Terminal* terminal) {
  return linkloom::RunCheck(*options, *terminal);
}

extern "C" __attribute__((visibility("default"))) void linkloom_fetch_icons(
    const linkloom::Catalog* catalog, const linkloom::IconFetchOptions* options,
    linkloom::Terminal* terminal, linkloom::IconFetchSummary* summary) {
  *summary = linkloom::RunIconFetch(*catalog, *options, *terminal);
}
