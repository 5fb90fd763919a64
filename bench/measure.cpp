#include "measure.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "run_command.h"

namespace linkloom::bench {
namespace {

namespace fs = std::filesystem;

// Where the runs of one size work.
struct SizePaths {
  std::string tree;
  std::string home;
  std::string cli_page;
  std::string window_page;
  std::string bookmarks;
};

SizePaths PathsFor(const BenchSetup& setup, long shortcuts) {
  const fs::path work = fs::absolute(setup.work_folder);
  const std::string size = std::to_string(shortcuts);
  return {(work / ("tree-" + size + "-seed" + std::to_string(setup.seed))).string(),
          (work / ("home-" + size)).string(), (work / ("out-" + size) / "cli.htm").string(),
          (work / ("out-" + size) / "window.htm").string(),
          (work / ("out-" + size) / "bookmarks.html").string()};
}

std::string Describe(const std::string& program, const CommandResult& result) {
  return program + " ended with status " + std::to_string(result.exit_status) + ":\n" +
         result.output;
}

// The number `key=` gives in `output`, or -1.
double Field(const std::string& output, const std::string& key) {
  std::smatch match;
  if (!std::regex_search(output, match, std::regex(key + "=([0-9.]+)"))) return -1;
  return std::stod(match[1]);
}

// Makes the tree unless a complete one from the same seed is there; the
// stamp beside it holds the tree maker's report.
bool EnsureTree(const BenchSetup& setup, const SizePaths& paths, long shortcuts, double* tree_mib,
                std::string* error) {
  const std::string stamp = paths.tree + ".made";
  std::ifstream stamp_in(stamp);
  std::string report((std::istreambuf_iterator<char>(stamp_in)), {});
  if (report.empty() || !fs::is_directory(paths.tree)) {
    fs::remove_all(paths.tree);
    fs::create_directories(fs::path(paths.tree).parent_path());
    const CommandResult made = RunCommand(
        {setup.make_tree, paths.tree, std::to_string(shortcuts), std::to_string(setup.seed)});
    if (made.exit_status != 0) {
      *error = Describe("make_tree", made);
      return false;
    }
    ::sync();  // so that write-back does not run during the timed runs
    report = made.output;
    std::ofstream(stamp) << report;
  }
  *tree_mib = Field(report, "bytes") / (1024.0 * 1024.0);
  return true;
}

// A first-start home and settings store of its own, and the page's folder.
std::map<std::string, std::string> FreshHome(const SizePaths& paths) {
  fs::remove_all(paths.home);
  fs::create_directories(paths.home);
  fs::create_directories(fs::path(paths.cli_page).parent_path());
  return {{"HOME", paths.home},
          {"XDG_CONFIG_HOME", paths.home + "/.config"},
          {"QT_QPA_PLATFORM", "offscreen"}};
}

bool FloorRun(const BenchSetup& setup, const SizePaths& paths, long shortcuts,
              CommandResult* result, std::string* error) {
  *result = RunCommand({setup.floor, paths.tree});
  if (result->exit_status == 0 && Field(result->output, "shortcuts") == shortcuts) return true;
  *error = Describe("floor", *result);
  return false;
}

bool GenerateRun(const BenchSetup& setup, const SizePaths& paths, long shortcuts,
                 const std::map<std::string, std::string>& home, CommandResult* result,
                 std::string* error) {
  *result = RunCommand({setup.linkloom, "generate", paths.tree, "-o", paths.cli_page, "--subdirs",
                        "--no-target", "--no-index", "--no-table"},
                       home);
  const std::string links = ": " + std::to_string(shortcuts) + " links in ";
  if (result->exit_status == 0 && result->output.find(links) != std::string::npos) return true;
  *error = Describe("linkloom generate", *result);
  return false;
}

// The number of times `part` occurs in the file at `path`, read a piece at
// a time: holding the whole file would raise the memory of every program
// started after it, which a child inherits until it runs.
long Occurrences(const std::string& path, const std::string& part) {
  std::ifstream in(path, std::ios::binary);
  std::string window;  // the end of the last piece that may start `part`, then a new piece
  std::vector<char> piece(1 << 20);
  long found = 0;
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    window.append(piece.data(), static_cast<std::size_t>(in.gcount()));
    std::size_t at = 0;
    for (; (at = window.find(part, at)) != std::string::npos; at += part.size()) ++found;
    window.erase(0, window.size() - std::min(window.size(), part.size() - 1));
  }
  return found;
}

// The tree as a bookmark file, from the same settings as the generation.
bool ExportRun(const BenchSetup& setup, const SizePaths& paths, long shortcuts,
               const std::map<std::string, std::string>& home, CommandResult* result,
               std::string* error) {
  *result =
      RunCommand({setup.linkloom, "export", paths.tree, "-o", paths.bookmarks, "--subdirs"}, home);
  const std::string links = ": " + std::to_string(shortcuts) + " links in ";
  if (result->exit_status == 0 && result->output.find(links) != std::string::npos &&
      Occurrences(paths.bookmarks, "<DT><A HREF=") == shortcuts) {
    return true;
  }
  *error = Describe("linkloom export", *result) + "\n(its file must hold every link)";
  return false;
}

// The page's text without its time stamp line.
std::string PageWithoutTimeStamp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string page((std::istreambuf_iterator<char>(in)), {});
  const std::size_t stamp = page.find("This document created: ");
  if (stamp != std::string::npos) page.erase(stamp, page.find('\n', stamp) - stamp);
  return page;
}

// One press of OK in a window of its own, so that it runs as often and under
// the same load as the command line does. `ms` gets the time of the run.
bool WindowRun(const BenchSetup& setup, const SizePaths& paths,
               const std::map<std::string, std::string>& home, CommandResult* result, double* ms,
               std::string* error) {
  *result = RunCommand({setup.window, paths.tree, paths.window_page, "1"}, home);
  const double run_ms = Field(result->output, "run_ms");
  if (result->exit_status == 0 && run_ms >= 0 &&
      PageWithoutTimeStamp(paths.window_page) == PageWithoutTimeStamp(paths.cli_page)) {
    *ms = run_ms;
    return true;
  }
  *error = Describe("the window benchmark", *result) +
           "\n(its page must equal the command line's but for the time stamp)";
  return false;
}

double Largest(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

}  // namespace

bool MeasureSize(const BenchSetup& setup, long shortcuts, SizeFigures* figures,
                 std::string* error) {
  const SizePaths paths = PathsFor(setup, shortcuts);
  figures->shortcuts = shortcuts;
  if (!EnsureTree(setup, paths, shortcuts, &figures->tree_mib, error)) return false;
  const std::map<std::string, std::string> home = FreshHome(paths);

  // Untimed: the floor warms the cache, the first generation writes the
  // store's first-start defaults.
  CommandResult floor, generate, exported;
  if (!FloorRun(setup, paths, shortcuts, &floor, error) ||
      !GenerateRun(setup, paths, shortcuts, home, &generate, error)) {
    return false;
  }
  // The four take turns, so that a change in the machine's load falls on
  // all of them alike.
  CommandResult window;
  std::vector<double> floor_ms, floor_cpu, floor_rss, generate_ms, generate_cpu, generate_rss;
  std::vector<double> export_ms, export_rss, window_ms, window_rss;
  for (int run = 0; run < setup.runs; ++run) {
    double ms = 0;
    if (!FloorRun(setup, paths, shortcuts, &floor, error) ||
        !GenerateRun(setup, paths, shortcuts, home, &generate, error) ||
        !ExportRun(setup, paths, shortcuts, home, &exported, error) ||
        !WindowRun(setup, paths, home, &window, &ms, error)) {
      return false;
    }
    floor_ms.push_back(floor.wall_ms);
    floor_cpu.push_back(floor.cpu_ms);
    floor_rss.push_back(floor.peak_rss_mib);
    generate_ms.push_back(generate.wall_ms);
    generate_cpu.push_back(generate.cpu_ms);
    generate_rss.push_back(generate.peak_rss_mib);
    export_ms.push_back(exported.wall_ms);
    export_rss.push_back(exported.peak_rss_mib);
    window_ms.push_back(ms);
    window_rss.push_back(window.peak_rss_mib);
  }
  figures->floor_ms = Median(floor_ms);
  figures->floor_cpu_ms = Median(floor_cpu);
  figures->floor_rss_mib = Largest(floor_rss);
  figures->generate_ms = Median(generate_ms);
  figures->generate_cpu_ms = Median(generate_cpu);
  figures->generate_rss_mib = Largest(generate_rss);
  figures->export_ms = Median(export_ms);
  figures->export_rss_mib = Largest(export_rss);
  figures->window_ms = Median(window_ms);
  figures->window_rss_mib = Largest(window_rss);
  return true;
}

}  // namespace linkloom::bench
