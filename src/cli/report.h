#pragma once

// What the command line says about a run of the generation command.

#include <ostream>

#include "gen/generator.h"

namespace linkloom {

// Prints a warning line on `err` for each shortcut file that could not be
// read (with the system's reason) and then for each whose address is empty,
// unless it was already warned about as unreadable. Paths are escaped.
void PrintWarnings(const RunReport& report, std::ostream& err);
// The same for the problems and the shortcuts without an address of any
// scan.
void PrintWarnings(const std::vector<ScanProblem>& unreadable,
                   const std::vector<std::string>& no_address, std::ostream& err);

}  // namespace linkloom
