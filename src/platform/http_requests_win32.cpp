// HTTP requests through WinHTTP in asynchronous mode: one session for all
// requests, each request driven from WinHTTP's status callback (send, then
// receive the headers, then read a capped body), its end queued for Wait.
// Asynchronous mode because closing a request handle is how WinHTTP ends a
// request under way at any step: that gives the whole-request timeout and
// Cancel exactly, where synchronous requests on a pool of threads would only
// have per-step timeouts and a blocked thread to wait out.
//
// Lifetime: a Call lives from Start until WinHTTP reports its request handle
// closing; the one who first marks it ended (the callback, Wait's timeout or
// Cancel) queues its response, if any, and closes that handle. The table of
// calls lives as long as the last of them: WinHTTP may report a handle
// closed long after it was closed (Wine waits for the receive under way),
// and the HttpRequests object need not wait for that.

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/http_requests.h"
#include "platform/win32_text.h"

namespace linkloom {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The system's text for a WinHTTP or Windows error number.
std::string ErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS;
  const DWORD length = ::FormatMessageW(flags, ::GetModuleHandleW(L"winhttp.dll"), error, 0,
                                        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words(text != nullptr ? text : L"", length);
  if (text != nullptr) ::LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L'.'))
    words.pop_back();
  if (words.empty()) return "WinHTTP error " + std::to_string(error);
  return WideToUtf8(words) + " (" + std::to_string(error) + ")";
}

HttpFailure FailureOf(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return HttpFailure::kResolve;
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return HttpFailure::kConnect;
    case ERROR_WINHTTP_TIMEOUT:
      return HttpFailure::kTimeout;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
      return HttpFailure::kTls;
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return HttpFailure::kNothing;
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return HttpFailure::kNotHttp;
    case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW:
      return HttpFailure::kHeaderTooLarge;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_WINHTTP_OUT_OF_HANDLES:
      return HttpFailure::kLocal;
    default:
      return HttpFailure::kOther;
  }
}

// A header of the answer to `request` as WinHTTP keeps it; "" when there is none.
std::wstring Header(HINTERNET request, DWORD which) {
  DWORD bytes = 0;
  ::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &bytes, WINHTTP_NO_HEADER_INDEX);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return std::wstring();
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (!::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &bytes,
                             WINHTTP_NO_HEADER_INDEX)) {
    return std::wstring();
  }
  value.resize(bytes / sizeof(wchar_t));
  return value;
}

struct Target {
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // with the query, without the fragment
  bool secure = false;
};

// Where `address` points, or an error when it is not an absolute http or
// https address without user information.
Status TargetOf(std::string_view address, Target* target) {
  const std::wstring wide = Utf8ToWide(address);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = 1;
  parts.dwExtraInfoLength = parts.dwUserNameLength = parts.dwPasswordLength = 1;
  if (wide.empty() || !::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts))
    return Status::Error("not an absolute http or https address");
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
    return Status::Error("not an http or https address");
  if (parts.dwUserNameLength > 0 || parts.dwPasswordLength > 0 ||
      wide.find(L'@', 0) < static_cast<std::size_t>(parts.lpszHostName - wide.c_str()))
    return Status::Error("an address with user information");
  if (parts.dwHostNameLength == 0) return Status::Error("an address without a host");
  target->host.assign(parts.lpszHostName, parts.dwHostNameLength);
  target->port = parts.nPort;
  target->path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  target->path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  target->path = target->path.substr(0, target->path.find(L'#'));
  if (target->path.empty() || target->path[0] != L'/') target->path.insert(0, 1, L'/');
  target->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  return Status();
}

class RequestTable;

// One request from Start until WinHTTP closes its handle.
struct Call {
  std::shared_ptr<RequestTable> owner;
  std::uint64_t id = 0;
  HttpRequest request;
  HINTERNET connect = nullptr;
  HINTERNET handle = nullptr;
  Clock::time_point deadline;
  bool ended = false;     // under the owner's lock: its end is decided, its handle closed
  HttpResponse response;  // filled by the callback alone until the call ends
  std::size_t read = 0;   // body bytes read, one past the cap included
  char buffer[16 * 1024];
};

// Reading goes one byte past the cap, if the body has it, to tell whether
// more came than the cap.
std::size_t ReadLimit(const HttpRequest& request) { return request.most_body_bytes + 1; }

// Takes the `length` bytes just read into `call.buffer`.
void TakeRead(Call& call, std::size_t length) {
  HttpResponse& response = call.response;
  const std::size_t kept = std::min(length, call.request.most_body_bytes - response.body_bytes);
  if (call.request.keep_body) response.body.append(call.buffer, kept);
  response.body_bytes += kept;
  call.read += length;
  if (call.read > call.request.most_body_bytes) response.body_cut = true;
}

// The calls of one session and the ends not yet given out.
class RequestTable : public std::enable_shared_from_this<RequestTable> {
 public:
  RequestTable(HINTERNET session, HANDLE ended_event)
      : session_(session), ended_event_(ended_event) {}
  ~RequestTable() { ::CloseHandle(ended_event_); }

  Status Start(std::uint64_t id, const HttpRequest& request);
  void Cancel(std::uint64_t id);
  HttpEvents Wait(milliseconds timeout, const std::vector<WakeHandle>& wake);
  std::size_t Running() const {
    std::lock_guard lock(mutex_);
    return running_.size();
  }
  // Ends every call under way, giving nothing for them.
  void CancelAll();

  static void CALLBACK OnStatus(HINTERNET handle, DWORD_PTR context, DWORD status, void* info,
                                DWORD length);

 private:
  Status Open(Call& call, const Target& target);
  void Step(Call& call, DWORD status, void* info, DWORD length);
  void HeadersCame(Call& call);
  void ReadMore(Call& call);
  void Fail(Call& call, DWORD error);
  void End(Call& call, HttpResponse response);
  bool MarkEnded(Call& call);
  void Closed(Call& call);
  Clock::time_point EndOverdue(Clock::time_point until);

  HINTERNET session_;
  HANDLE ended_event_;  // set while `ended_` holds something
  mutable std::mutex mutex_;
  std::unordered_map<Call*, std::unique_ptr<Call>> calls_;  // until their handles close
  std::unordered_map<std::uint64_t, Call*> running_;
  std::vector<HttpResponse> ended_;
};

void CALLBACK RequestTable::OnStatus(HINTERNET, DWORD_PTR context, DWORD status, void* info,
                                     DWORD length) {
  if (context == 0) return;  // the session's and connections' own events
  Call& call = *reinterpret_cast<Call*>(context);
  const std::shared_ptr<RequestTable> owner = call.owner;  // past the call's end
  owner->Step(call, status, info, length);
}

// Moves `call` on after WinHTTP reports `status`. WinHTTP keeps the handle
// alive while a callback for it runs, so `call` is too.
void RequestTable::Step(Call& call, DWORD status, void* info, DWORD length) {
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      if (!::WinHttpReceiveResponse(call.handle, nullptr)) Fail(call, ::GetLastError());
      return;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      HeadersCame(call);
      return;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      if (*static_cast<DWORD*>(info) == 0) return End(call, call.response);
      ReadMore(call);
      return;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      TakeRead(call, length);
      if (length == 0 || call.read >= ReadLimit(call.request)) return End(call, call.response);
      if (!::WinHttpQueryDataAvailable(call.handle, nullptr)) Fail(call, ::GetLastError());
      return;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      Fail(call, static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError);
      return;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      Closed(call);
      return;
    default:
      return;
  }
}

void RequestTable::HeadersCame(Call& call) {
  HttpResponse& response = call.response;
  DWORD status = 0;
  DWORD size = sizeof status;
  ::WinHttpQueryHeaders(call.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  response.status = static_cast<long>(status);
  // WinHTTP's own cap may be missing (Wine has none): the header is counted
  // here too, as the lines came, with their line ends.
  const std::size_t header_bytes = Header(call.handle, WINHTTP_QUERY_RAW_HEADERS_CRLF).size();
  if (header_bytes > call.request.most_header_bytes) {
    response.failure = HttpFailure::kHeaderTooLarge;
    return End(call, response);
  }
  const std::wstring version = Header(call.handle, WINHTTP_QUERY_VERSION);
  if (version != L"HTTP/1.0" && version != L"HTTP/1.1" && version != L"HTTP/2") {
    response.failure = HttpFailure::kNotHttp;
    response.detail = "version " + WideToUtf8(version);
    response.status = 0;  // a status line of no HTTP we speak says nothing
    return End(call, response);
  }
  response.location = WideToUtf8(Header(call.handle, WINHTTP_QUERY_LOCATION));
  response.retry_after = WideToUtf8(Header(call.handle, WINHTTP_QUERY_RETRY_AFTER));
  response.content_type = WideToUtf8(Header(call.handle, WINHTTP_QUERY_CONTENT_TYPE));
  if (call.request.method == HttpMethod::kHead || call.request.most_body_bytes == 0)
    return End(call, response);
  if (!::WinHttpQueryDataAvailable(call.handle, nullptr)) Fail(call, ::GetLastError());
}

void RequestTable::ReadMore(Call& call) {
  const std::size_t left = ReadLimit(call.request) - call.read;
  const DWORD bytes = static_cast<DWORD>(std::min(left, sizeof call.buffer));
  if (!::WinHttpReadData(call.handle, call.buffer, bytes, nullptr)) Fail(call, ::GetLastError());
}

void RequestTable::Fail(Call& call, DWORD error) {
  if (error == ERROR_WINHTTP_OPERATION_CANCELLED) return;  // closed by Wait or Cancel
  HttpResponse response = call.response;
  response.failure = FailureOf(error);
  response.detail = ErrorText(error);
  End(call, std::move(response));
}

bool RequestTable::MarkEnded(Call& call) {
  if (call.ended) return false;
  call.ended = true;
  running_.erase(call.id);
  return true;
}

void RequestTable::End(Call& call, HttpResponse response) {
  {
    std::lock_guard lock(mutex_);
    if (!MarkEnded(call)) return;
    response.id = call.id;
    ended_.push_back(std::move(response));
    ::SetEvent(ended_event_);
  }
  ::WinHttpCloseHandle(call.handle);  // `call` may be gone once this returns
}

// Frees `call`, and this table with it when it was the last.
void RequestTable::Closed(Call& call) {
  ::WinHttpCloseHandle(call.connect);
  std::unique_ptr<Call> gone;
  {
    std::lock_guard lock(mutex_);
    const auto found = calls_.find(&call);
    gone = std::move(found->second);
    calls_.erase(found);
  }
}

Status RequestTable::Start(std::uint64_t id, const HttpRequest& request) {
  Target target;
  if (Status parsed = TargetOf(request.address, &target); !parsed.ok()) return parsed;
  auto call = std::make_unique<Call>();
  call->owner = shared_from_this();
  call->id = id;
  call->request = request;
  call->deadline = Clock::now() + request.timeout;
  return Open(*call.release(), target);
}

// Opens `call`'s handles and sends its request; takes `call` over.
Status RequestTable::Open(Call& call, const Target& target) {
  std::unique_ptr<Call> owned(&call);
  call.connect = ::WinHttpConnect(session_, target.host.c_str(), target.port, 0);
  const wchar_t* verb = call.request.method == HttpMethod::kHead ? L"HEAD" : L"GET";
  if (call.connect != nullptr) {
    call.handle =
        ::WinHttpOpenRequest(call.connect, verb, target.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                             WINHTTP_DEFAULT_ACCEPT_TYPES, target.secure ? WINHTTP_FLAG_SECURE : 0);
  }
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&call);
  if (call.handle == nullptr ||
      !::WinHttpSetOption(call.handle, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
    const DWORD error = ::GetLastError();
    if (call.handle != nullptr) ::WinHttpCloseHandle(call.handle);
    if (call.connect != nullptr) ::WinHttpCloseHandle(call.connect);
    return Status::Error(ErrorText(error));
  }
  {
    std::lock_guard lock(mutex_);
    calls_.emplace(&call, std::move(owned));  // from here on freed by Closed
    running_.emplace(call.id, &call);
  }
  DWORD features =
      WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
  DWORD logon = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
  DWORD header_cap =
      static_cast<DWORD>(std::min<std::size_t>(call.request.most_header_bytes, MAXDWORD));
  const int timeout = static_cast<int>(call.request.timeout.count());
  const bool set_up =
      ::WinHttpSetOption(call.handle, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features) &&
      ::WinHttpSetOption(call.handle, WINHTTP_OPTION_AUTOLOGON_POLICY, &logon, sizeof logon) &&
      ::WinHttpSetTimeouts(call.handle, timeout,
                           static_cast<int>(call.request.connect_timeout.count()), timeout,
                           timeout);
  // Not every WinHTTP knows this option; the header is counted anyway.
  ::WinHttpSetOption(call.handle, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &header_cap,
                     sizeof header_cap);
  if (!set_up || !::WinHttpSendRequest(call.handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                       WINHTTP_NO_REQUEST_DATA, 0, 0, context)) {
    const DWORD error = ::GetLastError();
    bool close = false;
    {
      std::lock_guard lock(mutex_);
      close = MarkEnded(call);
    }
    if (close) ::WinHttpCloseHandle(call.handle);
    return Status::Error(ErrorText(error));
  }
  return Status();
}

void RequestTable::Cancel(std::uint64_t id) {
  HINTERNET handle = nullptr;
  {
    std::lock_guard lock(mutex_);
    const auto found = running_.find(id);
    if (found == running_.end()) return;
    Call& call = *found->second;
    MarkEnded(call);
    handle = call.handle;
  }
  ::WinHttpCloseHandle(handle);
}

// Ends the calls whose deadline has passed as timed out, and gives the
// nearest deadline of those left, or `until` when that is sooner.
Clock::time_point RequestTable::EndOverdue(Clock::time_point until) {
  const Clock::time_point now = Clock::now();
  std::vector<HINTERNET> overdue;
  {
    std::lock_guard lock(mutex_);
    for (auto at = running_.begin(); at != running_.end();) {
      Call& call = *(at++)->second;
      if (call.deadline > now) {
        until = std::min(until, call.deadline);
        continue;
      }
      MarkEnded(call);
      HttpResponse response;
      response.id = call.id;
      response.failure = HttpFailure::kTimeout;
      ended_.push_back(std::move(response));
      overdue.push_back(call.handle);
    }
  }
  for (HINTERNET handle : overdue) ::WinHttpCloseHandle(handle);
  return until;
}

HttpEvents RequestTable::Wait(milliseconds timeout, const std::vector<WakeHandle>& wake) {
  const Clock::time_point until = Clock::now() + timeout;
  std::vector<HANDLE> handles{ended_event_};
  for (const WakeHandle handle : wake) handles.push_back(reinterpret_cast<HANDLE>(handle));
  HttpEvents events;
  for (;;) {
    const Clock::time_point next = EndOverdue(until);
    {
      std::lock_guard lock(mutex_);
      events.ended.swap(ended_);
      ::ResetEvent(ended_event_);
    }
    if (!events.ended.empty() || events.woken || Clock::now() >= until) return events;
    const auto left = std::chrono::ceil<milliseconds>(next - Clock::now());
    const DWORD waited =
        ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                 static_cast<DWORD>(std::max<long long>(left.count(), 0)));
    if (waited == WAIT_FAILED) return events;
    if (waited > WAIT_OBJECT_0 && waited < WAIT_OBJECT_0 + handles.size())
      events.woken = waited - WAIT_OBJECT_0 - 1;
  }
}

void RequestTable::CancelAll() {
  std::vector<HINTERNET> open;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, call] : running_) {
      call->ended = true;
      open.push_back(call->handle);
    }
    running_.clear();
  }
  for (HINTERNET handle : open) ::WinHttpCloseHandle(handle);
}

class WinHttpRequests final : public HttpRequests {
 public:
  WinHttpRequests(HINTERNET session, HANDLE ended_event)
      : session_(session), table_(std::make_shared<RequestTable>(session, ended_event)) {}
  ~WinHttpRequests() override {
    table_->CancelAll();
    ::WinHttpCloseHandle(session_);
  }

  Status Start(std::uint64_t id, const HttpRequest& request) override {
    return table_->Start(id, request);
  }
  void Cancel(std::uint64_t id) override { table_->Cancel(id); }
  HttpEvents Wait(milliseconds timeout, const std::vector<WakeHandle>& wake) override {
    return table_->Wait(timeout, wake);
  }
  std::size_t Running() const override { return table_->Running(); }

 private:
  HINTERNET session_;
  std::shared_ptr<RequestTable> table_;
};

}  // namespace

std::unique_ptr<HttpRequests> OpenHttpRequests(const HttpClientOptions& options, Status* error) {
  const std::wstring agent = Utf8ToWide(options.user_agent);
  HINTERNET session =
      ::WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                    WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
  if (session == nullptr && ::GetLastError() == ERROR_INVALID_PARAMETER) {
    // Before Windows 8.1: the proxy set with netsh, or none.
    session = ::WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
  }
  if (session == nullptr) {
    *error = Status::Error(ErrorText(::GetLastError()));
    return nullptr;
  }
  // WinHTTP has no cap on all its connections together: the requests the
  // caller keeps running bound them, and each server's idle ones are capped.
  DWORD per_host = static_cast<DWORD>(std::clamp<std::size_t>(options.most_per_host, 1, MAXDWORD));
  ::WinHttpSetOption(session, WINHTTP_OPTION_MAX_CONNS_PER_SERVER, &per_host, sizeof per_host);
  ::WinHttpSetOption(session, WINHTTP_OPTION_MAX_CONNS_PER_1_0_SERVER, &per_host, sizeof per_host);
  const DWORD events = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES;
  HANDLE ended_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (ended_event == nullptr || ::WinHttpSetStatusCallback(session, &RequestTable::OnStatus, events,
                                                           0) == WINHTTP_INVALID_STATUS_CALLBACK) {
    *error = Status::Error(ErrorText(::GetLastError()));
    if (ended_event != nullptr) ::CloseHandle(ended_event);
    ::WinHttpCloseHandle(session);
    return nullptr;
  }
  return std::make_unique<WinHttpRequests>(session, ended_event);
}

}  // namespace linkloom
