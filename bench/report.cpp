/*
 * Turns finished benchmark figures into text on the caller's stream: tables of names and values,
 * and target lines that set a figure against its limit. Tables are written from lists that pair a
 * value with its printf format, so a new figure is one more entry. The target functions return
 * whether all the limits they printed were met. Where several sizes are given, the last is taken
 * as the largest and the first as the base for growth, so the order of the vector matters.
 */
#include "report.h"

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>

namespace linkloom::bench {
namespace {

struct Row {
  const char* name;
  std::function<double(const SizeFigures&)> value;
  // Must consume exactly one double, because the value reaches snprintf as a variadic argument
  // that is not converted to suit the format.
  const char* format;
};

// The name is padded to 24 characters and a value to its format's width, so the columns line up as
// long as names stay within 24; "generate/parallel floor" takes 23.
void PrintRow(const std::vector<SizeFigures>& sizes, const Row& row, std::ostream& out) {
  char cell[64];
  std::snprintf(cell, sizeof cell, "%-24s", row.name);
  out << cell;
  for (const SizeFigures& size : sizes) {
    std::snprintf(cell, sizeof cell, row.format, row.value(size));
    out << cell;
  }
  out << '\n';
}

// A block of one column: each cell's name and value by its own format.
struct Cell {
  const char* name;
  double value;
  // Takes the name first and then the value, and brings its own newline, unlike a Row's format,
  // which prints the value alone.
  const char* format;
};

void PrintCells(std::initializer_list<Cell> cells, std::ostream& out) {
  for (const Cell& cell : cells) {
    char line[80];
    std::snprintf(line, sizeof line, cell.format, cell.name, cell.value);
    out << line;
  }
}

// One target: a figure and the most it may be.
bool PrintTarget(const std::string& what, double figure, double most, std::ostream& out) {
  char line[160];
  // The limit itself still passes, and a NaN figure fails because its comparison is false. The
  // unrounded figure decides: 0.8004 against 0.8 is printed as 0.800 and yet is NOT MET.
  const bool met = figure <= most;
  std::snprintf(line, sizeof line, "target %-44s %8.3f  (at most %.3g)  %s\n", what.c_str(), figure,
                most, met ? "met" : "NOT MET");
  out << line;
  return met;
}

}  // namespace

void PrintFigures(const std::vector<SizeFigures>& sizes, int runs, int floor_threads,
                  std::ostream& out) {
  out << "Linkloom benchmark: medians of " << runs << " runs; " << ::sysconf(_SC_NPROCESSORS_ONLN)
      << " cores; the parallel floor reads with " << floor_threads << " threads\n";
  // Counts are cast to double since the formats are floating-point ones; "%12.0f" then prints them
  // without decimals.
  const std::vector<Row> rows = {
      {"shortcuts", [](const SizeFigures& s) { return double(s.shortcuts); }, "%12.0f"},
      {"tree MiB", [](const SizeFigures& s) { return s.tree_mib; }, "%12.1f"},
      {"floor ms", [](const SizeFigures& s) { return s.floor_ms; }, "%12.1f"},
      {"parallel floor ms", [](const SizeFigures& s) { return s.parallel_floor_ms; }, "%12.1f"},
      {"io_uring floor ms", [](const SizeFigures& s) { return s.uring_floor_ms; }, "%12.1f"},
      {"io_uring floor threads", [](const SizeFigures& s) { return double(s.uring_shape.threads); },
       "%12.0f"},
      {"io_uring floor batch", [](const SizeFigures& s) { return double(s.uring_shape.batch); },
       "%12.0f"},
      {"generate ms", [](const SizeFigures& s) { return s.generate_ms; }, "%12.1f"},
      {"generate --jobs 1 ms", [](const SizeFigures& s) { return s.jobs1_ms; }, "%12.1f"},
      {"generate/floor", [](const SizeFigures& s) { return s.GenerateToFloor(); }, "%12.3f"},
      {"generate/parallel floor", [](const SizeFigures& s) { return s.GenerateToParallelFloor(); },
       "%12.3f"},
      {"generate/io_uring floor", [](const SizeFigures& s) { return s.GenerateToUringFloor(); },
       "%12.3f"},
      {"jobs 1/floor", [](const SizeFigures& s) { return s.Jobs1ToFloor(); }, "%12.3f"},
      {"floor CPU ms", [](const SizeFigures& s) { return s.floor_cpu_ms; }, "%12.1f"},
      {"generate CPU ms", [](const SizeFigures& s) { return s.generate_cpu_ms; }, "%12.1f"},
      {"floor peak RSS MiB", [](const SizeFigures& s) { return s.floor_rss_mib; }, "%12.1f"},
      {"generate peak RSS MiB", [](const SizeFigures& s) { return s.generate_rss_mib; }, "%12.1f"},
      {"export ms", [](const SizeFigures& s) { return s.export_ms; }, "%12.1f"},
      {"export/generate", [](const SizeFigures& s) { return s.ExportToGenerate(); }, "%12.3f"},
      {"export peak RSS MiB", [](const SizeFigures& s) { return s.export_rss_mib; }, "%12.1f"},
      {"window OK ms", [](const SizeFigures& s) { return s.window_ms; }, "%12.1f"},
      {"window/generate", [](const SizeFigures& s) { return s.WindowToCommandLine(); }, "%12.3f"},
      {"window peak RSS MiB", [](const SizeFigures& s) { return s.window_rss_mib; }, "%12.1f"},
  };
  for (const Row& row : rows) PrintRow(sizes, row, out);
  // Growth needs two sizes to compare. With 100 ms at 10000 shortcuts and 1050 ms at 100000, the
  // line reads "growth 100000/10000 generate ms: 10.50x".
  if (sizes.size() > 1) {
    char line[120];
    std::snprintf(line, sizeof line, "growth %ld/%ld generate ms: %.2fx\n", sizes.back().shortcuts,
                  sizes.front().shortcuts, sizes.back().generate_ms / sizes.front().generate_ms);
    out << line;
  }
}

void PrintColdFigures(const ColdFigures& cold, int runs, std::ostream& out) {
  out << "Cold cache at " << cold.shortcuts << " shortcuts: medians of " << runs
      << " runs, each after sync and a drop of the page cache\n";
  // These widths, 24 and 12, repeat those of PrintFigures, so the cold values stand under its
  // first size column.
  PrintCells(
      {
          {"cold floor ms", cold.floor_ms, "%-24s%12.1f\n"},
          {"cold parallel floor ms", cold.parallel_floor_ms, "%-24s%12.1f\n"},
          {"cold io_uring floor ms", cold.uring_floor_ms, "%-24s%12.1f\n"},
          {"cold io_uring threads", double(cold.uring_shape.threads), "%-24s%12.0f\n"},
          {"cold io_uring batch", double(cold.uring_shape.batch), "%-24s%12.0f\n"},
          {"cold generate ms", cold.generate_ms, "%-24s%12.1f\n"},
          {"cold generate/floor", cold.GenerateToFloor(), "%-24s%12.3f\n"},
          {"cold generate/io_uring", cold.GenerateToUringFloor(), "%-24s%12.3f\n"},
      },
      out);
}

void PrintColdSkipped(const std::string& reason, std::ostream& out) {
  out << "cold-cache runs skipped: " << reason << " (no cold-cache figures or target)\n";
}

// Needs at least one size, as back() on an empty vector is undefined. A null `cold` leaves the
// cold targets out of both the output and the result, so skipped cold runs do not count as a
// failure.
bool PrintTargets(const std::vector<SizeFigures>& sizes, const ColdFigures* cold,
                  std::ostream& out) {
  const SizeFigures& largest = sizes.back();
  const std::string at = " at " + std::to_string(largest.shortcuts);
  bool met = PrintTarget("generate/floor" + at, largest.GenerateToFloor(), 0.8, out);
  // &= evaluates its right side even when `met` is already false, so the remaining targets are
  // still printed after a miss; && would stop at the first one.
  met &= PrintTarget("generate/io_uring floor" + at, largest.GenerateToUringFloor(), 1.05, out);
  met &= PrintTarget("generate --jobs 1/floor" + at, largest.Jobs1ToFloor(), 1.2, out);
  if (cold) {
    // Labelled with the cold run's own size, which may differ from the largest warm one.
    met &= PrintTarget("cold generate/cold floor at " + std::to_string(cold->shortcuts),
                       cold->GenerateToFloor(), 0.55, out);
    met &= PrintTarget("cold generate/cold io_uring floor at " + std::to_string(cold->shortcuts),
                       cold->GenerateToUringFloor(), 1.15, out);
  }
  // An absolute limit in MiB, where the targets around it are ratios.
  met &= PrintTarget("generate peak RSS MiB" + at, largest.generate_rss_mib, 32, out);
  if (sizes.size() > 1) {
    met &= PrintTarget("growth " + std::to_string(largest.shortcuts) + "/" +
                           std::to_string(sizes.front().shortcuts),
                       largest.generate_ms / sizes.front().generate_ms, 11, out);
  }
  met &= PrintTarget("window/generate" + at, largest.WindowToCommandLine(), 1.1, out);
  met &= PrintTarget("export/generate" + at, largest.ExportToGenerate(), 1.2, out);
  return met;
}

// The casts keep the scale a fraction: 250 links from a sample of 100 print 2.5, where
// whole-number division would give 2. The sample must not be empty, since its size is the divisor.
void PrintCheckFigures(const CheckFigures& check, std::ostream& out) {
  out << "linkloom check: " << check.links << " links over " << check.servers
      << " local servers; sequential = --jobs 1 on " << check.sample_links << " links, scaled by "
      << double(check.links) / double(check.sample_links) << "\n";
  PrintCells(
      {
          {"check links", double(check.links), "%-22s%12.0f\n"},
          {"check ms", check.check_ms, "%-22s%12.1f\n"},
          {"check sequential ms", check.SequentialMs(), "%-22s%12.1f\n"},
          {"check/sequential", check.CheckToSequential(), "%-22s%12.3f\n"},
          {"check peak RSS MiB", check.check_rss_mib, "%-22s%12.1f\n"},
      },
      out);
  // The limits are printed from the constants, so the text follows a change of the defaults. As an
  // example of the bound, with 10 at a time and 2 a server, 1000 ms of work of which 400 ms is the
  // slow server's gives 100 and 200, so the bound is 200 ms.
  out << "linkloom check, skewed: " << check.skewed_links << " links, the last few on one slow "
      << "server; bound = the longer of all the work over " << kDefaultJobs
      << " at a time and the slow server's over " << kDefaultPerHost << "\n";
  PrintCells(
      {
          {"skewed links", double(check.skewed_links), "%-22s%12.0f\n"},
          {"skewed check ms", check.skewed_ms, "%-22s%12.1f\n"},
          {"skewed bound ms", check.skewed_bound_ms, "%-22s%12.1f\n"},
          {"skewed/bound", check.SkewedToBound(), "%-22s%12.3f\n"},
      },
      out);
}

bool PrintCheckTargets(const CheckFigures& check, std::ostream& out) {
  const std::string at = " at " + std::to_string(check.links);
  bool met = PrintTarget("check/sequential" + at, check.CheckToSequential(), 0.125, out);
  met &= PrintTarget("check peak RSS MiB" + at, check.check_rss_mib, 64, out);
  // The skewed run has a link count of its own, so it cannot share the `at` label.
  met &= PrintTarget("skewed check/bound at " + std::to_string(check.skewed_links),
                     check.SkewedToBound(), 1.2, out);
  return met;
}

}  // namespace linkloom::bench
