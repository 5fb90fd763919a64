// FetchIcons as `generate` calls it: through the check's module on Linux,
// in the executable on Windows, against link_server.py on 127.0.0.1.

#include "cli/fetch_icons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/paths.h"
#include "render/icon_cache.h"
#include "testing/link_server.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

// root_ is declared first because cache_ and server_ are built from it, and as members are
// destroyed in reverse order it also outlives them. The catalog holds two sites on different
// ports: one answers with an icon, the other refuses the connection, so a plain run gives fetched
// 1 and unreachable 1.
class FetchIconsTest : public ::testing::Test {
 protected:
  FetchIconsTest() {
    catalog_.Start(root_.path());
    // The first port's /favicon.ico is a PNG; nothing listens on the other.
    for (const std::string& address :
         {server_.Address("/ok"),
          "http://127.0.0.1:" + std::to_string(testing::ClosedLoopbackPort()) + "/"}) {
      catalog_.AddShortcut(0, "link.url", "link", address, "", FileTime{});
    }
    options_.cache_folder = cache_;
    options_.timeout = std::chrono::seconds(5);
  }

  IconFetchSummary Fetch(bool terminal) {
    return FetchIcons(catalog_, options_, Terminal{out_, err_, terminal});
  }

  testing::TempDir root_;
  const std::string cache_ = root_ / "icons";
  testing::LinkServer server_{root_ / "server.log"};
  Catalog catalog_;
  IconFetchOptions options_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(FetchIconsTest, FetchesWithABarOnATerminal) {
  ASSERT_EQ(server_.ports().size(), 1u) << server_.Log();
  const IconFetchSummary summary = Fetch(true);
  EXPECT_TRUE(summary.loaded);
  EXPECT_EQ(summary.sites, 2u);
  EXPECT_EQ(summary.fetched, 1u);
  EXPECT_EQ(summary.unreachable, 1u);
  EXPECT_FALSE(summary.interrupted);
  // The link is to /ok, yet the entry is looked up with the address of /: the cache name goes by
  // the site, not the path.
  EXPECT_TRUE(PathExists(JoinPath(cache_, IconCacheName(server_.Address("/")).value())));
  const std::string err = err_.str();
  EXPECT_NE(err.find("\rIcons [....................] 0/2 sites  found 0"), std::string::npos)
      << err;
  EXPECT_TRUE(err.ends_with("\r\x1b[K")) << err;  // the bar erased
  EXPECT_TRUE(out_.str().empty());
}

TEST_F(FetchIconsTest, SaysNothingWhenNotATerminal) {
  const IconFetchSummary summary = Fetch(false);
  EXPECT_EQ(summary.fetched, 1u);
  EXPECT_TRUE(err_.str().empty()) << err_.str();
}

TEST_F(FetchIconsTest, ACacheThatCannotBeWrittenIsSaidOnce) {
  testing::WriteFile(root_ / "file", "");
  // No folder can be made below a regular file, whatever the user's rights, so saving fails even
  // for root.
  options_.cache_folder = root_ / "file/icons";  // under a file
  const IconFetchSummary summary = Fetch(false);
  // Only the site that answered has an icon to save, so one failure is counted and the line names
  // no further ones.
  EXPECT_EQ(summary.not_saved, 1u);
  EXPECT_EQ(summary.unreachable, 1u);
  const std::string err = err_.str();
  EXPECT_TRUE(err.starts_with("linkloom: cannot save the icon of " + server_.Address("/ok")))
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(FetchIconsTest, EndsWhenItsTimeIsUp) {
  // The deadline equals the starting time, so the stop callback is true at its first call and both
  // sites stay untried.
  options_.most_time = std::chrono::milliseconds(0);
  const IconFetchSummary summary = Fetch(false);
  EXPECT_EQ(summary.not_tried, 2u);
  EXPECT_EQ(summary.fetched, 0u);
  EXPECT_TRUE(server_.LogLines("hit ").empty());
}

TEST_F(FetchIconsTest, AFreshCacheAsksNothing) {
  ASSERT_EQ(Fetch(false).fetched, 1u);
  // Taken after the first run, whose own requests are in the log, so that a further request would
  // show as a difference.
  const std::size_t hits = server_.LogLines("hit ").size();
  options_.now = FileTime{std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count(),
                          0};
  const IconFetchSummary again = Fetch(true);
  EXPECT_EQ(again.fresh, 1u);
  // Nothing was stored for the closed port, so its site is tried again and fails again.
  EXPECT_EQ(again.unreachable, 1u);
  EXPECT_EQ(server_.LogLines("hit ").size(), hits);
}

}  // namespace
}  // namespace linkloom
