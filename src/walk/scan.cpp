/*
 * Turns a request into one run of a Scanner, which fills the result's catalog in place, then
 * copies out its problems and counts the entries.
 */
#include "walk/scan.h"

#include <algorithm>
#include <charconv>

namespace linkloom {

std::optional<std::size_t> ParseDepth(std::string_view text) {
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::size_t depth = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), depth);
  // Digits too many for size_t give an error and leave depth at 0, so the error has to be checked
  // too. "007" gives 7; "1000001" gives nothing.
  if (error != std::errc() || end != text.data() + text.size() || depth > kMostDepth) {
    return std::nullopt;
  }
  return depth;
}

ScanResult Scan(const ScanRequest& request, FileSystem& fs,
                const std::function<void(std::size_t)>& progress) {
  ScanResult result;
  Scanner scanner(fs, result.catalog, request.kinds);
  scanner.set_subfolders(request.subfolders);
  scanner.set_max_depth(request.max_depth);
  scanner.set_exclude(request.exclude);
  scanner.set_jobs(request.jobs);
  scanner.set_skipped(request.skipped);
  scanner.set_drives(request.drives);
  scanner.set_read_along(request.read_along);
  scanner.set_progress(progress);
  // A copy, because SearchTheDirs adds a separator to the string it is given.
  std::string strPath = request.folder;
  scanner.SearchTheDirs(strPath);
  result.problems = scanner.problems();
  result.no_address = scanner.no_address();
  // Starts past the scanned folder's own entry, and does nothing for an empty catalog.
  for (std::size_t i = 1; i < result.catalog.size(); ++i) {
    ++(result.catalog[i].kind == EntryKind::kLink ? result.links : result.sections);
  }
  return result;
}

}  // namespace linkloom
