#pragma once

// An address's user information (a user name, a password or both), which
// no report shows and no request sends. Pure text work.

#include <string>
#include <string_view>

namespace linkloom {

// `address` with its user information, if any, shown as "***":
// "http://***@host/". An address without "scheme://" is kept as it is.
std::string HideCredentials(std::string_view address);

// `address` without its user information, as it is asked for: no
// credentials are ever sent.
std::string WithoutCredentials(std::string_view address);

}  // namespace linkloom
