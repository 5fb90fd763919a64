#pragma once

// HTTP requests as the link checker makes them: many in flight at once, each
// one HEAD or GET of an absolute http or https address, answered by its
// status and the few headers the checker reads. Redirects are not followed:
// a 3xx comes back with its Location, and the checker decides where to go
// next. Bodies are read up to a cap, and kept when asked (the icon fetcher
// reads pages and icons), else thrown away. No cookies, no
// credentials, no authentication of any kind. One object is used from one
// thread; the system may do its work on others.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "platform/wake.h"

namespace linkloom {

enum class HttpMethod { kHead, kGet };

struct HttpRequest {
  HttpMethod method = HttpMethod::kHead;
  std::string address;  // absolute http or https, without user information
  std::chrono::milliseconds connect_timeout = std::chrono::seconds(15);
  std::chrono::milliseconds timeout = std::chrono::seconds(15);  // the whole request
  std::size_t most_header_bytes = 256 * 1024;  // more ends the request: kHeaderTooLarge
  std::size_t most_body_bytes = 0;             // the most read; 0 reads none
  bool keep_body = false;  // the bytes read are kept in HttpResponse::body, else thrown away
};

// Why a request got no usable answer, in the checker's terms.
enum class HttpFailure {
  kNone,            // an answer came: see its status
  kResolve,         // the host name does not resolve
  kConnect,         // no connection: refused, unreachable
  kTimeout,         // the connection or the whole request took too long
  kTls,             // the TLS handshake or the server's certificate failed
  kNothing,         // the connection broke before an answer came
  kNotHttp,         // the answer is not HTTP/1.x: a garbage status line, HTTP/0.9;
                    // WinHTTP also says so of a connection closed without a byte
  kHeaderTooLarge,  // the answer's header passed most_header_bytes
  kLocal,           // a failure of our own (memory, sockets): says nothing of the link
  kOther,           // anything else the system reports; `detail` says what
};

// The words a report shows for `failure`; "" for kNone.
std::string_view HttpFailureReason(HttpFailure failure);

struct HttpResponse {
  std::uint64_t id = 0;  // as Start was given it
  HttpFailure failure = HttpFailure::kNone;
  std::string detail;          // the system's own words for the failure; may be empty
  long status = 0;             // 0 when no status line came
  std::string location;        // the Location header, as sent; empty when none
  std::string retry_after;     // the Retry-After header, as sent; empty when none
  std::string content_type;    // the Content-Type header, as sent; empty when none
  std::size_t body_bytes = 0;  // read, at most most_body_bytes
  std::string body;            // the bytes read, when the request kept them
  // More body came than most_body_bytes, which reading stopped at (told only
  // when most_body_bytes is more than 0).
  bool body_cut = false;
};

// What one Wait gives: the requests that ended, and whether a wake handle
// cut the wait short.
struct HttpEvents {
  std::vector<HttpResponse> ended;
  std::optional<std::size_t> woken;  // index of the wake handle that was ready
};

class HttpRequests {
 public:
  virtual ~HttpRequests() = default;

  // Starts `request` under `id` (not in use by another request); its end
  // comes from Wait. An error when the address is not an absolute http or
  // https one without user information, or when the system could not set
  // the request up; nothing then comes from Wait for `id`.
  virtual Status Start(std::uint64_t id, const HttpRequest& request) = 0;
  // Ends the request under `id` if it is still running; nothing comes from
  // Wait for it afterwards.
  virtual void Cancel(std::uint64_t id) = 0;
  // The requests that have ended since the last call, waiting up to
  // `timeout` for one when none has; ends sooner when one of `wake` is ready
  // (wake.h), which is left for the caller to drain. A request that passes
  // its timeout ends here as kTimeout.
  virtual HttpEvents Wait(std::chrono::milliseconds timeout,
                          const std::vector<WakeHandle>& wake) = 0;
  // How many requests are running: started and neither ended nor cancelled.
  virtual std::size_t Running() const = 0;
};

// What every request of one client shares.
struct HttpClientOptions {
  std::string user_agent;  // sent with every request
  // The most connections open at once, idle ones kept for the next request
  // to their host included, and the most to one scheme, host and port.
  std::size_t most_connections = 16;
  std::size_t most_per_host = 2;
};

// The system's HTTP client. On Linux, libcurl with its TLS and the
// system's certificates, and no proxy whatever the environment says; on
// Windows, WinHTTP with the system's proxy settings, TLS and certificate
// store. Null with `error` set when it cannot be opened.
std::unique_ptr<HttpRequests> OpenHttpRequests(const HttpClientOptions& options, Status* error);

}  // namespace linkloom
