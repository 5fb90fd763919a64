// A build without a property list reader: Debian builds libplist for Linux
// alone, so the Windows build reads no .webloc file, and says so when one is
// asked for.

#include "read/webloc.h"

namespace linkloom {

std::optional<std::string> WeblocUrl(std::string_view) { return std::nullopt; }

std::optional<std::string> WhyWeblocUnreadable() {
  return "this Windows build cannot read webloc files: they are property lists, read with "
         "libplist, which Debian does not build for Windows";
}

}  // namespace linkloom
