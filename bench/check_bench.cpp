#include "check_bench.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "run_command.h"
#include "slow_servers.h"

namespace linkloom::bench {
namespace {

namespace fs = std::filesystem;

// The path of link `index` on its server, which every report must name.
std::string LinkPath(long index) {
  char path[32];
  std::snprintf(path, sizeof path, "/link-%06ld", index);
  return path;
}

// Shortcuts 0 to `links` - 1, a hundred to a folder, link i on the server
// i modulo their number.
void MakeLinkTree(const std::string& root, long links, const std::vector<int>& ports) {
  fs::remove_all(root);
  for (long index = 0; index < links; ++index) {
    const fs::path folder = fs::path(root) / ("folder " + std::to_string(index / 100));
    if (index % 100 == 0) fs::create_directories(folder);
    const int port = ports[static_cast<std::size_t>(index) % ports.size()];
    std::ofstream(folder / ("link " + std::to_string(index) + ".url"), std::ios::binary)
        << "[InternetShortcut]\r\nURL=http://127.0.0.1:" << port << LinkPath(index) << "\r\n";
  }
}

// The skewed tree: `per_server` links on each of `quick`, a hundred to a
// folder, then `slow_links` on `slow`, in the last folder.
void MakeSkewedTree(const std::string& root, const std::vector<int>& quick, long per_server,
                    int slow, long slow_links) {
  fs::remove_all(root);
  const long quick_links = per_server * static_cast<long>(quick.size());
  for (long index = 0; index < quick_links + slow_links; ++index) {
    const fs::path folder = fs::path(root) / ("folder " + std::to_string(index / 100));
    if (index % 100 == 0) fs::create_directories(folder);
    const int port =
        index < quick_links ? quick[static_cast<std::size_t>(index) % quick.size()] : slow;
    std::ofstream(folder / ("link " + std::to_string(index) + ".url"), std::ios::binary)
        << "[InternetShortcut]\r\nURL=http://127.0.0.1:" << port << LinkPath(index) << "\r\n";
  }
}

// The longer of the skewed tree's two bounds, in milliseconds: every
// request's wait spread over the requests at a time, and the slow server's
// over its requests at a time.
double SkewedBoundMs(const CheckSetup& setup) {
  const double quick_work =
      double(setup.servers) * double(setup.skewed_links_per_server) * setup.delay_ms;
  const double slow_work = double(setup.slow_links) * setup.slow_delay_ms;
  return std::max((quick_work + slow_work) / kDefaultJobs, slow_work / kDefaultPerHost);
}

// Whether the report at `path` names each of the first `links` links.
bool ReportNamesEveryLink(const std::string& path, long links) {
  std::ifstream in(path, std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(in)), {});
  for (long index = 0; index < links; ++index) {
    if (report.find(LinkPath(index) + "\"") == std::string::npos) return false;
  }
  return true;
}

// The environment every run of linkloom gets: a home of its own.
std::map<std::string, std::string> CheckEnvironment(const CheckSetup& setup) {
  const std::string home = (fs::absolute(setup.work_folder) / "check-home").string();
  return {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}};
}

// A fresh home with a settings store in it, as a user's has: without one,
// every check would first make a temporary store of the first start's
// settings, which takes longer than reading the tree.
bool MakeHome(const CheckSetup& setup, std::string* error) {
  const fs::path home = fs::absolute(setup.work_folder) / "check-home";
  fs::remove_all(home);
  fs::create_directories(home);
  const CommandResult made = RunCommand({setup.linkloom, "settings"}, CheckEnvironment(setup));
  if (made.exit_status == 0) return true;
  *error = "linkloom settings ended with status " + std::to_string(made.exit_status) + ":\n" +
           made.output;
  return false;
}

// One `linkloom check` of `tree` as JSON, with `extra` options.
bool CheckRun(const CheckSetup& setup, const std::string& tree, long links,
              const std::vector<std::string>& extra, CommandResult* result, std::string* error) {
  const fs::path work = fs::absolute(setup.work_folder);
  const std::string report = (work / "check-report.json").string();
  std::vector<std::string> argv = {setup.linkloom, "check", tree, "--subdirs",
                                   "--format",     "json",  "-o", report};
  argv.insert(argv.end(), extra.begin(), extra.end());
  *result = RunCommand(argv, CheckEnvironment(setup));
  if (result->exit_status == 0 && ReportNamesEveryLink(report, links)) return true;
  *error = "linkloom check ended with status " + std::to_string(result->exit_status) + ":\n" +
           result->output + "\n(its report must name every link, none dead or in error)";
  return false;
}

// Times the check of the skewed tree, over the quick `servers` and one slow
// server more.
bool MeasureSkewedCheck(const CheckSetup& setup, SlowServers& servers, CheckFigures* figures,
                        std::string* error) {
  const std::vector<int> quick = servers.ports();
  if (!servers.Start(setup.server, setup.slow_delay_ms, error)) return false;
  const std::string tree = (fs::absolute(setup.work_folder) / "check-skewed-tree").string();
  figures->skewed_links = setup.skewed_links_per_server * setup.servers + setup.slow_links;
  figures->skewed_bound_ms = SkewedBoundMs(setup);
  MakeSkewedTree(tree, quick, setup.skewed_links_per_server, servers.ports().back(),
                 setup.slow_links);
  std::vector<double> skewed_ms;
  for (int run = 0; run < setup.runs; ++run) {
    CommandResult result;
    if (!CheckRun(setup, tree, figures->skewed_links, {}, &result, error)) return false;
    skewed_ms.push_back(result.wall_ms);
  }
  figures->skewed_ms = Median(skewed_ms);
  return true;
}

}  // namespace

bool MeasureCheck(const CheckSetup& setup, CheckFigures* figures, std::string* error) {
  SlowServers servers;
  for (int server = 0; server < setup.servers; ++server) {
    if (!servers.Start(setup.server, setup.delay_ms, error)) return false;
  }
  const fs::path work = fs::absolute(setup.work_folder);
  const std::string tree = (work / "check-tree").string();
  const std::string sample = (work / "check-sample").string();
  figures->links = setup.links;
  figures->servers = setup.servers;
  figures->sample_links = std::max(1L, setup.links / 10);
  if (!MakeHome(setup, error)) return false;
  MakeLinkTree(tree, figures->links, servers.ports());
  MakeLinkTree(sample, figures->sample_links, servers.ports());

  // The two take turns, so that a change in the machine's load falls on both.
  std::vector<double> check_ms, check_rss, sample_ms;
  for (int run = 0; run < setup.runs; ++run) {
    CommandResult whole, one_at_a_time;
    if (!CheckRun(setup, tree, figures->links, {}, &whole, error) ||
        !CheckRun(setup, sample, figures->sample_links, {"--jobs", "1"}, &one_at_a_time, error)) {
      return false;
    }
    check_ms.push_back(whole.wall_ms);
    check_rss.push_back(whole.peak_rss_mib);
    sample_ms.push_back(one_at_a_time.wall_ms);
  }
  figures->check_ms = Median(check_ms);
  figures->check_rss_mib = *std::max_element(check_rss.begin(), check_rss.end());
  figures->sample_ms = Median(sample_ms);
  return MeasureSkewedCheck(setup, servers, figures, error);
}

}  // namespace linkloom::bench
