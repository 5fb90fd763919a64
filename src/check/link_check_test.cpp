/*
 * Checks the link checker against tables of addresses and against a LinkServer. Tests that use the
 * server keep its log in a temporary folder, assert first that it has one port, and build their
 * addresses from it. CheckLinks then runs the whole exchange, and the log is a second witness
 * beside the results: it shows how far apart two requests came, or that none came.
 */
#include "check/link_check.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/link_server.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

TEST(LinkCheckTest, HostKeyIsSchemeNameAndPort) {
  const struct {
    const char* address;
    const char* key;
  } rows[] = {
      {"http://Example.COM/a", "http://example.com:80"},
      {"HTTPS://example.com/", "https://example.com:443"},
      {"http://example.com:8080/x", "http://example.com:8080"},
      {"https://example.com:80/", "https://example.com:80"},
      {"http://user:pw@127.0.0.1:5/", "http://127.0.0.1:5"},
      {"http://", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(HostKey(row.address), row.key) << row.address;
  }
}

// The scheme is compared whole and without regard to case, so "httpx" fails although it starts
// with "http".
TEST(LinkCheckTest, OnlyHttpAndHttpsAreChecked) {
  const struct {
    const char* address;
    bool checked;
  } rows[] = {
      {"http://a/", true},     {"HTTPS://a/", true}, {"ftp://a/", false},   {"file:///etc", false},
      {"javascript:x", false}, {"httpx://a", false}, {"mailto:a@b", false}, {"", false}};
  for (const auto& row : rows) {
    EXPECT_EQ(IsCheckable(row.address), row.checked) << row.address;
  }
}

TEST(LinkCheckTest, AddressesNotCheckedNeedNoServer) {
  // Counts the calls of the report callback, which must come even for links that are never
  // requested.
  std::size_t reported = 0;
  const std::vector<LinkResult> results = CheckLinks(
      {"ftp://example.com/", "mailto:a@example.com"}, CheckLimits{},
      [&](const LinkResult&) { ++reported; }, [] { return false; });
  ASSERT_EQ(results.size(), 2u);
  for (const LinkResult& result : results) {
    EXPECT_EQ(result.verdict, Verdict::kNotChecked);
    EXPECT_EQ(result.status, 0);
  }
  EXPECT_EQ(reported, 2u);
}

double SecondsBetweenHits(const std::vector<std::string>& hits, std::size_t first,
                          std::size_t second) {
  const auto time_of = [](const std::string& line) {
    // The substring starts at the last space, which stod skips. A line without a space makes
    // substr throw, as at() does for a missing index.
    return std::stod(line.substr(line.rfind(' ')));
  };
  return time_of(hits.at(second)) - time_of(hits.at(first));
}

TEST(LinkCheckTest, RetryAfterIsHonouredUpToItsLimit) {
  const testing::TempDir folder;
  const struct {
    const char* path;
    const char* retried;  // the method of the request retried
    std::chrono::seconds longest_wait;
    double least_gap, most_gap;  // seconds between the retried request and its retry
  } rows[] = {
      {"/throttled-long", "HEAD", std::chrono::seconds(1), 0.9, 5.0},     // 100 s, held to 1
      {"/unavailable-until", "GET", std::chrono::seconds(30), 0.9, 5.0},  // a date 2 s ahead
  };
  for (const auto& row : rows) {
    // A new server and log for each row keep one row's hits out of the next. The `+ 1` drops the
    // leading slash, which leaves a plain file name.
    testing::LinkServer server(folder / (std::string(row.path + 1) + ".log"));
    ASSERT_EQ(server.ports().size(), 1u) << server.Log();
    CheckLimits limits;
    limits.longest_retry_wait = row.longest_wait;
    const std::vector<LinkResult> results =
        CheckLinks({server.Address(row.path)}, limits, nullptr, nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].verdict, Verdict::kOk) << row.path << ' ' << results[0].detail;
    // The method matters: Attempt::Answered repeats a 429 with the same method, but answers a 5xx
    // to HEAD by switching to GET at once, so there the wait lies between two GETs.
    const std::vector<std::string> hits = server.LogLines(
        "hit " + std::to_string(server.ports()[0]) + " " + row.retried + " " + row.path);
    ASSERT_GE(hits.size(), 2u) << row.path << '\n' << server.Log();
    const double gap = SecondsBetweenHits(hits, hits.size() - 2, hits.size() - 1);
    // HTTP dates hold whole seconds, so one 2 s ahead may leave little more than 1 s to wait;
    // hence the low bound of 0.9 for both rows.
    EXPECT_GE(gap, row.least_gap) << row.path;
    EXPECT_LE(gap, row.most_gap) << row.path;
  }
}

TEST(LinkCheckTest, AFailureSaysWhatHappened) {
  const testing::TempDir folder;
  testing::LinkServer server(folder / "server.log");
  ASSERT_EQ(server.ports().size(), 1u) << server.Log();
  const struct {
    const char* path;
    long status;
    const char* detail;
  } rows[] = {
      {"/huge-header", 200, "response header too large"},
      {"/many-headers", 200, "response header too large"},
      {"/garbage", 0, "not an HTTP response"},
      {"/http09", 0, "not an HTTP response"},
      {"/bad-version", 0, "not an HTTP response"},
      {"/to-file", 302, "redirect to a non-HTTP address (file:)"},
      {"/to-ftp", 301, "redirect to a non-HTTP address (ftp:)"},
      {"/to-javascript", 302, "redirect to a non-HTTP address (javascript:)"},
  };
  std::vector<std::string> addresses;
  // Results are matched to rows by index below, so this relies on CheckLinks keeping the order of
  // its input.
  for (const auto& row : rows) addresses.push_back(server.Address(row.path));
  const std::vector<LinkResult> results = CheckLinks(addresses, CheckLimits{}, nullptr, nullptr);
  ASSERT_EQ(results.size(), std::size(rows));
  for (std::size_t i = 0; i < results.size(); ++i) {
    // Wine's WinHTTP keeps the first few kilobytes of a long header line and
    // drops the rest unseen; Windows' own cap catches it.
    if (testing::UnderWine() && std::string_view(rows[i].path) == "/huge-header") continue;
    EXPECT_EQ(results[i].verdict, Verdict::kError) << rows[i].path;
    // A refused redirect reports its own 301 or 302; an answer that is not HTTP has no status to
    // report and gives 0.
    EXPECT_EQ(results[i].status, rows[i].status) << rows[i].path;
    EXPECT_EQ(results[i].detail, rows[i].detail) << rows[i].path;
  }
}

TEST(LinkCheckTest, AStopAskedForAtOnceSendsNothing) {
  const testing::TempDir folder;
  testing::LinkServer server(folder / "server.log");
  ASSERT_EQ(server.ports().size(), 1u) << server.Log();
  const std::vector<LinkResult> results =
      CheckLinks({server.Address("/ok"), server.Address("/gone404")}, CheckLimits{}, nullptr,
                 [] { return true; });
  for (const LinkResult& result : results) {
    EXPECT_EQ(result.verdict, Verdict::kNotChecked);
    EXPECT_EQ(result.detail, "interrupted");
  }
  // The verdicts alone would not show that nothing was sent; the server's log does.
  EXPECT_TRUE(server.LogLines("hit ").empty()) << server.Log();
}

}  // namespace
}  // namespace linkloom
