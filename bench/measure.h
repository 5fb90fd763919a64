#pragma once

// One size of the benchmark: a tree of shortcuts made from the seed, the
// floors, `linkloom generate` (adaptive and --jobs 1) and `linkloom export`
// run in turn on it, then the same generation through the window; and, with
// the page cache dropped before each run, the floors and generate again.

#include <cstdint>
#include <string>

namespace linkloom::bench {

// The programs measured and where they work.
struct BenchSetup {
  std::string linkloom;     // the linkloom executable
  std::string floor;        // the I/O floor
  int floor_threads = 1;    // the parallel floor's reading threads
  std::string uring_floor;  // the batched floor (bench/uring_floor.c)
  std::string make_tree;    // the tree maker
  std::string window;       // the window benchmark
  std::string work_folder;  // trees, pages and throw-away homes go here
  int runs = 5;
  std::uint64_t seed = 1;
};

// How the batched floor reads: threads, and files a batch each.
struct UringShape {
  int threads = 2;
  int batch = 32;
};

// Medians over the runs of one size; peak memory is the largest of the runs.
struct SizeFigures {
  long shortcuts = 0;
  double tree_mib = 0;  // the bytes of every shortcut file
  double floor_ms = 0, floor_cpu_ms = 0, floor_rss_mib = 0;
  double parallel_floor_ms = 0;  // the walk, then floor_threads threads reading
  double uring_floor_ms = 0;     // the walk, then reading through io_uring as uring_shape says
  UringShape uring_shape;        // the batched floor's fastest shape here, warm
  double generate_ms = 0, generate_cpu_ms = 0, generate_rss_mib = 0;
  double jobs1_ms = 0;                       // generate --jobs 1: one file after another
  double export_ms = 0, export_rss_mib = 0;  // the bookmark file, in the Netscape format
  double window_ms = 0, window_rss_mib = 0;  // window_ms: OK pressed until the prompt's answer

  double GenerateToFloor() const { return generate_ms / floor_ms; }
  double GenerateToParallelFloor() const { return generate_ms / parallel_floor_ms; }
  double GenerateToUringFloor() const { return generate_ms / uring_floor_ms; }
  double Jobs1ToFloor() const { return jobs1_ms / floor_ms; }
  double WindowToCommandLine() const { return window_ms / generate_ms; }
  double ExportToGenerate() const { return export_ms / generate_ms; }
};

// Medians of the runs made with a cold page cache, at one size.
struct ColdFigures {
  long shortcuts = 0;
  double floor_ms = 0, parallel_floor_ms = 0, uring_floor_ms = 0, generate_ms = 0;
  UringShape uring_shape;  // the batched floor's fastest shape here, cold

  double GenerateToFloor() const { return generate_ms / floor_ms; }
  double GenerateToUringFloor() const { return generate_ms / uring_floor_ms; }
};

// Measures `shortcuts`. Returns false, with `error` saying why, when a
// program fails or its output is not what the tree calls for (the floors
// reading every shortcut, the pages and the bookmark file holding every
// link, the --jobs 1 page and the window's equal to the default page but
// for its time stamp).
bool MeasureSize(const BenchSetup& setup, long shortcuts, SizeFigures* figures, std::string* error);

// Measures the sequential floor, the parallel floor, the batched floor (in
// its fastest shape cold, found first) and `linkloom generate` at
// `shortcuts`, each run after a sync and a drop of the page cache, in turn,
// setup.runs times. MeasureSize must have run at this size first (it
// makes the tree and the home). Returns false as MeasureSize does, or when
// the cache cannot be dropped.
bool MeasureCold(const BenchSetup& setup, long shortcuts, ColdFigures* figures, std::string* error);

}  // namespace linkloom::bench
