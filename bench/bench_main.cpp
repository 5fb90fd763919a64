// `make bench`: measures `linkloom generate` against the I/O floor, on the
// command line and through the window, and `linkloom export` against
// generate, for each size of tree, and prints the figures and, with
// --check-targets, the targets they are held to.

#include <CLI/CLI.hpp>
#include <iostream>

#include "measure.h"
#include "report.h"

int main(int argc, char** argv) {
  linkloom::bench::BenchSetup setup;
  std::vector<long> sizes = {10000, 100000};
  bool check_targets = false;
  CLI::App app("Measures linkloom generate against the I/O floor.", "linkloom_bench");
  app.add_option("--linkloom", setup.linkloom, "The linkloom executable")->required();
  app.add_option("--floor", setup.floor, "The I/O floor")->required();
  app.add_option("--make-tree", setup.make_tree, "The tree maker")->required();
  app.add_option("--window", setup.window, "The window benchmark")->required();
  app.add_option("--work", setup.work_folder, "Folder for trees, pages and homes")->required();
  app.add_option("--sizes", sizes, "Shortcuts in each tree, smallest first")->delimiter(',');
  app.add_option("--runs", setup.runs, "Timed runs of each program")->check(CLI::PositiveNumber);
  app.add_option("--seed", setup.seed, "Seed of the trees");
  app.add_flag("--check-targets", check_targets, "Print the targets; fail when one is not met");
  CLI11_PARSE(app, argc, argv);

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
  linkloom::bench::PrintFigures(figures, setup.runs, std::cout);
  if (!check_targets) return 0;
  return linkloom::bench::PrintTargets(figures, std::cout) ? 0 : 1;
}
