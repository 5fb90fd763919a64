#pragma once

// What the command line says about a scan and what it wrote.

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "walk/scan.h"

namespace linkloom {

// Prints a warning line on `err` for each shortcut file that could not be
// read (with the system's reason) and then for each whose address is empty
// or a script's, unless it was already warned about as unreadable. Paths
// are escaped.
void PrintWarnings(const std::vector<ScanProblem>& unreadable,
                   const std::vector<NoAddress>& no_address, std::ostream& err);

// "N links in M sections" for the summary lines, each noun singular for one;
// `group` names the groups: "section" or "folder".
std::string CountsText(std::size_t links, std::size_t groups, std::string_view group);

// The line that says what was written: "Wrote NAME: N links in M sections",
// `name` as it stands (escaped by the caller).
void PrintWrote(std::ostream& out, std::string_view name, std::size_t links, std::size_t groups,
                std::string_view group);

}  // namespace linkloom
