#include "measure.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string_view>

#include "cold_cache.h"
#include "run_command.h"

namespace linkloom::bench {
namespace {

namespace fs = std::filesystem;

// Where the runs of one size work.
struct SizePaths {
  std::string tree;
  std::string home;
  std::string cli_page;
  std::string jobs1_page;  // generate --jobs 1
  std::string window_page;
  std::string bookmarks;
};

SizePaths PathsFor(const BenchSetup& setup, long shortcuts) {
  const fs::path work = fs::absolute(setup.work_folder);
  const std::string size = std::to_string(shortcuts);
  const fs::path out = work / ("out-" + size);
  return {(work / ("tree-" + size + "-seed" + std::to_string(setup.seed))).string(),
          (work / ("home-" + size)).string(),
          (out / "cli.htm").string(),
          (out / "cli-jobs1.htm").string(),
          (out / "window.htm").string(),
          (out / "bookmarks.html").string()};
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

// The environment of every run at one size: its home and settings store.
std::map<std::string, std::string> HomeEnvironment(const SizePaths& paths) {
  return {{"HOME", paths.home},
          {"XDG_CONFIG_HOME", paths.home + "/.config"},
          {"QT_QPA_PLATFORM", "offscreen"}};
}

// A first-start home and settings store of its own, and the page's folder.
std::map<std::string, std::string> FreshHome(const SizePaths& paths) {
  fs::remove_all(paths.home);
  fs::create_directories(paths.home);
  fs::create_directories(fs::path(paths.cli_page).parent_path());
  return HomeEnvironment(paths);
}

// The sequential floor, or with `threads` > 0 the parallel one.
bool FloorRun(const BenchSetup& setup, const SizePaths& paths, long shortcuts, int threads,
              CommandResult* result, std::string* error) {
  std::vector<std::string> argv = {setup.floor, paths.tree};
  if (threads > 0) argv.insert(argv.begin() + 1, {"--threads", std::to_string(threads)});
  *result = RunCommand(argv);
  if (result->exit_status == 0 && Field(result->output, "shortcuts") == shortcuts) return true;
  *error = Describe(threads > 0 ? "floor --threads" : "floor", *result);
  return false;
}

// The batched floor in `shape`.
bool UringFloorRun(const BenchSetup& setup, const SizePaths& paths, long shortcuts,
                   const UringShape& shape, CommandResult* result, std::string* error) {
  *result = RunCommand({setup.uring_floor, "--threads", std::to_string(shape.threads), "--batch",
                        std::to_string(shape.batch), paths.tree});
  if (result->exit_status == 0 && Field(result->output, "shortcuts") == shortcuts) return true;
  *error = Describe("uring_floor", *result);
  return false;
}

// The batched floor's fastest shape on this machine, warm or (`cold`) with
// the page cache dropped before each run: one run of each shape cold, the
// faster of two warm.
bool FastestUringShape(const BenchSetup& setup, const SizePaths& paths, long shortcuts, bool cold,
                       UringShape* fastest, std::string* error) {
  std::vector<int> threads = {1, 2, 4, 8, 16};
  const int cores = static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
  std::erase_if(threads, [cores](int n) { return n > std::max(cores, 2); });
  if (std::find(threads.begin(), threads.end(), cores) == threads.end()) threads.push_back(cores);
  double best_ms = -1;
  for (const int n : threads) {
    for (const int batch : {16, 32, 64, 128}) {
      const UringShape shape{n, batch};
      double ms = -1;
      for (int run = 0; run < (cold ? 1 : 2); ++run) {
        CommandResult result;
        if ((cold && !DropCaches(error)) ||
            !UringFloorRun(setup, paths, shortcuts, shape, &result, error)) {
          return false;
        }
        ms = ms < 0 ? result.wall_ms : std::min(ms, result.wall_ms);
      }
      if (best_ms < 0 || ms < best_ms) {
        best_ms = ms;
        *fastest = shape;
      }
    }
  }
  return true;
}

// `linkloom generate` to `page`, with `extra` options after the default
// run's.
bool GenerateRun(const BenchSetup& setup, const SizePaths& paths, long shortcuts,
                 const std::map<std::string, std::string>& home, const std::string& page,
                 const std::vector<std::string>& extra, CommandResult* result, std::string* error) {
  std::vector<std::string> argv = {setup.linkloom, "generate",    paths.tree,   "-o",        page,
                                   "--subdirs",    "--no-target", "--no-index", "--no-table"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  *result = RunCommand(argv, home);
  const std::string links = ": " + std::to_string(shortcuts) + " links in ";
  if (result->exit_status == 0 && result->output.find(links) != std::string::npos) return true;
  std::string program = "linkloom generate";
  for (const std::string& option : extra) program += " " + option;
  *error = Describe(program, *result);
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

// `line` up to its time stamp, if it holds one.
std::string_view WithoutTimeStamp(std::string_view line) {
  return line.substr(0, line.find("This document created: "));
}

// Whether the pages at `first` and `second` are equal but for their time
// stamps. Read a line at a time, for the reason Occurrences gives.
bool SamePagesButTimeStamp(const std::string& first, const std::string& second) {
  std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
  if (!a || !b) return false;
  std::string line_a, line_b;
  for (;;) {
    const bool more_a = static_cast<bool>(std::getline(a, line_a));
    const bool more_b = static_cast<bool>(std::getline(b, line_b));
    if (more_a != more_b || a.eof() != b.eof()) return false;  // eof: a last line without '\n'
    if (!more_a) return true;
    if (WithoutTimeStamp(line_a) != WithoutTimeStamp(line_b)) return false;
  }
}

// One press of OK in a window of its own, so that it runs as often and under
// the same load as the command line does. `ms` gets the time of the run.
bool WindowRun(const BenchSetup& setup, const SizePaths& paths,
               const std::map<std::string, std::string>& home, CommandResult* result, double* ms,
               std::string* error) {
  *result = RunCommand({setup.window, paths.tree, paths.window_page, "1"}, home);
  const double run_ms = Field(result->output, "run_ms");
  if (result->exit_status == 0 && run_ms >= 0 &&
      SamePagesButTimeStamp(paths.window_page, paths.cli_page)) {
    *ms = run_ms;
    return true;
  }
  *error = Describe("the window benchmark", *result) +
           "\n(its page must equal the command line's but for the time stamp)";
  return false;
}

// generate --jobs 1 to a page of its own, which must equal the default
// run's but for the time stamp: reading one file after another changes how
// the tree is read, not the page.
bool Jobs1Run(const BenchSetup& setup, const SizePaths& paths, long shortcuts,
              const std::map<std::string, std::string>& home, CommandResult* result,
              std::string* error) {
  if (!GenerateRun(setup, paths, shortcuts, home, paths.jobs1_page, {"--jobs", "1"}, result,
                   error)) {
    return false;
  }
  if (SamePagesButTimeStamp(paths.jobs1_page, paths.cli_page)) return true;
  *error = "linkloom generate --jobs 1 wrote a page unlike the default run's (" + paths.jobs1_page +
           ", " + paths.cli_page + ")";
  return false;
}

// The runs of one program: wall and processor time, peak memory.
struct Samples {
  std::vector<double> ms, cpu_ms, rss_mib;

  void Add(const CommandResult& result) { Add(result, result.wall_ms); }
  void Add(const CommandResult& result, double run_ms) {
    ms.push_back(run_ms);
    cpu_ms.push_back(result.cpu_ms);
    rss_mib.push_back(result.peak_rss_mib);
  }
  double LargestRss() const { return *std::max_element(rss_mib.begin(), rss_mib.end()); }
};

// The timed runs at one size, one of each program in turn.
struct SizeSamples {
  Samples floor, parallel_floor, uring_floor, generate, jobs1, exported, window;
};

// One timed run of each program at one size. The window's time is the one
// it measures itself, from OK to the prompt's answer.
bool TimedRound(const BenchSetup& setup, const SizePaths& paths, long shortcuts,
                const UringShape& shape, const std::map<std::string, std::string>& home,
                SizeSamples* samples, std::string* error) {
  CommandResult floor, parallel_floor, uring_floor, generate, jobs1, exported, window;
  double window_ms = 0;
  if (!FloorRun(setup, paths, shortcuts, 0, &floor, error) ||
      !FloorRun(setup, paths, shortcuts, setup.floor_threads, &parallel_floor, error) ||
      !UringFloorRun(setup, paths, shortcuts, shape, &uring_floor, error) ||
      !GenerateRun(setup, paths, shortcuts, home, paths.cli_page, {}, &generate, error) ||
      !Jobs1Run(setup, paths, shortcuts, home, &jobs1, error) ||
      !ExportRun(setup, paths, shortcuts, home, &exported, error) ||
      !WindowRun(setup, paths, home, &window, &window_ms, error)) {
    return false;
  }
  samples->floor.Add(floor);
  samples->parallel_floor.Add(parallel_floor);
  samples->uring_floor.Add(uring_floor);
  samples->generate.Add(generate);
  samples->jobs1.Add(jobs1);
  samples->exported.Add(exported);
  samples->window.Add(window, window_ms);
  return true;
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
  CommandResult warm;
  if (!FloorRun(setup, paths, shortcuts, 0, &warm, error) ||
      !GenerateRun(setup, paths, shortcuts, home, paths.cli_page, {}, &warm, error)) {
    return false;
  }
  if (!FastestUringShape(setup, paths, shortcuts, false, &figures->uring_shape, error)) {
    return false;
  }
  // The programs take turns, so that a change in the machine's load falls on
  // all of them alike.
  SizeSamples samples;
  for (int run = 0; run < setup.runs; ++run) {
    if (!TimedRound(setup, paths, shortcuts, figures->uring_shape, home, &samples, error)) {
      return false;
    }
  }
  figures->floor_ms = Median(samples.floor.ms);
  figures->floor_cpu_ms = Median(samples.floor.cpu_ms);
  figures->floor_rss_mib = samples.floor.LargestRss();
  figures->parallel_floor_ms = Median(samples.parallel_floor.ms);
  figures->uring_floor_ms = Median(samples.uring_floor.ms);
  figures->generate_ms = Median(samples.generate.ms);
  figures->generate_cpu_ms = Median(samples.generate.cpu_ms);
  figures->generate_rss_mib = samples.generate.LargestRss();
  figures->jobs1_ms = Median(samples.jobs1.ms);
  figures->export_ms = Median(samples.exported.ms);
  figures->export_rss_mib = samples.exported.LargestRss();
  figures->window_ms = Median(samples.window.ms);
  figures->window_rss_mib = samples.window.LargestRss();
  return true;
}

bool MeasureCold(const BenchSetup& setup, long shortcuts, ColdFigures* figures,
                 std::string* error) {
  const SizePaths paths = PathsFor(setup, shortcuts);
  const std::map<std::string, std::string> home = HomeEnvironment(paths);
  figures->shortcuts = shortcuts;
  if (!FastestUringShape(setup, paths, shortcuts, true, &figures->uring_shape, error)) return false;
  Samples floor, parallel_floor, uring_floor, generate;
  for (int run = 0; run < setup.runs; ++run) {
    CommandResult result;
    if (!DropCaches(error) || !FloorRun(setup, paths, shortcuts, 0, &result, error)) return false;
    floor.Add(result);
    if (!DropCaches(error) ||
        !FloorRun(setup, paths, shortcuts, setup.floor_threads, &result, error)) {
      return false;
    }
    parallel_floor.Add(result);
    if (!DropCaches(error) ||
        !UringFloorRun(setup, paths, shortcuts, figures->uring_shape, &result, error)) {
      return false;
    }
    uring_floor.Add(result);
    if (!DropCaches(error) ||
        !GenerateRun(setup, paths, shortcuts, home, paths.cli_page, {}, &result, error)) {
      return false;
    }
    generate.Add(result);
  }
  figures->floor_ms = Median(floor.ms);
  figures->parallel_floor_ms = Median(parallel_floor.ms);
  figures->uring_floor_ms = Median(uring_floor.ms);
  figures->generate_ms = Median(generate.ms);
  return true;
}

}  // namespace linkloom::bench
