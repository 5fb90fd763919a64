// WinHTTP's requests against link_server.py's routes on 127.0.0.1, run under
// Wine. The server is a Linux python3 started through Wine, which says its
// process id and port over a connection to this test, and is stopped by
// that process id.

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <set>
#include <sstream>

#include "platform/http_requests.h"

namespace linkloom {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A listening socket on 127.0.0.1 at a port the system picks.
class Listener {
 public:
  Listener() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(socket_, 1);
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() {
    ::closesocket(socket_);
    ::WSACleanup();
  }
  int port() const { return port_; }

  // The first line a client sends, waiting up to 20 s for it to connect.
  std::string FirstLine() {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket_, &ready);
    timeval most{20, 0};
    if (::select(0, &ready, nullptr, nullptr, &most) != 1) return std::string();
    const SOCKET client = ::accept(socket_, nullptr, nullptr);
    std::string line;
    char byte = 0;
    while (::recv(client, &byte, 1, 0) == 1 && byte != '\n') line += byte;
    ::closesocket(client);
    return line;
  }

 private:
  SOCKET socket_;
  int port_ = 0;
};

// Runs a Linux program through Wine; its output goes where Wine's goes.
bool RunLinux(const wchar_t* program, std::wstring command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return false;
  }
  if (process.hThread != nullptr) ::CloseHandle(process.hThread);
  if (process.hProcess != nullptr) ::CloseHandle(process.hProcess);
  return true;
}

class TestServer {
 public:
  TestServer() {
    Listener listener;
    const std::string script = LINKLOOM_HTTP_TEST_SERVER;
    const std::wstring command = L"python3 " + std::wstring(script.begin(), script.end()) + L" " +
                                 std::to_wstring(listener.port());
    if (!RunLinux(L"Z:\\usr\\bin\\python3", command)) return;
    std::istringstream line(listener.FirstLine());
    line >> pid_ >> port_;
  }
  ~TestServer() {
    if (pid_ > 0) RunLinux(L"Z:\\bin\\kill", L"kill " + std::to_wstring(pid_));
  }
  int port() const { return port_; }
  std::string Address(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

 private:
  long pid_ = 0;
  int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
int RefusedPort() { return Listener().port(); }

const char kAgent[] = "Linkloom/test";

class HttpRequestsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new TestServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(server_->port(), 0) << "the test server did not start";
    Status error;
    requests_ = OpenHttpRequests(kAgent, &error);
    ASSERT_NE(requests_, nullptr) << error.reason();
  }

  HttpRequest Request(std::string_view path, HttpMethod method = HttpMethod::kHead) const {
    HttpRequest request;
    request.method = method;
    request.address = server_->Address(path);
    return request;
  }

  // The ends of the requests running, waiting until all have come (a
  // minute at most).
  std::vector<HttpResponse> AllEnded() {
    std::vector<HttpResponse> ended;
    for (int waits = 0; waits < 60; ++waits) {
      const bool last = requests_->Running() == 0;  // those that ended are queued by now
      HttpEvents events = requests_->Wait(last ? milliseconds(0) : seconds(1), {});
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

  static TestServer* server_;
  std::unique_ptr<HttpRequests> requests_;
};

TestServer* HttpRequestsTest::server_ = nullptr;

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
      // WinHTTP cannot tell a server that closed without a word from a
      // garbled answer.
      {server_->Address("/nothing"), HttpFailure::kNotHttp},
      {server_->Address("/garbage"), HttpFailure::kNotHttp},
      {server_->Address("/http09"), HttpFailure::kNotHttp},
      {server_->Address("/bad-version"), HttpFailure::kNotHttp},
      {server_->Address("/many-headers"), HttpFailure::kHeaderTooLarge},
      {"http://127.0.0.1:" + std::to_string(RefusedPort()) + "/", HttpFailure::kConnect},
  };
  for (const Case& row : cases) {
    HttpRequest request = Request("", HttpMethod::kGet);
    request.address = row.address;
    const HttpResponse response = Ask(request);
    EXPECT_EQ(response.failure, row.failure) << row.address << ": " << response.detail;
  }
}

bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST_F(HttpRequestsTest, OneHugeHeaderLineIsTooLarge) {
  // Wine's WinHTTP keeps the first few kilobytes of a long header line and
  // drops the rest unseen; Windows' own cap catches it.
  if (UnderWine()) GTEST_SKIP() << "Wine cuts long header lines short";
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
  HANDLE wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(requests_->Start(1, Request("/hang")).ok());
  const std::vector<WakeHandle> handles{reinterpret_cast<WakeHandle>(wake)};
  EXPECT_FALSE(requests_->Wait(milliseconds(50), handles).woken);
  ::SetEvent(wake);
  const HttpEvents events = requests_->Wait(seconds(60), handles);
  EXPECT_EQ(events.woken, std::optional<std::size_t>(0));
  EXPECT_TRUE(events.ended.empty());
  EXPECT_EQ(requests_->Running(), 1u);
  requests_.reset();  // with the request still running
  ::CloseHandle(wake);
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
