/*
 * Words a scan's results for the terminal. PrintWarnings goes through the unreadable files first
 * and remembers their paths, which the pass over shortcuts without an address then skips;
 * PrintWrote gets its counts from CountsText.
 */
#include "cli/report.h"

#include <set>

#include "render/terminal_text.h"

namespace linkloom {

void PrintWarnings(const std::vector<ScanProblem>& unreadable,
                   const std::vector<NoAddress>& no_address, std::ostream& err) {
  // Holds the paths as scanned, not escaped, so that the lookup below compares like with like.
  std::set<std::string> warned;
  for (const ScanProblem& problem : unreadable) {
    err << "linkloom: warning: cannot read " << EscapedPath(problem.path) << ": " << problem.reason
        << '\n';
    warned.insert(problem.path);
  }
  for (const NoAddress& shortcut : no_address) {
    if (warned.count(shortcut.path) != 0) continue;
    err << "linkloom: warning: " << EscapedPath(shortcut.path)
        << (shortcut.script ? ": script address left out\n" : ": no address\n");
  }
}

void PrintWrote(std::ostream& out, std::string_view name, std::size_t links, std::size_t groups,
                std::string_view group) {
  out << "Wrote " << name << ": " << CountsText(links, groups, group) << '\n';
}

std::string CountsText(std::size_t links, std::size_t groups, std::string_view group) {
  // Plurals are made by adding "s", so a group noun must form its plural that way.
  const auto counted = [](std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
  };
  return counted(links, "link") + " in " + counted(groups, group);
}

}  // namespace linkloom
