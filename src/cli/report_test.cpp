/*
 * Checks the exact text of the warnings and counts, since order and escaping matter as much as the
 * words.
 */
#include "cli/report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace linkloom {
namespace {

TEST(PrintWarningsTest, OneEscapedLinePerFileUnreadableFirstAndNoFileTwice) {
  const std::vector<ScanProblem> unreadable = {{"/t/Locked\n.url", "Permission denied"}};
  // The locked file is in both lists and must be warned about once; entries without a second value
  // leave script false and read "no address".
  const std::vector<NoAddress> no_address = {
      {"/t/Empty.url"}, {"/t/Locked\n.url"}, {"/t/\x1B[2J.url"}, {"/t/js.url", true}};
  std::ostringstream err;
  PrintWarnings(unreadable, no_address, err);
  EXPECT_EQ(err.str(),
            "linkloom: warning: cannot read /t/Locked\\n.url: Permission denied\n"
            "linkloom: warning: /t/Empty.url: no address\n"
            "linkloom: warning: /t/\\x1B[2J.url: no address\n"
            "linkloom: warning: /t/js.url: script address left out\n");
}

TEST(CountsTextTest, OneOfAThingIsSingular) {
  EXPECT_EQ(CountsText(1, 1, "section"), "1 link in 1 section");
  EXPECT_EQ(CountsText(0, 2, "folder"), "0 links in 2 folders");
  // 11 ends in the digit 1 but is still plural.
  EXPECT_EQ(CountsText(11, 0, "section"), "11 links in 0 sections");
}

}  // namespace
}  // namespace linkloom
