#include "cli/check.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "cli/command_line_run.h"
#include "testing/link_server.h"
#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::LinkServer;
using testing::MakeFolder;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using Outcome = testing::CommandOutcome;

Outcome RunCheckCommand(std::vector<std::string> args) {
  args.insert(args.begin(), "check");
  return testing::RunInProcess(args);
}

class CheckTest : public ::testing::Test {
 protected:
  CheckTest() {
    MakeFolder(home_);
    MakeFolder(tree_);
  }

  void AddShortcut(const std::string& name, const std::string& address) {
    WriteFile(tree_ + "/" + name + ".url", "[InternetShortcut]\r\nURL=" + address + "\r\n");
  }

  // The report's links by file name (without ".url").
  static std::map<std::string, nlohmann::json> LinksByName(const std::string& report) {
    std::map<std::string, nlohmann::json> links;
    const nlohmann::json document = nlohmann::json::parse(report);
    for (const nlohmann::json& link : document["links"]) {
      std::string file = link["file"];
      file = file.substr(file.rfind('/') + 1);
      links[file.substr(0, file.size() - 4)] = link;
    }
    return links;
  }

  TempDir root_;
  TempDir config_;
  const std::string home_ = root_ / "home";
  const std::string tree_ = root_ / "tree";
  testing::ScopedEnvironment environment_{{"HOME", home_},
                                          {"XDG_CONFIG_HOME", config_.path()},
                                          {"http_proxy", std::nullopt},
                                          {"https_proxy", std::nullopt},
                                          {"all_proxy", std::nullopt}};
  LinkServer server_{root_ / "server.log"};
};

TEST_F(CheckTest, EachAnswerGetsItsVerdict) {
  ASSERT_EQ(server_.ports().size(), 1u) << server_.Log();
  const struct {
    const char* name;
    std::string address;
    const char* verdict;
    long status;
    const char* final_path;  // "" when no redirect
  } rows[] = {
      {"ok", server_.Address("/ok"), "ok", 200, ""},
      {"moved301", server_.Address("/moved301"), "moved", 200, "/ok"},
      {"moved308", server_.Address("/moved308"), "moved", 200, "/ok"},
      {"temporary", server_.Address("/temporary"), "redirected", 200, "/ok"},
      {"temporary-then-permanent", server_.Address("/temporary-then-permanent"), "moved", 200,
       "/ok"},
      {"gone404", server_.Address("/gone404"), "dead", 404, ""},
      {"gone410", server_.Address("/gone410"), "dead", 410, ""},
      {"flaky", server_.Address("/flaky"), "ok", 200, ""},
      {"always500", server_.Address("/always500"), "error", 500, ""},
      {"throttled", server_.Address("/throttled"), "ok", 200, ""},
      {"no-head", server_.Address("/no-head"), "ok", 200, ""},
      {"slow", server_.Address("/slow"), "error", 0, ""},
      {"loop", server_.Address("/loop"), "error", 302, ""},
      {"to-file", server_.Address("/to-file"), "error", 302, ""},
      {"login", server_.Address("/login"), "ok (needs login)", 401, ""},
      {"forbidden", server_.Address("/forbidden"), "ok (needs login)", 403, ""},
      {"closed", "http://127.0.0.1:" + std::to_string(testing::ClosedLoopbackPort()) + "/", "dead",
       0, ""},
      {"unresolved", "http://nothing.invalid/", "dead", 0, ""},
      {"ftp", "ftp://127.0.0.1/", "not checked", 0, ""},
  };
  for (const auto& row : rows) AddShortcut(row.name, row.address);

  const Outcome outcome = RunCheckCommand({tree_, "--timeout", "1", "--format", "json"});
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  const auto links = LinksByName(outcome.out);
  for (const auto& row : rows) {
    ASSERT_TRUE(links.contains(row.name)) << row.name << '\n' << outcome.out;
    const nlohmann::json& link = links.at(row.name);
    EXPECT_EQ(link["verdict"], row.verdict) << row.name;
    EXPECT_EQ(link["status"], row.status) << row.name;
    EXPECT_EQ(link.value("final_address", ""),
              *row.final_path ? server_.Address(row.final_path) : "")
        << row.name;
  }
  // HEAD and GET failed, the retried GET succeeded; the retry after a 429
  // waited for its Retry-After second.
  EXPECT_EQ(server_.LogLines("hit " + std::to_string(server_.ports()[0]) + " GET /flaky").size(),
            2u);
  const std::vector<std::string> throttled =
      server_.LogLines("hit " + std::to_string(server_.ports()[0]) + " HEAD /throttled");
  ASSERT_EQ(throttled.size(), 2u) << server_.Log();
  const auto time_of = [](const std::string& line) {
    return std::stod(line.substr(line.rfind(' ')));
  };
  EXPECT_GE(time_of(throttled[1]) - time_of(throttled[0]), 0.9);
}

// The report a check saves marks the modern page's dead and moved links,
// with the time of the check; the well ones and the folder stay as they are.
TEST_F(CheckTest, ASavedReportMarksTheDeadAndMovedLinksOfTheModernPage) {
  AddShortcut("well", server_.Address("/ok"));
  AddShortcut("gone", server_.Address("/gone404"));
  AddShortcut("moved", server_.Address("/moved301"));
  const testing::ScopedEnvironment fixed({{"SOURCE_DATE_EPOCH", "1797206400"}});
  const std::string report = root_ / "report.json";
  const Outcome checked = RunCheckCommand({tree_, "--format", "json", "-o", report});
  ASSERT_EQ(checked.status, 1) << checked.err;
  EXPECT_EQ(nlohmann::json::parse(ReadFile(report))["checked"], "2026-12-14T00:00:00Z");

  const std::string page = root_ / "page.htm";
  const Outcome generated = testing::RunInProcess(
      {"generate", tree_, "-o", page, "--style", "modern", "--health", report});
  ASSERT_EQ(generated.status, 0) << generated.err;
  const std::string html = ReadFile(page);
  // The line of the link titled `title`; empty when there is none.
  const auto link_of = [&html](const std::string& title) {
    const std::size_t at = html.find(">" + title + "</");
    if (at == std::string::npos) return std::string();
    const std::size_t start = html.rfind('\n', at) + 1;
    return html.substr(start, html.find('\n', at) - start);
  };
  EXPECT_NE(link_of("gone").find("dead (HTTP 404)"), std::string::npos) << link_of("gone");
  EXPECT_NE(link_of("gone").find("2026-12-14T00:00:00Z"), std::string::npos);
  EXPECT_NE(link_of("gone").find("<span class=\"badge\">dead</span>"), std::string::npos);
  EXPECT_NE(link_of("moved").find("moved to <a href=\"" + server_.Address("/ok") + "\""),
            std::string::npos)
      << link_of("moved");
  ASSERT_NE(link_of("well"), "") << html;
  EXPECT_EQ(link_of("well").find("badge"), std::string::npos) << link_of("well");
  EXPECT_EQ(link_of("well").find("moved"), std::string::npos);
  EXPECT_EQ(ReadFile(tree_ + "/gone.url"),
            "[InternetShortcut]\r\nURL=" + server_.Address("/gone404") + "\r\n");
}

TEST_F(CheckTest, NoCredentialsAreSentOrShownAndTheAgentIsNamed) {
  const std::string port = std::to_string(server_.ports()[0]);
  AddShortcut("password", "http://user:secret@127.0.0.1:" + port + "/ok");
  AddShortcut("token", "http://TOKEN@127.0.0.1:" + port + "/ok");
  AddShortcut("token again", "http://TOKEN@127.0.0.1:" + port + "/ok#top");
  AddShortcut("redirect to a password", server_.Address("/to-user-and-password"));
  AddShortcut("redirect to a token", server_.Address("/to-user"));
  const std::string masked = "http://***@127.0.0.1:" + port + "/ok";
  for (const char* format : {"text", "json"}) {
    const Outcome outcome = RunCheckCommand({tree_, "--format", format});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    for (const char* secret : {"secret", "TOKEN", "user:"}) {
      EXPECT_EQ(outcome.out.find(secret), std::string::npos) << format << '\n' << outcome.out;
    }
    // Each address, each final address and the duplicates' address.
    std::size_t shown = 0;
    for (std::size_t at = 0; (at = outcome.out.find(masked, at)) != std::string::npos; ++at) {
      ++shown;
    }
    EXPECT_EQ(shown, 6u) << format << '\n' << outcome.out;
  }
  const std::vector<std::string> hits = server_.LogLines("hit ");
  ASSERT_EQ(hits.size(), 14u) << server_.Log();
  for (const std::string& hit : hits) {
    EXPECT_NE(hit.find(" - Linkloom/"), std::string::npos) << hit;  // no Authorization
  }
}

TEST_F(CheckTest, TheTextReportEscapesControlsAndBidiMarks) {
  // ESC and a right-to-left override in the name (the title) and the
  // address, twice, so that the duplicates show them too.
  const std::string odd = "\x1B[2J\xE2\x80\xAE";
  const std::string address = server_.Address("/ok?" + odd);
  AddShortcut("one" + odd, address);
  AddShortcut("two" + odd, address);
  const Outcome outcome = RunCheckCommand({tree_});
  EXPECT_EQ(outcome.out.find('\x1B'), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find("\xE2\x80\xAE"), std::string::npos) << outcome.out;
  std::size_t escaped = 0;
  for (std::size_t at = 0; (at = outcome.out.find("\\x1B[2J\\u202E", at)) != std::string::npos;
       ++at) {
    ++escaped;
  }
  // Title, address and file of each link; the duplicates' address and files.
  EXPECT_EQ(escaped, 9u) << outcome.out;
}

TEST_F(CheckTest, TheTextReportPutsTheDeadAndMovedFirst) {
  AddShortcut("a-ok", server_.Address("/ok"));
  AddShortcut("b-moved", server_.Address("/moved308"));
  AddShortcut("c-dead", server_.Address("/gone404"));
  const Outcome outcome = RunCheckCommand({tree_});
  EXPECT_EQ(outcome.status, 1);
  std::istringstream lines(outcome.out);
  const char* starts[] = {"dead  404  c-dead  ", "moved  200  b-moved  ", "ok  200  a-ok  "};
  for (const char* start : starts) {
    std::string line;
    std::getline(lines, line);
    EXPECT_TRUE(line.starts_with(start)) << start << '\n' << outcome.out;
  }
  EXPECT_NE(outcome.out.find(" -> " + server_.Address("/ok") + "  " + tree_ + "/b-moved.url"),
            std::string::npos)
      << outcome.out;
}

TEST_F(CheckTest, TheSummaryCountsOneLinkInTheSingular) {
  AddShortcut("only", server_.Address("/ok"));
  const Outcome outcome = RunCheckCommand({tree_});
  EXPECT_NE(outcome.out.find("\n1 link, 1 ok\n0 groups of duplicates\n"), std::string::npos)
      << outcome.out;
}

TEST_F(CheckTest, NoHostGetsMoreThanItsShareAtATime) {
  for (const int per_host : {1, 2, 3}) {
    const TempDir tree;
    LinkServer two_ports(root_ / ("two-" + std::to_string(per_host) + ".log"), 2);
    ASSERT_EQ(two_ports.ports().size(), 2u);
    for (int i = 0; i < 6; ++i) {
      for (std::size_t port : {0u, 1u}) {
        WriteFile(tree / (std::to_string(port) + "-" + std::to_string(i) + ".url"),
                  "[InternetShortcut]\r\nURL=" +
                      two_ports.Address("/pause?" + std::to_string(i), port) + "\r\n");
      }
    }
    const Outcome outcome = RunCheckCommand({tree.path(), "--per-host", std::to_string(per_host)});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Each port was kept exactly as busy as the limit allows.
    for (const int port : two_ports.ports()) {
      const std::vector<std::string> peaks = two_ports.LogLines("peak " + std::to_string(port));
      ASSERT_FALSE(peaks.empty()) << two_ports.Log();
      EXPECT_EQ(peaks.back(), "peak " + std::to_string(port) + " " + std::to_string(per_host))
          << "--per-host " << per_host << '\n'
          << two_ports.Log();
    }
  }
}

// linkloom run with a lowered limit of descriptors: it keeps its requests
// at once within what it may open, and every healthy link comes out ok.
TEST_F(CheckTest, FewDescriptorsSlowTheCheckButFailNoLink) {
  const struct {
    rlim_t descriptors;
    int links;
    std::vector<std::string> options;
  } rows[] = {
      {16, 40, {"--per-host", "16"}},
      {256, 100, {"--jobs", "400", "--per-host", "400"}},
  };
  for (const auto& row : rows) {
    const TempDir tree;
    for (int i = 0; i < row.links; ++i) {
      WriteFile(
          tree / (std::to_string(i) + ".url"),
          "[InternetShortcut]\r\nURL=" + server_.Address("/quick?" + std::to_string(i)) + "\r\n");
    }
    std::vector<std::string> args = {"check", tree.path(), "--format", "json"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const testing::ProgramResult result =
        testing::RunLinkloom(args, {.before_start = [&row] {
                               const rlimit limit{row.descriptors, row.descriptors};
                               return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
                             }});
    EXPECT_EQ(result.exit_code, 0) << row.descriptors << '\n' << result.ending << result.err;
    const nlohmann::json summary = nlohmann::json::parse(result.out)["summary"];
    EXPECT_EQ(summary, nlohmann::json({{"ok", row.links}})) << row.descriptors << '\n'
                                                            << result.out;
  }
}

// A report that cannot be written is found before the first request.
TEST_F(CheckTest, AReportThatCannotBeWrittenStopsTheRunBeforeAnyRequest) {
  AddShortcut("ok", server_.Address("/ok"));
  const struct {
    std::string output;
    std::string reason;
  } rows[] = {
      {root_ / "missing/report.txt", "No such file or directory"},
      {tree_, "Is a directory"},
  };
  for (const auto& row : rows) {
    const Outcome outcome = RunCheckCommand({tree_, "-o", row.output});
    EXPECT_EQ(outcome.status, 2) << row.output;
    EXPECT_EQ(outcome.err, "linkloom: cannot write " + row.output + ": " + row.reason + "\n");
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_TRUE(server_.LogLines("hit ").empty()) << server_.Log();
}

TEST_F(CheckTest, DuplicatesOnlyAsksNoServerAndOutputGoesWhereAsked) {
  AddShortcut("one", server_.Address("/ok"));
  AddShortcut("two", server_.Address("/ok"));
  AddShortcut("other", server_.Address("/gone404"));
  const std::string expected = "duplicates  " + server_.Address("/ok") + "\n  " + tree_ +
                               "/one.url\n  " + tree_ + "/two.url\n1 group of duplicates\n";
  const Outcome to_standard_output = RunCheckCommand({tree_, "--duplicates-only"});
  EXPECT_EQ(to_standard_output.status, 0) << to_standard_output.err;
  EXPECT_EQ(to_standard_output.out, expected);
  const std::string report = root_ / "report.txt";
  const Outcome to_file = RunCheckCommand({tree_, "--duplicates-only", "-o", report});
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(ReadFile(report), expected);
  EXPECT_TRUE(server_.LogLines("hit ").empty()) << server_.Log();
}

TEST_F(CheckTest, BadUsageExitsWithTwo) {
  const std::vector<std::string> rows[] = {
      {tree_, "--jobs", "0"},     {tree_, "--per-host", "x"}, {tree_, "--format", "xml"},
      {tree_, "--timeout", "-1"}, {root_ / "missing"},        {tree_, "--kinds", "nonsense"},
  };
  for (const auto& row : rows) {
    const Outcome outcome = RunCheckCommand(row);
    EXPECT_EQ(outcome.status, 2) << row.back();
    EXPECT_NE(outcome.err.find("linkloom: "), std::string::npos) << row.back();
  }
}

TEST_F(CheckTest, InterruptingReportsWhatWasFoundAndExitsWith130) {
  // The dead link and one that never answers share a host held to one
  // request at a time: once the second is asked, the dead one is done. The
  // links of the other host never answer either.
  LinkServer other(root_ / "other.log");
  AddShortcut("dead", other.Address("/gone410"));
  AddShortcut("hangs", other.Address("/hang"));
  for (int i = 0; i < 4; ++i) AddShortcut("slow" + std::to_string(i), server_.Address("/hang"));
  testing::RunningProgram check(
      testing::ProgramRun{.command = {std::getenv("LINKLOOM"), "check", tree_, "--per-host", "1"},
                          .environment = {{"HOME", home_}, {"XDG_CONFIG_HOME", config_.path()}}});
  // HEAD and GET of the dead link, then the one that hangs.
  ASSERT_TRUE(
      testing::WaitUntil([&] { return other.LogLines("hit ").size() >= 3 || check.Ended(); }));
  ASSERT_GE(other.LogLines("hit ").size(), 3u) << other.Log();
  kill(check.pid(), SIGINT);
  const testing::ProgramResult result = check.Finish();
  EXPECT_EQ(result.exit_code, 130) << result.err;
  EXPECT_TRUE(result.out.starts_with("dead  410  dead  ")) << result.out;
  EXPECT_NE(result.out.find("Interrupted"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("  slow"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("  hangs"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace linkloom
