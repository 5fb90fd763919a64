#pragma once

// One size of the benchmark: a tree of shortcuts made from the seed, the
// floor, `linkloom generate` and `linkloom export` run in turn on it, then
// the same generation through the window.

#include <cstdint>
#include <string>

namespace linkloom::bench {

// The programs measured and where they work.
struct BenchSetup {
  std::string linkloom;     // the linkloom executable
  std::string floor;        // the I/O floor
  std::string make_tree;    // the tree maker
  std::string window;       // the window benchmark
  std::string work_folder;  // trees, pages and throw-away homes go here
  int runs = 5;
  std::uint64_t seed = 1;
};

// Medians over the runs of one size; peak memory is the largest of the runs.
struct SizeFigures {
  long shortcuts = 0;
  double tree_mib = 0;  // the bytes of every shortcut file
  double floor_ms = 0, floor_cpu_ms = 0, floor_rss_mib = 0;
  double generate_ms = 0, generate_cpu_ms = 0, generate_rss_mib = 0;
  double export_ms = 0, export_rss_mib = 0;  // the bookmark file, in the Netscape format
  double window_ms = 0, window_rss_mib = 0;  // window_ms: OK pressed until the prompt's answer

  double GenerateToFloor() const { return generate_ms / floor_ms; }
  double WindowToCommandLine() const { return window_ms / generate_ms; }
  double ExportToGenerate() const { return export_ms / generate_ms; }
};

// Measures `shortcuts`. Returns false, with `error` saying why, when a
// program fails or its output is not what the tree calls for (the floor
// reading every shortcut, the page and the bookmark file holding every
// link, the window's page equal to the command line's but for its time
// stamp).
bool MeasureSize(const BenchSetup& setup, long shortcuts, SizeFigures* figures, std::string* error);

}  // namespace linkloom::bench
