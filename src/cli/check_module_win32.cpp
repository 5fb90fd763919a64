// On Windows `linkloom check` and the fetching of icons are part of the
// executable: WinHTTP, which they ask through, is part of the system, so
// there is nothing to load.

#include "cli/check_module.h"
#include "cli/fetch_icons.h"

namespace linkloom {

int RunCheckModule(const CheckOptions& options, Terminal terminal) {
  return RunCheck(options, terminal);
}

IconFetchSummary FetchIcons(const Catalog& catalog, const IconFetchOptions& options,
                            Terminal terminal) {
  return RunIconFetch(catalog, options, terminal);
}

}  // namespace linkloom
