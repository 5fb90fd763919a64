// The system's HTTP client (libcurl on Linux, WinHTTP on Windows, under
// Wine there) against link_server.py's routes on 127.0.0.1: what the link
// checker relies on, asked of each the same way.

#include "platform/http_requests.h"

#include <gtest/gtest.h>

#include <set>

#include "testing/link_server.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

#ifdef _WIN32
// WinHTTP cannot tell a server that closed without a word from a garbled answer.
constexpr HttpFailure kSilence = HttpFailure::kNotHttp;
#else
constexpr HttpFailure kSilence = HttpFailure::kNothing;
#endif

const char kAgent[] = "Linkloom/test";

class HttpRequestsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testing::TempDir;
    server_ = new testing::LinkServer(*folder_ / "server.log");
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(server_->ports().size(), 1u) << "the test server did not start";
    Status error;
    // Room for every request ManyRequestsRunAtOnce holds at its barrier.
    requests_ = OpenHttpRequests(HttpClientOptions{kAgent, 64, 16}, &error);
    ASSERT_NE(requests_, nullptr) << error.reason();
  }

  HttpRequest Request(std::string_view path, HttpMethod method = HttpMethod::kHead) const {
    HttpRequest request;
    request.method = method;
    request.address = server_->Address(path);
    return request;
  }

  // The ends of the requests running, waiting until all have come (giving
  // up after a minute in which none came).
  std::vector<HttpResponse> AllEnded() {
    std::vector<HttpResponse> ended;
    for (int idle_seconds = 0; idle_seconds < 60;) {
      const bool last = requests_->Running() == 0;  // those that ended are queued by now
      HttpEvents events = requests_->Wait(last ? milliseconds(0) : seconds(1), {});
      if (events.ended.empty()) ++idle_seconds;
      for (HttpResponse& response : events.ended) ended.push_back(std::move(response));
      if (last) break;
    }
    return ended;
  }

  HttpResponse Ask(const HttpRequest& request) {
    const Status started = requests_->Start(7, request);
    EXPECT_TRUE(started.ok()) << started.reason();
    std::vector<HttpResponse> ended = AllEnded();
    EXPECT_EQ(ended.size(), 1u);
    HttpResponse none;
    none.failure = HttpFailure::kOther;
    none.detail = "no end came";
    if (ended.empty()) return none;
    EXPECT_EQ(ended[0].id, 7u);
    return ended[0];
  }

  static testing::TempDir* folder_;
  static testing::LinkServer* server_;
  std::unique_ptr<HttpRequests> requests_;
};

testing::TempDir* HttpRequestsTest::folder_ = nullptr;
testing::LinkServer* HttpRequestsTest::server_ = nullptr;

TEST_F(HttpRequestsTest, AnswersComeBackAsSentWithoutFollowingRedirects) {
  struct Case {
    const char* path;
    HttpMethod method;
    long status;
    const char* location;
    const char* retry_after;
  };
  const Case cases[] = {
      {"/ok", HttpMethod::kHead, 200, "", ""},
      {"/ok", HttpMethod::kGet, 200, "", ""},
      {"/moved301", HttpMethod::kHead, 301, "/moved301b", ""},
      {"/moved308", HttpMethod::kGet, 308, "/ok", ""},
      {"/temporary", HttpMethod::kHead, 302, "/temporary2", ""},
      {"/to-file", HttpMethod::kHead, 302, "file:///etc/passwd", ""},
      {"/gone404", HttpMethod::kHead, 404, "", ""},
      {"/no-head", HttpMethod::kHead, 405, "", ""},
      {"/no-head", HttpMethod::kGet, 200, "", ""},
      {"/login", HttpMethod::kHead, 401, "", ""},
      {"/throttled-long", HttpMethod::kHead, 429, "", "100"},
      {"/always500", HttpMethod::kGet, 500, "", ""},
      {"/agent", HttpMethod::kHead, 200, kAgent, ""},
  };
  for (const Case& row : cases) {
    const HttpResponse response = Ask(Request(row.path, row.method));
    SCOPED_TRACE(std::string(row.path) + (row.method == HttpMethod::kHead ? " HEAD" : " GET"));
    EXPECT_EQ(response.failure, HttpFailure::kNone) << response.detail;
    EXPECT_EQ(response.status, row.status);
    EXPECT_EQ(response.location, row.location);
    EXPECT_EQ(response.retry_after, row.retry_after);
    EXPECT_EQ(response.body_bytes, 0u);
  }
}

TEST_F(HttpRequestsTest, FailuresSayWhatWentWrong) {
  struct Case {
    std::string address;
    HttpFailure failure;
  };
  const Case cases[] = {
      {server_->Address("/nothing"), kSilence},
      {server_->Address("/garbage"), HttpFailure::kNotHttp},
      {server_->Address("/http09"), HttpFailure::kNotHttp},
      {server_->Address("/bad-version"), HttpFailure::kNotHttp},
      {server_->Address("/many-headers"), HttpFailure::kHeaderTooLarge},
      {"http://127.0.0.1:" + std::to_string(testing::ClosedLoopbackPort()) + "/",
       HttpFailure::kConnect},
  };
  for (const Case& row : cases) {
    HttpRequest request = Request("", HttpMethod::kGet);
    request.address = row.address;
    const HttpResponse response = Ask(request);
    EXPECT_EQ(response.failure, row.failure) << row.address << ": " << response.detail;
  }
}

TEST_F(HttpRequestsTest, OneHugeHeaderLineIsTooLarge) {
  // Wine's WinHTTP keeps the first few kilobytes of a long header line and
  // drops the rest unseen; Windows' own cap catches it.
  if (testing::UnderWine()) GTEST_SKIP() << "Wine cuts long header lines short";
  const HttpResponse response = Ask(Request("/huge-header", HttpMethod::kGet));
  EXPECT_EQ(response.failure, HttpFailure::kHeaderTooLarge) << response.detail;
}

TEST_F(HttpRequestsTest, HeaderCapCountsTheWholeHeader) {
  HttpRequest request = Request("/ok");
  request.most_header_bytes = 40;  // the status line and a header or two
  EXPECT_EQ(Ask(request).failure, HttpFailure::kHeaderTooLarge);
  request.most_header_bytes = 4096;
  EXPECT_EQ(Ask(request).failure, HttpFailure::kNone);
}

TEST_F(HttpRequestsTest, BodiesAreReadUpToTheCap) {
  const std::size_t body = 4096 + 26;  // link_server's page
  const std::pair<std::size_t, std::size_t> caps[] = {{0, 0}, {100, 100}, {1 << 20, body}};
  for (const auto& [cap, read] : caps) {
    HttpRequest request = Request("/ok", HttpMethod::kGet);
    request.most_body_bytes = cap;
    const HttpResponse response = Ask(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body_bytes, read) << "cap " << cap;
  }
}

TEST_F(HttpRequestsTest, KeptBodiesHoldWhatCameUpToTheCap) {
  const std::string page = "<html><body>" + std::string(4096, 'x') + "</body></html>";
  using std::string_literals::operator""s;
  const std::string png = "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDRtyped"s;
  const struct {
    const char* path;
    std::size_t cap;
    std::string body;
    bool cut;
    const char* content_type;
  } cases[] = {
      {"/ok", 1 << 20, page, false, ""},
      {"/ok", page.size(), page, false, ""},
      {"/ok", 100, page.substr(0, 100), true, ""},
      {"/typed", 1024, png, false, "image/png"},
      {"/page-relative", 10, "<!DOCTYPE ", true, "text/html; charset=utf-8"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.path) + " cap " + std::to_string(row.cap));
    HttpRequest request = Request(row.path, HttpMethod::kGet);
    request.most_body_bytes = row.cap;
    request.keep_body = true;
    const HttpResponse response = Ask(request);
    EXPECT_EQ(response.failure, HttpFailure::kNone) << response.detail;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, row.body);
    EXPECT_EQ(response.body_bytes, row.body.size());
    EXPECT_EQ(response.body_cut, row.cut);
    EXPECT_EQ(response.content_type, row.content_type);
  }
}

TEST_F(HttpRequestsTest, AHugeBodyIsReadOnlyToTheCap) {
  // 10 MB offered; the request ends once the cap is full, an answer for all that.
  HttpRequest request = Request("/huge-body", HttpMethod::kGet);
  request.most_body_bytes = 64 * 1024;
  request.keep_body = true;
  const HttpResponse response = Ask(request);
  EXPECT_EQ(response.failure, HttpFailure::kNone) << response.detail;
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body.size(), request.most_body_bytes);
  EXPECT_TRUE(response.body.starts_with("\x89PNG"));
  EXPECT_TRUE(response.body_cut);
}

TEST_F(HttpRequestsTest, BodiesNotAskedForAreNotKept) {
  HttpRequest request = Request("/ok", HttpMethod::kGet);
  request.most_body_bytes = 100;
  const HttpResponse response = Ask(request);
  EXPECT_EQ(response.body_bytes, 100u);
  EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpRequestsTest, SlowAnswerEndsAtItsTimeout) {
  HttpRequest request = Request("/hang");
  request.timeout = milliseconds(300);
  const HttpResponse response = Ask(request);
  EXPECT_EQ(response.failure, HttpFailure::kTimeout);
  EXPECT_EQ(response.status, 0);
}

TEST_F(HttpRequestsTest, ManyRequestsRunAtOnce) {
  // /barrier answers 200 only while 8 requests wait there together.
  std::set<std::uint64_t> started;
  for (std::uint64_t id = 100; id < 164; ++id) {
    ASSERT_TRUE(requests_->Start(id, Request(id < 116 ? "/barrier" : "/ok")).ok());
    started.insert(id);
  }
  std::set<std::uint64_t> ended;
  for (const HttpResponse& response : AllEnded()) {
    EXPECT_EQ(response.status, 200) << response.id << ": " << response.detail;
    ended.insert(response.id);
  }
  EXPECT_EQ(ended, started);
}

TEST_F(HttpRequestsTest, CancelledRequestNeverEnds) {
  ASSERT_TRUE(requests_->Start(1, Request("/hang")).ok());
  ASSERT_TRUE(requests_->Start(2, Request("/ok")).ok());
  requests_->Cancel(1);
  const std::vector<HttpResponse> ended = AllEnded();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].id, 2u);
  EXPECT_TRUE(requests_->Wait(milliseconds(100), {}).ended.empty());
}

TEST_F(HttpRequestsTest, WakeHandleEndsTheWait) {
  testing::TestWake wake;
  ASSERT_TRUE(requests_->Start(1, Request("/hang")).ok());
  const std::vector<WakeHandle> handles{wake.handle()};
  EXPECT_FALSE(requests_->Wait(milliseconds(50), handles).woken);
  wake.Set();
  const HttpEvents events = requests_->Wait(seconds(60), handles);
  EXPECT_EQ(events.woken, std::optional<std::size_t>(0));
  EXPECT_TRUE(events.ended.empty());
  EXPECT_EQ(requests_->Running(), 1u);
  requests_.reset();  // with the request still running
}

TEST_F(HttpRequestsTest, OnlyPlainHttpAddressesStart) {
  const char* refused[] = {
      "ftp://127.0.0.1/pub/",
      "file:///etc/passwd",
      "http://user@127.0.0.1/",
      "http://user:secret@127.0.0.1/",
      "http://@127.0.0.1/",
      "127.0.0.1/ok",
      "",
  };
  for (const char* address : refused) {
    HttpRequest request;
    request.address = address;
    EXPECT_FALSE(requests_->Start(1, request).ok()) << address;
  }
  EXPECT_EQ(requests_->Running(), 0u);
}

}  // namespace
}  // namespace linkloom
