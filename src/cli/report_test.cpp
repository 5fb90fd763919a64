#include "cli/report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace linkloom {
namespace {

TEST(PrintWarningsTest, OneEscapedLinePerFileUnreadableFirstAndNoFileTwice) {
  RunReport report;
  report.unreadable = {{"/t/Locked\n.url", "Permission denied"}};
  report.no_address = {"/t/Empty.url", "/t/Locked\n.url", "/t/\x1B[2J.url"};
  std::ostringstream err;
  PrintWarnings(report, err);
  EXPECT_EQ(err.str(),
            "linkloom: warning: cannot read /t/Locked\\n.url: Permission denied\n"
            "linkloom: warning: /t/Empty.url: no address\n"
            "linkloom: warning: /t/\\x1B[2J.url: no address\n");
}

}  // namespace
}  // namespace linkloom
