/*
 * Both ways to a .webloc result go through WeblocFromBytes, so an address read from disk and one
 * from bytes in memory get the same script check.
 */
#include "read/webloc.h"

namespace linkloom {

ShortcutText ReadWebloc(FileSystem& fs, const std::string& path, const WalkFolder& folder) {
  std::string bytes;
  FileTime modified;
  const Status status = fs.ReadFileIn(folder, path, kMostWeblocBytes, &bytes, &modified);
  ShortcutText result = WeblocFromBytes(bytes, modified);
  // Set after parsing, because the result WeblocFromBytes returns knows nothing of how the read
  // went.
  result.status = status;
  return result;
}

ShortcutText WeblocFromBytes(std::string_view bytes, FileTime modified) {
  ShortcutText result;
  result.modified = modified;
  if (std::optional<std::string> url = WeblocUrl(bytes)) result.target = std::move(*url);
  LeaveOutScriptAddress(result);
  return result;
}

}  // namespace linkloom
