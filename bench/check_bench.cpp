#include "check_bench.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

// Whether the report at `path` names each of the first `links` links.
bool ReportNamesEveryLink(const std::string& path, long links) {
  std::ifstream in(path, std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(in)), {});
  for (long index = 0; index < links; ++index) {
    if (report.find(LinkPath(index) + "\"") == std::string::npos) return false;
  }
  return true;
}

// One `linkloom check` of `tree` as JSON, with `extra` options.
bool CheckRun(const CheckSetup& setup, const std::string& tree, long links,
              const std::vector<std::string>& extra, CommandResult* result, std::string* error) {
  const fs::path work = fs::absolute(setup.work_folder);
  const std::string report = (work / "check-report.json").string();
  std::vector<std::string> argv = {setup.linkloom, "check", tree, "--subdirs",
                                   "--format",     "json",  "-o", report};
  argv.insert(argv.end(), extra.begin(), extra.end());
  const std::string home = (work / "check-home").string();
  *result = RunCommand(argv, {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}});
  if (result->exit_status == 0 && ReportNamesEveryLink(report, links)) return true;
  *error = "linkloom check ended with status " + std::to_string(result->exit_status) + ":\n" +
           result->output + "\n(its report must name every link, none dead or in error)";
  return false;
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
  fs::remove_all(work / "check-home");
  fs::create_directories(work / "check-home");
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
  return true;
}

}  // namespace linkloom::bench
