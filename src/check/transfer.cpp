#include "check/transfer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>

#include "platform/ascii.h"
#include "platform/descriptors.h"
#include "platform/status.h"
#include "version.h"

namespace linkloom {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kUserAgent = "Linkloom/" + std::string(kVersion);
constexpr milliseconds kConnectionRetryWait(500);
constexpr milliseconds kDefaultRetryWait(1000);
// The most header bytes one response may have: below libcurl's own limit
// (300 KiB), which it reports as a failure to receive.
constexpr std::size_t kMostHeaderBytes = 256 * 1024;

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

Url ParseUrl(std::string_view address) {
  Url url(curl_url());
  if (curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(), 0) != CURLUE_OK) {
    return nullptr;
  }
  return url;
}

std::string Part(CURLU* url, CURLUPart part, unsigned int flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return std::string();
  std::string copy(text);
  curl_free(text);
  return copy;
}

std::string WithoutUser(std::string_view address) {
  const Url url = ParseUrl(address);
  if (!url) return std::string(address);
  curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
  curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
  return Part(url.get(), CURLUPART_URL);
}

// Retry-After as seconds or as an HTTP date, held to `longest`.
milliseconds RetryWait(const std::string& value, seconds longest) {
  long wait = -1;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), wait);
  if (error != std::errc() || end != value.data() + value.size()) {
    const std::time_t when = curl_getdate(value.c_str(), nullptr);
    if (when < 0) return kDefaultRetryWait;
    wait = static_cast<long>(when - std::time(nullptr));
  }
  return std::clamp<milliseconds>(seconds(wait), milliseconds(0), longest);
}

std::string Trimmed(std::string_view text) {
  const auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

bool IsRedirect(long status) { return status >= 300 && status < 400; }

// The scheme `location` names, in lower case, or "" for a relative one.
std::string SchemeOf(std::string_view location) {
  const std::size_t colon = location.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::string();
  const std::string_view scheme = location.substr(0, colon);
  const bool valid =
      std::isalpha(static_cast<unsigned char>(scheme[0])) &&
      std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      });
  return valid ? AsciiLowered(scheme) : std::string();
}

}  // namespace

std::string HostOf(std::string_view address) {
  const Url url = ParseUrl(address);
  if (!url) return std::string();
  return AsciiLowered(Part(url.get(), CURLUPART_SCHEME)) + "://" +
         AsciiLowered(Part(url.get(), CURLUPART_HOST)) + ":" +
         Part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

Attempt::Attempt(std::size_t index, std::string_view address)
    : index(index), host(HostOf(address)), request_address_(WithoutUser(address)) {}

CURL* Attempt::Start(const CheckLimits& limits) {
  if (!easy_) easy_.reset(curl_easy_init());
  CURL* easy = easy_.get();
  if (easy == nullptr) return nullptr;
  curl_easy_reset(easy);
  statuses_.clear();
  retry_after_.clear();
  location_.clear();
  header_bytes_ = 0;
  header_too_large_ = false;
  socket_error_ = 0;
  curl_easy_setopt(easy, CURLOPT_URL, request_address_.c_str());
  curl_easy_setopt(easy, CURLOPT_NOBODY, use_get_ ? 0L : 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeout.count()));
  curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent.c_str());
  curl_easy_setopt(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  // No authentication of any kind, also for a user a redirect names.
  curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_NONE));
  curl_easy_setopt(easy, CURLOPT_PROXY, "");  // no proxy, whatever the environment says
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Attempt::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Attempt::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Attempt::OnOpenSocket);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
  return easy;
}

std::size_t Attempt::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* attempt = static_cast<Attempt*>(self);
  const std::string_view line(data, size * count);
  const bool status_line = line.starts_with("HTTP/");
  if (status_line) attempt->header_bytes_ = 0;
  attempt->header_bytes_ += line.size();
  if (attempt->header_bytes_ > kMostHeaderBytes) {
    attempt->header_too_large_ = true;
    return 0;  // ends the transfer
  }
  if (status_line) {
    const std::size_t space = line.find(' ');
    long status = 0;
    if (space != std::string_view::npos) {
      std::from_chars(line.data() + space + 1, line.data() + line.size(), status);
    }
    if (status >= 200) attempt->statuses_.push_back(status);
    attempt->retry_after_.clear();
    attempt->location_.clear();
  } else if (StartsWithIgnoringAsciiCase(line, "retry-after:")) {
    attempt->retry_after_ = Trimmed(line.substr(12));
  } else if (StartsWithIgnoringAsciiCase(line, "location:")) {
    attempt->location_ = Trimmed(line.substr(9));
  }
  return size * count;
}

// Opens the connection's socket as libcurl would, keeping the reason when
// the system gives none: our own lack of descriptors or memory is no
// verdict on the link.
curl_socket_t Attempt::OnOpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
  auto* attempt = static_cast<Attempt*>(self);
  int error = 0;
  const int fd = OpenSocket(address->family, address->socktype, address->protocol, &error);
  if (fd < 0) {
    attempt->socket_error_ = error;
    return CURL_SOCKET_BAD;
  }
  return fd;
}

// Bodies are not read: the first byte of a final answer's body ends the
// transfer. A redirect's body is let through, as curl goes on after it.
std::size_t Attempt::OnBody(char*, std::size_t size, std::size_t count, void* self) {
  const auto* attempt = static_cast<Attempt*>(self);
  if (!attempt->statuses_.empty() && IsRedirect(attempt->statuses_.back())) return size * count;
  return 0;
}

Next Attempt::Retry(milliseconds wait, LinkResult failure) {
  if (retried_) return Next{false, std::move(failure)};
  retried_ = true;
  not_before = std::chrono::steady_clock::now() + wait;
  return Next{true, {}};
}

// Why the transfer that ended with `code` failed, in words that say what
// happened rather than which of libcurl's codes it gave.
std::string Attempt::Reason(CURLcode code) const {
  if (socket_error_ != 0 && code == CURLE_COULDNT_CONNECT) {
    return "cannot open a socket: " + Status::FromErrno(socket_error_).reason();
  }
  long request_bytes = 0;
  curl_easy_getinfo(easy_.get(), CURLINFO_REQUEST_SIZE, &request_bytes);
  // libcurl says it is out of memory when one header line passes its limit.
  if (header_too_large_ || (code == CURLE_OUT_OF_MEMORY && request_bytes > 0)) {
    return "response header too large";
  }
  if (code == CURLE_OUT_OF_MEMORY) return "out of memory";
  if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_WEIRD_SERVER_REPLY) {
    const bool redirect = !statuses_.empty() && IsRedirect(statuses_.back());
    const std::string scheme = redirect ? SchemeOf(location_) : std::string();
    if (!scheme.empty() && scheme != "http" && scheme != "https") {
      return "redirect to a non-HTTP address (" + scheme + ":)";
    }
    return "not an HTTP response";
  }
  return curl_easy_strerror(code);
}

LinkResult Attempt::Failed(CURLcode code) const {
  LinkResult result;
  result.verdict = Verdict::kError;
  result.status = statuses_.empty() ? 0 : statuses_.back();
  result.detail = Reason(code);
  const bool local = socket_error_ != 0;
  if (!local && (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT)) {
    result.verdict = Verdict::kDead;
  }
  return result;
}

Next Attempt::Finish(CURLcode code, const CheckLimits& limits) {
  if (header_too_large_) return Next{false, Failed(code)};
  const bool headers_read = code == CURLE_WRITE_ERROR && !statuses_.empty();
  if (code == CURLE_OK || headers_read) {
    long status = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    return Answered(status, limits);
  }
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      if (!use_get_ && code != CURLE_COULDNT_CONNECT) {
        use_get_ = true;  // a server may fail HEAD alone
        return Next{true, {}};
      }
      return Retry(kConnectionRetryWait, Failed(code));
    default:
      return Next{false, Failed(code)};
  }
}

Next Attempt::Answered(long status, const CheckLimits& limits) {
  LinkResult result;
  result.status = status;
  const bool redirected = statuses_.size() > 1;
  if (redirected) {
    char* last = nullptr;
    curl_easy_getinfo(easy_.get(), CURLINFO_EFFECTIVE_URL, &last);
    if (last != nullptr) result.final_address = last;
  }
  const bool permanent = std::any_of(statuses_.begin(), statuses_.end() - (redirected ? 1 : 0),
                                     [](long hop) { return hop == 301 || hop == 308; });
  if (!use_get_ && status >= 400 && status != 401 && status != 403 && status != 429) {
    use_get_ = true;  // 405, 501 or any refusal may be to HEAD alone
    return Next{true, {}};
  }
  if (status == 429 || status >= 500) {
    result.verdict = Verdict::kError;
    result.detail = "HTTP " + std::to_string(status);
    return Retry(retry_after_.empty() ? kDefaultRetryWait
                                      : RetryWait(retry_after_, limits.longest_retry_wait),
                 std::move(result));
  }
  if (status >= 200 && status < 300) {
    result.verdict = permanent ? Verdict::kMoved : redirected ? Verdict::kRedirected : Verdict::kOk;
  } else if (status == 401 || status == 403) {
    result.verdict = Verdict::kNeedsLogin;
  } else if (status == 404 || status == 410) {
    result.verdict = Verdict::kDead;
  } else {
    result.verdict = Verdict::kError;
    result.detail = "HTTP " + std::to_string(status);
  }
  return Next{false, std::move(result)};
}

}  // namespace linkloom
