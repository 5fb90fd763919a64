// HTTP requests through libcurl's multi interface: one easy handle per
// request, all driven from Wait on the calling thread. libcurl follows no
// redirect, sends no credentials and uses no proxy; the header is counted
// as it comes so that a huge one ends the request early, and the body is
// read up to its cap, kept when asked and dropped otherwise.

#include <curl/curl.h>
#include <poll.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <unordered_map>

#include "platform/ascii.h"
#include "platform/descriptors.h"
#include "platform/http_requests.h"

namespace linkloom {
namespace {

using std::chrono::milliseconds;

std::string Trimmed(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// An error unless `address` is an absolute http or https address with a
// host and without user information.
Status CheckAddress(const std::string& address) {
  std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
    return Status::Error("not an absolute http or https address");
  const auto has = [&](CURLUPart part) {
    char* text = nullptr;
    const bool found = curl_url_get(url.get(), part, &text, 0) == CURLUE_OK;
    const std::string value = found ? std::string(text) : std::string();
    curl_free(text);
    return value;
  };
  const std::string scheme = AsciiLowered(has(CURLUPART_SCHEME));
  if (scheme != "http" && scheme != "https") return Status::Error("not an http or https address");
  const std::size_t authority = address.find("://") + 3;
  const std::size_t end = std::min(address.find_first_of("/?#", authority), address.size());
  if (address.find('@', authority) < end) return Status::Error("an address with user information");
  if (has(CURLUPART_HOST).empty()) return Status::Error("an address without a host");
  return Status();
}

// One request from Start until it ends or is cancelled.
struct Transfer {
  struct Cleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
  };

  HttpRequest request;
  HttpResponse response;
  std::unique_ptr<CURL, Cleanup> easy;
  std::size_t header_bytes = 0;
  bool header_too_large = false;
  bool body_full = false;  // the body reached its cap: the request ends there
  int socket_error = 0;    // why a socket could not be opened, when one could not

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static curl_socket_t OnOpenSocket(void* self, curlsocktype, curl_sockaddr* address);
  void Ended(CURLcode code);
};

std::size_t Transfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  HttpResponse& response = transfer->response;
  const std::string_view line(data, size * count);
  const bool status_line = line.starts_with("HTTP/");
  // Each answer is counted alone: a 1xx before the real one is not its part.
  if (status_line) transfer->header_bytes = 0;
  transfer->header_bytes += line.size();
  if (status_line) {
    const std::size_t space = line.find(' ');
    long status = 0;
    if (space != std::string_view::npos)
      std::from_chars(line.data() + space + 1, line.data() + line.size(), status);
    response.status = status;
    response.location.clear();
    response.retry_after.clear();
    response.content_type.clear();
  }
  if (transfer->header_bytes > transfer->request.most_header_bytes) {
    transfer->header_too_large = true;
    return 0;  // ends the request
  }
  if (StartsWithIgnoringAsciiCase(line, "location:")) {
    response.location = Trimmed(line.substr(9));
  } else if (StartsWithIgnoringAsciiCase(line, "retry-after:")) {
    response.retry_after = Trimmed(line.substr(12));
  } else if (StartsWithIgnoringAsciiCase(line, "content-type:")) {
    response.content_type = Trimmed(line.substr(13));
  }
  return size * count;
}

std::size_t Transfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  HttpResponse& response = transfer->response;
  const std::size_t bytes = size * count;
  const std::size_t most = transfer->request.most_body_bytes;
  const std::size_t left = most - response.body_bytes;
  const std::size_t taken = std::min(bytes, left);
  if (transfer->request.keep_body) response.body.append(data, taken);
  response.body_bytes += taken;
  if (bytes < left) return bytes;
  transfer->body_full = true;
  if (bytes == left) return bytes;
  response.body_cut = most > 0;
  return 0;  // ends the request: the rest is not wanted
}

// Opens the connection's socket as libcurl would, keeping the reason when
// the system gives none: our own lack of descriptors is no verdict on the
// server.
curl_socket_t Transfer::OnOpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
  auto* transfer = static_cast<Transfer*>(self);
  int error = 0;
  const int fd = OpenSocket(address->family, address->socktype, address->protocol, &error);
  if (fd < 0) {
    transfer->socket_error = error;
    return CURL_SOCKET_BAD;
  }
  return fd;
}

// Fills in how the request that libcurl ended with `code` went.
void Transfer::Ended(CURLcode code) {
  HttpResponse& out = response;
  const bool answered = out.status >= 100;
  if (header_too_large) {
    out.failure = HttpFailure::kHeaderTooLarge;
    return;
  }
  if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && body_full && answered)) return;
  out.detail = curl_easy_strerror(code);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      out.failure = HttpFailure::kResolve;
      return;
    case CURLE_COULDNT_CONNECT:
      if (socket_error != 0) {
        out.failure = HttpFailure::kLocal;
        out.detail = "cannot open a socket: " + Status::FromErrno(socket_error).reason();
        return;
      }
      out.failure = HttpFailure::kConnect;
      return;
    case CURLE_OPERATION_TIMEDOUT:
      out.failure = HttpFailure::kTimeout;
      return;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
      out.failure = HttpFailure::kTls;
      return;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      out.failure = answered ? HttpFailure::kOther : HttpFailure::kNothing;
      return;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:  // an HTTP/0.9 answer, which is not allowed
      out.failure = HttpFailure::kNotHttp;
      return;
    case CURLE_OUT_OF_MEMORY: {
      // libcurl says it is out of memory when one header line passes its
      // own limit, once the request has gone out.
      long request_bytes = 0;
      curl_easy_getinfo(easy.get(), CURLINFO_REQUEST_SIZE, &request_bytes);
      out.failure = request_bytes > 0 ? HttpFailure::kHeaderTooLarge : HttpFailure::kLocal;
      return;
    }
    default:
      out.failure = HttpFailure::kOther;
      return;
  }
}

class CurlRequests final : public HttpRequests {
 public:
  CurlRequests(CURLM* multi, const HttpClientOptions& options)
      : multi_(multi), user_agent_(options.user_agent) {
    // Connections kept open for the next request to their host count too:
    // libcurl closes the oldest idle one before it opens one more.
    const long most = static_cast<long>(std::max<std::size_t>(options.most_connections, 1));
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, most);
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, most);
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS,
                      static_cast<long>(std::max<std::size_t>(options.most_per_host, 1)));
  }
  ~CurlRequests() override {
    for (auto& [id, transfer] : running_) curl_multi_remove_handle(multi_, transfer->easy.get());
    running_.clear();
    curl_multi_cleanup(multi_);
  }

  Status Start(std::uint64_t id, const HttpRequest& request) override {
    if (Status valid = CheckAddress(request.address); !valid.ok()) return valid;
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->response.id = id;
    transfer->easy.reset(curl_easy_init());
    CURL* easy = transfer->easy.get();
    if (easy == nullptr) return Status::Error("out of memory");
    Transfer* self = transfer.get();
    curl_easy_setopt(easy, CURLOPT_PRIVATE, self);
    curl_easy_setopt(easy, CURLOPT_URL, self->request.address.c_str());
    curl_easy_setopt(easy, CURLOPT_NOBODY, request.method == HttpMethod::kHead ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(request.connect_timeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, user_agent_.c_str());
    curl_easy_setopt(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_NONE));
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // no proxy, whatever the environment says
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, self);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, self);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Transfer::OnOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, self);
    const CURLMcode added = curl_multi_add_handle(multi_, easy);
    if (added != CURLM_OK) return Status::Error(curl_multi_strerror(added));
    running_[id] = std::move(transfer);
    return Status();
  }

  void Cancel(std::uint64_t id) override {
    const auto found = running_.find(id);
    if (found == running_.end()) return;
    curl_multi_remove_handle(multi_, found->second->easy.get());
    running_.erase(found);
  }

  HttpEvents Wait(milliseconds timeout, const std::vector<WakeHandle>& wake) override {
    HttpEvents events;
    Collect(&events);
    if (!events.ended.empty()) return events;
    std::vector<curl_waitfd> extra;
    for (const WakeHandle handle : wake)
      extra.push_back({static_cast<curl_socket_t>(handle), CURL_WAIT_POLLIN, 0});
    curl_multi_poll(multi_, extra.data(), static_cast<unsigned>(extra.size()),
                    static_cast<int>(timeout.count()), nullptr);
    for (std::size_t i = 0; i < extra.size(); ++i) {
      if (extra[i].revents != 0) {
        events.woken = i;
        break;
      }
    }
    Collect(&events);
    return events;
  }

  std::size_t Running() const override { return running_.size(); }

 private:
  // Moves the requests on and takes the ends of those that ended.
  void Collect(HttpEvents* events) {
    int still_running = 0;
    curl_multi_perform(multi_, &still_running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* transfer = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
      transfer->Ended(message->data.result);
      events->ended.push_back(std::move(transfer->response));
      curl_multi_remove_handle(multi_, message->easy_handle);
      running_.erase(events->ended.back().id);
    }
  }

  CURLM* multi_;
  std::string user_agent_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> running_;
};

}  // namespace

std::unique_ptr<HttpRequests> OpenHttpRequests(const HttpClientOptions& options, Status* error) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  CURLM* multi = initialised ? curl_multi_init() : nullptr;
  if (multi == nullptr) {
    *error = Status::Error("libcurl could not be set up");
    return nullptr;
  }
  return std::make_unique<CurlRequests>(multi, options);
}

}  // namespace linkloom
