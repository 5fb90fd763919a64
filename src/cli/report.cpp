#include "cli/report.h"

#include <set>

#include "cli/terminal_text.h"

namespace linkloom {

void PrintWarnings(const RunReport& report, std::ostream& err) {
  PrintWarnings(report.unreadable, report.no_address, err);
}

void PrintWarnings(const std::vector<ScanProblem>& unreadable,
                   const std::vector<std::string>& no_address, std::ostream& err) {
  std::set<std::string> warned;
  for (const ScanProblem& problem : unreadable) {
    err << "linkloom: warning: cannot read " << Escaped(problem.path) << ": " << problem.reason
        << '\n';
    warned.insert(problem.path);
  }
  for (const std::string& path : no_address) {
    if (warned.count(path) == 0) err << "linkloom: warning: " << Escaped(path) << ": no address\n";
  }
}

}  // namespace linkloom
