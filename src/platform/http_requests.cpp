#include "platform/http_requests.h"

namespace linkloom {

// libcurl's words where it has a code for the same failure, so that a
// report reads the same whichever library asked.
std::string_view HttpFailureReason(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::kNone:
      return "";
    case HttpFailure::kResolve:
      return "Couldn't resolve host name";
    case HttpFailure::kConnect:
      return "Couldn't connect to server";
    case HttpFailure::kTimeout:
      return "Timeout was reached";
    case HttpFailure::kTls:
      return "SSL connect error";
    case HttpFailure::kNothing:
      return "Server returned nothing (no headers, no data)";
    case HttpFailure::kNotHttp:
      return "not an HTTP response";
    case HttpFailure::kHeaderTooLarge:
      return "response header too large";
    case HttpFailure::kLocal:
      return "a failure of this computer";
    case HttpFailure::kOther:
      break;
  }
  return "the request failed";
}

}  // namespace linkloom
