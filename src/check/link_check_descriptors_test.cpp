#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "check/link_check.h"
#include "testing/link_server.h"
#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

// A socket the process cannot open is our own failure, not the link's: in a
// child that holds every descriptor it may, the link is in error, and why.
TEST(LinkCheckTest, NoDescriptorLeftIsAnErrorOfOursNotADeadLink) {
  const testing::TempDir folder;
  testing::LinkServer server(folder / "server.log");
  ASSERT_EQ(server.ports().size(), 1u) << server.Log();
  EXPECT_EQ(testing::InChild([&]() -> std::string {
              CheckLinks({"ftp://127.0.0.1/"}, CheckLimits{}, nullptr, nullptr);  // sets up curl
              const rlimit limit{64, 64};
              if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return "cannot limit descriptors";
              while (::dup(STDERR_FILENO) >= 0) {
              }
              const std::vector<LinkResult> results =
                  CheckLinks({server.Address("/ok")}, CheckLimits{}, nullptr, nullptr);
              if (results.at(0).verdict != Verdict::kError ||
                  results[0].detail != "cannot open a socket: Too many open files") {
                return std::string(VerdictName(results[0].verdict)) + ": " + results[0].detail;
              }
              return "";
            }),
            "");
  EXPECT_TRUE(server.LogLines("hit ").empty()) << server.Log();
}

}  // namespace
}  // namespace linkloom
