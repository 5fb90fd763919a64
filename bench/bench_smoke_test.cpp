// The benchmark harness, kept from rotting by `make test`: the trees it
// makes, the slow server the check is measured against, and a run of the
// whole harness on tiny trees whose output must parse. The timings of the
// harness's run are not judged here.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "read/shortcut.h"
#include "slow_servers.h"
#include "testing/processes.h"
#include "testing/test_support.h"
#include "tree_maker.h"

namespace linkloom::bench {
namespace {

namespace fs = std::filesystem;

// Every file under `root` by its path below it, with its bytes.
std::map<std::string, std::string> Files(const std::string& root) {
  // Keyed and ordered by path, so comparing two of these maps compares file names and contents at
  // once, whatever order the directory walk took.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      // The path is taken relative to `root`, so that trees made in differently named folders can
      // still compare equal.
      files[fs::relative(entry.path(), root).string()] = testing::ReadFile(entry.path().string());
    }
  }
  return files;
}

// Makes a tree of `count` shortcuts in `dir`/`name` and reads it back for the tests to inspect. A
// failed make is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the caller then goes on with whatever files there are.
std::map<std::string, std::string> Tree(const testing::TempDir& dir, const std::string& name,
                                        long count, std::uint64_t seed) {
  TreeSize size{};
  EXPECT_EQ(MakeTree((dir / name).c_str(), count, seed, &size), 0);
  EXPECT_EQ(size.shortcuts, count);
  return Files(dir / name);
}

// The trees go to three different folders, so equality also shows that the place of a tree leaves
// no trace in its files. The third tree, which differs only in its seed, shows that the seed is
// really used.
TEST(TreeMakerTest, TheSameSeedMakesTheSameBytes) {
  testing::TempDir dir;
  const auto first = Tree(dir, "a", 250, 7);
  EXPECT_EQ(first, Tree(dir, "b", 250, 7));
  EXPECT_NE(first, Tree(dir, "c", 250, 8));
}

// 250 is chosen to fill two folders and leave a third half full, which tests both the limit of a
// hundred and the remainder.
TEST(TreeMakerTest, ShortcutsSitAHundredToAFolderThreeLevelsDown) {
  testing::TempDir dir;
  const auto files = Tree(dir, "t", 250, 1);
  ASSERT_EQ(files.size(), 250u);
  std::map<std::string, int> per_folder;
  for (const auto& [path, text] : files) {
    SCOPED_TRACE(path);
    // Three separators in a relative path mean three folders above the file name.
    EXPECT_EQ(std::count(path.begin(), path.end(), '/'), 3);
    EXPECT_NE(fs::path(path).filename().string().find(' '), std::string::npos);
    EXPECT_EQ(fs::path(path).extension(), ".url");
    ++per_folder[fs::path(path).parent_path().string()];
  }
  // The counts come out in the order of the folders' paths, so the half-full folder must also be
  // the one whose path sorts last.
  std::vector<int> counts;
  for (const auto& [folder, count] : per_folder) counts.push_back(count);
  EXPECT_EQ(counts, (std::vector<int>{100, 100, 50}));
}

TEST(TreeMakerTest, FilesAreShapedAsWindowsWritesThem) {
  testing::TempDir dir;
  std::size_t bytes = 0;
  PosixFileSystem posix;
  const auto files = Tree(dir, "t", 100, 3);
  for (const auto& [path, text] : files) {
    SCOPED_TRACE(path);
    bytes += text.size();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("[DEFAULT]\r\nBASEURL=http", 0), 0u);
    EXPECT_NE(text.find("\r\n[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,11\r\n"
                        "[InternetShortcut]\r\nIDList=\r\nURL="),
              std::string::npos);
    EXPECT_NE(text.find("\r\nIconFile=C:\\"), std::string::npos);
    EXPECT_NE(text.find("\r\nIconIndex="), std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\nHotKey=0\r\n"));
    // As many line feeds as carriage returns: a line ended by a bare line feed would tip the
    // balance.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              std::count(text.begin(), text.end(), '\r'));
    // The line break in the pattern keeps the search from stopping at the "URL=" inside BASEURL=
    // on the second line. The 6 skips the pattern itself: two line-break characters and the four
    // of "URL=".
    const std::size_t url = text.find("\r\nURL=") + 6;
    // The product's own reader must find the same target as this plain cut from "URL=" to the end
    // of its line, so the benchmark's files are ones that linkloom can read.
    EXPECT_EQ(ReadShortcutTarget(posix, dir / ("t/" + path)).target,
              text.substr(url, text.find('\r', url) - url));
  }
  // The mean size of a file, which decides how much reading a tree of a given count costs. For
  // these 100 files the total must lie between 26000 and 30000 bytes.
  const double average = double(bytes) / files.size();
  EXPECT_GT(average, 260);
  EXPECT_LT(average, 300);
}

// The number at the start of `text`, or NaN.
double Number(const std::string& text) {
  // strtod leaves `end` at the start when it finds no number. The NaN returned then fails the
  // equality and greater-than checks made on cells, so an unreadable cell cannot pass as a value.
  // Text after a number is ignored.
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? NAN : value;
}

// The cells of the row named `name`, or nothing when there is no such row.
std::vector<double> RowCells(const std::string& output, const std::string& name) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // Names contain single spaces, so two spaces mark where a name ends: asking for "generate"
    // would not match a row named "generate ms". The first matching row wins.
    if (line.rfind(name + "  ", 0) != 0) continue;
    std::istringstream cells(line.substr(name.size()));
    std::vector<double> values;
    for (std::string cell; cells >> cell;) values.push_back(Number(cell));
    return values;
  }
  return {};
}

TEST(HarnessTest, ASmokeRunPrintsEveryFigureAndTarget) {
  const char* linkloom = std::getenv("LINKLOOM");
  const char* tools = std::getenv("LINKLOOM_BENCH_DIR");
  // This has to stop the test before the next lines, as building a std::string from a null pointer
  // is undefined.
  ASSERT_TRUE(linkloom && tools) << "LINKLOOM and LINKLOOM_BENCH_DIR name the programs";
  testing::TempDir work;
  const std::string dir = tools;
  // No cold-cache runs: dropping the page cache would slow every other
  // program on the machine, the other tests' too.
  const testing::ProgramResult run =
      testing::RunProgram({.command = {dir + "/linkloom_bench",
                                       "--linkloom",
                                       linkloom,
                                       "--floor",
                                       dir + "/floor",
                                       "--uring-floor",
                                       dir + "/uring_floor",
                                       "--make-tree",
                                       dir + "/make_tree",
                                       "--window",
                                       dir + "/linkloom_window_bench",
                                       "--slow-server",
                                       dir + "/slow_server",
                                       "--work",
                                       work.path(),
                                       "--sizes",
                                       "300,600",
                                       "--runs",
                                       "1",
                                       "--check-links",
                                       "40",
                                       "--check-servers",
                                       "4",
                                       "--check-targets",
                                       "--no-cold"}});
  // Both streams and the way the program ended are joined, so that one string serves the searches
  // below and also explains a failure.
  const std::string output = run.ending + run.out + run.err;
  // Timings on trees this small say nothing: a target may be missed (1).
  ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 1) << output;

  EXPECT_EQ(RowCells(output, "shortcuts"), (std::vector<double>{300, 600})) << output;
  for (const char* row : {"tree MiB",
                          "floor ms",
                          "parallel floor ms",
                          "io_uring floor ms",
                          "io_uring floor threads",
                          "io_uring floor batch",
                          "generate ms",
                          "generate --jobs 1 ms",
                          "generate/floor",
                          "generate/parallel floor",
                          "generate/io_uring floor",
                          "jobs 1/floor",
                          "floor CPU ms",
                          "generate CPU ms",
                          "floor peak RSS MiB",
                          "generate peak RSS MiB",
                          "export ms",
                          "export/generate",
                          "export peak RSS MiB",
                          "window OK ms",
                          "window/generate",
                          "window peak RSS MiB"}) {
    const std::vector<double> cells = RowCells(output, row);
    // One cell for each of the two sizes. It is an ASSERT because the ratio checks below index
    // cell 1 of rows from this list without looking at their length.
    ASSERT_EQ(cells.size(), 2u) << row << "\n" << output;
    for (const double cell : cells) EXPECT_GT(cell, 0) << row << "\n" << output;
  }
  // Each ratio row is the quotient of its two rows of times.
  const struct {
    const char *ratio, *numerator, *denominator;
  } ratios[] = {
      {"generate/floor", "generate ms", "floor ms"},
      {"generate/parallel floor", "generate ms", "parallel floor ms"},
      {"generate/io_uring floor", "generate ms", "io_uring floor ms"},
      {"jobs 1/floor", "generate --jobs 1 ms", "floor ms"},
      {"export/generate", "export ms", "generate ms"},
  };
  // Only the second column, the tree of 600, is compared.
  for (const auto& row : ratios) {
    const double ratio = RowCells(output, row.ratio)[1];
    const double numerator = RowCells(output, row.numerator)[1];
    const double denominator = RowCells(output, row.denominator)[1];
    // The times are printed to 0.1 ms, each up to 0.05 ms from the time the
    // ratio was worked out from, and the ratio to 0.001: it lies between the
    // quotients of the printed times' extremes.
    const double lowest = (numerator - 0.05) / (denominator + 0.05) - 0.0005;
    // The largest numerator goes with the smallest denominator here, and the other way round for
    // `lowest`. With times printed as 12.0 and 4.0, the ratio may lie from 11.95 / 4.05 - 0.0005 =
    // 2.9501 to 12.05 / 3.95 + 0.0005 = 3.0511.
    const double highest = (numerator + 0.05) / (denominator - 0.05) + 0.0005;
    EXPECT_GE(ratio, lowest) << row.ratio << "\n" << output;
    EXPECT_LE(ratio, highest) << row.ratio << "\n" << output;
  }
  // The leading newline requires the notice to begin a line of its own.
  EXPECT_NE(output.find("\ncold-cache runs skipped: --no-cold"), std::string::npos) << output;
  EXPECT_TRUE(RowCells(output, "cold generate ms").empty()) << output;

  // The groups are the target's name, its figure, its bound and the verdict. The name is matched
  // lazily, so that it stops before the spaces that pad it out to the figure.
  const std::regex target(R"(target (.+?) +([0-9.]+)  \(at most ([0-9.]+)\)  (met|NOT MET))");
  int targets = 0;
  // The count is raised in the loop's own step, so a target passed over by the `continue` below
  // still counts towards the total.
  for (auto it = std::sregex_iterator(output.begin(), output.end(), target);
       it != std::sregex_iterator(); ++it, ++targets) {
    const double figure = Number((*it)[2]);
    const double most = Number((*it)[3]);
    // A figure printed to three places as the bound itself may lie on
    // either side of it.
    if (std::abs(figure - most) <= 0.0005) continue;
    // The printed verdict must agree with the printed numbers: a figure equal to or below its
    // bound is met, one above it is not.
    EXPECT_EQ((*it)[4] == "met", figure <= most) << (*it)[0];
  }
  // The matches come from the whole output, so this total takes in the check's targets as well as
  // generate's. It must change whenever a target is added or dropped.
  EXPECT_EQ(targets, 10) << output;
  EXPECT_EQ(output.find("target cold"), std::string::npos) << output;
  // The exit status is 0 exactly when no target was missed. The harness still runs the check after
  // an earlier miss, so the check's rows below are expected with either status.
  EXPECT_EQ(run.exit_code == 0, output.find("NOT MET") == std::string::npos);
  EXPECT_EQ(RowCells(output, "check links"), std::vector<double>{40}) << output;
  for (const char* row :
       {"check ms", "check sequential ms", "check/sequential", "check peak RSS MiB"}) {
    const std::vector<double> cells = RowCells(output, row);
    ASSERT_EQ(cells.size(), 1u) << row << "\n" << output;
    EXPECT_GT(cells[0], 0) << row << "\n" << output;
  }
  // The sequential time is an estimate: a tenth of the links, here 4 of 40, is timed with --jobs 1
  // and scaled up by ten. The tolerance allows for the rounding of the printed figures.
  EXPECT_NEAR(RowCells(output, "check/sequential")[0],
              RowCells(output, "check ms")[0] / RowCells(output, "check sequential ms")[0], 0.01);
  // The skewed tree: 20 links on each of the 4 servers and 12 on the slow
  // one, whose 12 waits of 300 ms over 2 at a time make the longer bound.
  EXPECT_EQ(RowCells(output, "skewed links"), std::vector<double>{92}) << output;
  // The other bound is far shorter: 4 servers x 20 links x 50 ms and 12 x 300 ms make 7600 ms of
  // waiting, which over 16 requests at a time is 475 ms. The 50 ms is the default delay, as the
  // command line above sets none.
  EXPECT_EQ(RowCells(output, "skewed bound ms"), std::vector<double>{1800}) << output;
  ASSERT_EQ(RowCells(output, "skewed check ms").size(), 1u) << output;
  EXPECT_GT(RowCells(output, "skewed check ms")[0], 0) << output;
  EXPECT_NEAR(RowCells(output, "skewed/bound")[0], RowCells(output, "skewed check ms")[0] / 1800,
              0.01);
}

// Only the check's figures and targets with --check-only.
TEST(HarnessTest, CheckOnlyMeasuresTheCheckAlone) {
  const char* linkloom = std::getenv("LINKLOOM");
  const char* tools = std::getenv("LINKLOOM_BENCH_DIR");
  ASSERT_TRUE(linkloom && tools) << "LINKLOOM and LINKLOOM_BENCH_DIR name the programs";
  testing::TempDir work;
  const std::string dir = tools;
  // The programs that --check-only does not run are named all the same, because their options are
  // required and parsing fails without them.
  const testing::ProgramResult run =
      testing::RunProgram({.command = {dir + "/linkloom_bench",
                                       "--linkloom",
                                       linkloom,
                                       "--floor",
                                       dir + "/floor",
                                       "--uring-floor",
                                       dir + "/uring_floor",
                                       "--make-tree",
                                       dir + "/make_tree",
                                       "--window",
                                       dir + "/linkloom_window_bench",
                                       "--slow-server",
                                       dir + "/slow_server",
                                       "--work",
                                       work.path(),
                                       "--runs",
                                       "1",
                                       "--check-links",
                                       "20",
                                       "--check-servers",
                                       "2",
                                       "--check-targets",
                                       "--check-only"}});
  const std::string output = run.ending + run.out + run.err;
  ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 1) << output;
  // With --check-only the harness returns before it measures a tree of any size, so the table of
  // sizes must be absent.
  EXPECT_TRUE(RowCells(output, "shortcuts").empty()) << output;
  EXPECT_EQ(RowCells(output, "check links"), std::vector<double>{20}) << output;
  // 20 links on each of the 2 quick servers and 12 on the slow one.
  EXPECT_EQ(RowCells(output, "skewed links"), std::vector<double>{52}) << output;
  EXPECT_EQ(output.find("target generate"), std::string::npos) << output;
  // The target's name carries the number of links. The space after 52 keeps a longer number that
  // starts with those digits from matching.
  EXPECT_NE(output.find("target skewed check/bound at 52 "), std::string::npos) << output;
}

// A connection to 127.0.0.1:`port`, which gives up reading after a minute
// without a byte; -1 when it cannot be made.
int Connect(int port) {
  // Close-on-exec keeps programs started later from inheriting the socket and holding the
  // connection open. On success the caller owns the descriptor and must close it.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const timeval patience{60, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  ::close(fd);
  return -1;
}

// Sends `requests` to 127.0.0.1:`port` and reads until the server closes
// the connection.
std::string Exchange(int port, const std::string& requests) {
  // Returns an empty string when the connection or the send fails, so callers notice a failure by
  // what is missing from the answer. MSG_NOSIGNAL turns a write to a closed connection into an
  // error instead of a signal that would end the test program.
  const int fd = Connect(port);
  std::string received;
  if (fd >= 0 &&
      ::send(fd, requests.data(), requests.size(), MSG_NOSIGNAL) == ssize_t(requests.size())) {
    char buffer[4096];
    // Reading stops when the server closes, on an error, or when the read timeout set by Connect
    // runs out. The last request should therefore ask for "Connection: close", or the call may sit
    // out that whole timeout.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) received.append(buffer, n);
  }
  if (fd >= 0) ::close(fd);
  return received;
}

// The steady clock is used because a change to the system's time would distort a wall-clock
// difference.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

TEST(SlowServerTest, AnswersEachRequestAfterItsDelayAndManyConnectionsAtOnce) {
  const char* tools = std::getenv("LINKLOOM_BENCH_DIR");
  ASSERT_TRUE(tools) << "LINKLOOM_BENCH_DIR names the programs";
  constexpr int kDelayMs = 300;
  SlowServers servers;
  std::string error;
  ASSERT_TRUE(servers.Start(std::string(tools) + "/slow_server", kDelayMs, &error)) << error;
  const int port = servers.ports().at(0);

  // Two requests on one connection: a HEAD gets no body, each waits its turn.
  auto start = std::chrono::steady_clock::now();
  // Both requests go out in a single send, so the second is already waiting while the server
  // delays the first.
  const std::string answers =
      Exchange(port,
               "HEAD /a HTTP/1.1\r\nHost: x\r\n\r\nGET /b HTTP/1.1\r\nHost: x\r\n"
               "Connection: close\r\n\r\n");
  // Two delays of 300 ms one after the other make at least 600 ms; if they overlapped, about 300
  // would do. There is no upper limit, since a busy machine can add any amount.
  EXPECT_GE(MillisecondsSince(start), 2 * kDelayMs);
  const std::string head = "HTTP/1.1 200 OK\r\n";
  ASSERT_EQ(answers.rfind(head, 0), 0u) << answers;
  // The search starts just past the first status line, so it finds the second answer's.
  const std::size_t second = answers.find(head, head.size());
  ASSERT_NE(second, std::string::npos) << answers;
  // Everything before the second status line belongs to the HEAD request, which must have brought
  // headers only.
  EXPECT_EQ(answers.substr(0, second).find("<html>"), std::string::npos) << answers;
  EXPECT_TRUE(answers.ends_with("ok</html>\n")) << answers;

  // Connections are served at once, not one after another: with seven
  // open and silent, an eighth is answered.
  std::vector<int> silent;
  for (int i = 0; i < 7; ++i) silent.push_back(Connect(port));
  // A failed connection is -1, and with fewer than seven open the next step would prove less.
  // EXPECT lets the test go on to the closing loop.
  EXPECT_EQ(std::count(silent.begin(), silent.end(), -1), 0);
  // A server that took connections one by one would be stuck on the first silent one. This
  // exchange would then time out and return nothing, which the check below reports.
  const std::string answer =
      Exchange(port, "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(answer.rfind(head, 0), 0u) << answer;
  for (const int fd : silent) {
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace
}  // namespace linkloom::bench
