#pragma once

// The benchmark's figures as a table, and the targets they are held to.

#include <ostream>
#include <string>
#include <vector>

#include "check_bench.h"
#include "measure.h"

namespace linkloom::bench {

// The figures of each size, one column per size, smallest first.
void PrintFigures(const std::vector<SizeFigures>& sizes, int runs, int floor_threads,
                  std::ostream& out);

// The figures of the cold-cache runs, a small block of one column.
void PrintColdFigures(const ColdFigures& cold, int runs, std::ostream& out);

// The line that says the cold-cache runs were skipped, and why.
void PrintColdSkipped(const std::string& reason, std::ostream& out);

// Prints each target with its figure (from the largest size, growth from the
// smallest to the largest) and whether it is met; the cold-cache target only
// when `cold` is not null. Returns whether all are.
bool PrintTargets(const std::vector<SizeFigures>& sizes, const ColdFigures* cold,
                  std::ostream& out);

// The figures of `linkloom check`, one column.
void PrintCheckFigures(const CheckFigures& check, std::ostream& out);

// Prints the targets of `linkloom check` as PrintTargets does. Returns
// whether all are met.
bool PrintCheckTargets(const CheckFigures& check, std::ostream& out);

}  // namespace linkloom::bench
