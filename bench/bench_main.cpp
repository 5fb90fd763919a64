// `make bench`: measures `linkloom generate` against the I/O floor, read
// by one thread and by one per core, on the command line, with --jobs 1 and
// through the window, and `linkloom export` against generate, for each size
// of tree; then, when it may drop the page cache, the floors and generate on
// a cold cache at the largest size; then `linkloom check` against the same
// requests made one after another, and a skewed tree whose slow server
// comes last. Prints the figures and, with --check-targets, the targets
// they are held to. --check-only measures `linkloom check` alone.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>

#include "check_bench.h"
#include "cold_cache.h"
#include "measure.h"
#include "report.h"

namespace {

// The check's figures and targets. Returns false when the check failed or,
// with `check_targets`, missed one.
bool RunCheckBench(const linkloom::bench::CheckSetup& setup, bool check_targets) {
  std::cerr << "linkloom_bench: check of " << setup.links << " links...\n";
  linkloom::bench::CheckFigures figures;
  std::string error;
  if (!linkloom::bench::MeasureCheck(setup, &figures, &error)) {
    std::cerr << "linkloom_bench: " << error << '\n';
    return false;
  }
  linkloom::bench::PrintCheckFigures(figures, std::cout);
  return !check_targets || linkloom::bench::PrintCheckTargets(figures, std::cout);
}

// The cold-cache figures at the largest size, or nothing when the runs are
// skipped (the line saying why is printed) or fail (`failed` is set).
std::optional<linkloom::bench::ColdFigures> RunColdBench(const linkloom::bench::BenchSetup& setup,
                                                         long largest, bool wanted, bool* failed) {
  std::string reason = "--no-cold";
  if (!wanted || !linkloom::bench::CanDropCaches(&reason)) {
    linkloom::bench::PrintColdSkipped(reason, std::cout);
    return std::nullopt;
  }
  std::cerr << "linkloom_bench: " << largest << " shortcuts, cold cache...\n";
  linkloom::bench::ColdFigures cold;
  std::string error;
  if (!linkloom::bench::MeasureCold(setup, largest, &cold, &error)) {
    std::cerr << "linkloom_bench: " << error << '\n';
    *failed = true;
    return std::nullopt;
  }
  linkloom::bench::PrintColdFigures(cold, setup.runs, std::cout);
  return cold;
}

}  // namespace

int main(int argc, char** argv) {
  linkloom::bench::BenchSetup setup;
  linkloom::bench::CheckSetup check;
  std::vector<long> sizes = {10000, 100000};
  bool check_targets = false;
  bool cold_runs = true;
  bool check_only = false;
  setup.floor_threads = static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
  CLI::App app("Measures linkloom generate against the I/O floor.", "linkloom_bench");
  app.add_option("--linkloom", setup.linkloom, "The linkloom executable")->required();
  app.add_option("--floor", setup.floor, "The I/O floor")->required();
  app.add_option("--floor-threads", setup.floor_threads,
                 "Reading threads of the parallel floor (default: online cores)")
      ->check(CLI::Range(1, 256));
  app.add_option("--uring-floor", setup.uring_floor, "The batched I/O floor")->required();
  app.add_option("--make-tree", setup.make_tree, "The tree maker")->required();
  app.add_option("--window", setup.window, "The window benchmark")->required();
  app.add_option("--slow-server", check.server, "The slow server of the check")->required();
  app.add_option("--work", setup.work_folder, "Folder for trees, pages and homes")->required();
  app.add_option("--sizes", sizes, "Shortcuts in each tree, smallest first")->delimiter(',');
  app.add_option("--runs", setup.runs, "Timed runs of each program")->check(CLI::PositiveNumber);
  app.add_option("--seed", setup.seed, "Seed of the trees");
  app.add_option("--check-links", check.links, "Links checked")->check(CLI::PositiveNumber);
  app.add_option("--check-servers", check.servers, "Servers they are spread over")
      ->check(CLI::PositiveNumber);
  app.add_option("--check-delay", check.delay_ms, "Milliseconds each server waits to answer")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--check-targets", check_targets, "Print the targets; fail when one is not met");
  app.add_flag("!--no-cold", cold_runs, "Skip the cold-cache runs (which drop the page cache)");
  app.add_flag("--check-only", check_only, "Measure linkloom check alone");
  CLI11_PARSE(app, argc, argv);
  check.linkloom = setup.linkloom;
  check.work_folder = setup.work_folder;
  check.runs = setup.runs;
  if (check_only) return RunCheckBench(check, check_targets) ? 0 : 1;

  std::vector<linkloom::bench::SizeFigures> figures;
  for (const long size : sizes) {
    std::cerr << "linkloom_bench: " << size << " shortcuts...\n";
    linkloom::bench::SizeFigures measured;
    std::string error;
    if (!linkloom::bench::MeasureSize(setup, size, &measured, &error)) {
      std::cerr << "linkloom_bench: " << error << '\n';
      return 1;
    }
    figures.push_back(measured);
  }
  linkloom::bench::PrintFigures(figures, setup.runs, setup.floor_threads, std::cout);
  bool cold_failed = false;
  const auto cold = RunColdBench(setup, sizes.back(), cold_runs, &cold_failed);
  if (cold_failed) return 1;
  const bool met =
      !check_targets || linkloom::bench::PrintTargets(figures, cold ? &*cold : nullptr, std::cout);
  return RunCheckBench(check, check_targets) && met ? 0 : 1;
}
