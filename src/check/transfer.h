#pragma once

// One address's way through the checker: its HEAD request, a GET when the
// server refuses HEAD, and one retry, each a libcurl transfer; and the
// verdict their answers add up to.

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/link_check.h"

namespace linkloom {

// Lower-case scheme, name and port of `address`; empty when it does not parse.
std::string HostOf(std::string_view address);

// What comes after an attempt: another one (not before its time), or the result.
struct Next {
  bool again = false;
  LinkResult result;
};

class Attempt {
 public:
  Attempt(std::size_t index, std::string_view address);

  // Sets up the next request and gives its easy handle, owned by this
  // attempt; null when libcurl could not make one (out of memory).
  CURL* Start(const CheckLimits& limits);
  // Reads what the request that ended with `code` answered and says what comes next.
  Next Finish(CURLcode code, const CheckLimits& limits);

  std::size_t index;
  std::string host;
  std::chrono::steady_clock::time_point not_before;

 private:
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static curl_socket_t OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
  Next Retry(std::chrono::milliseconds wait, LinkResult failure);
  Next Answered(long status, const CheckLimits& limits);
  LinkResult Failed(CURLcode code) const;
  std::string Reason(CURLcode code) const;

  struct CurlCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
  };
  std::unique_ptr<CURL, CurlCleanup> easy_;
  std::string request_address_;  // without user information: no credentials are sent
  bool use_get_ = false;
  bool retried_ = false;
  std::vector<long> statuses_;     // the status of each response, redirects included
  std::string retry_after_;        // of the last response
  std::string location_;           // of the last response
  std::size_t header_bytes_ = 0;   // of the last response
  bool header_too_large_ = false;  // the last response's header passed kMostHeaderBytes
  int socket_error_ = 0;           // why a socket could not be opened, when one could not
};

}  // namespace linkloom
