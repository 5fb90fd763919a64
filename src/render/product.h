#pragma once

// Who made the program and where it comes from, as the page's credit and the
// About panel show it.

#include <string_view>

#include "version.h"

namespace linkloom {

inline constexpr std::string_view kProductName = "Linkloom";
inline constexpr std::string_view kAuthorName = "Marbeck";
inline constexpr std::string_view kAuthorEmail = "marbeck@orrisdale.example";
inline constexpr std::string_view kHomePage = "http://www.orrisdale.example/~marbeck/";
inline constexpr std::string_view kArchiveAddress =
    "ftp://ftp.orrisdale.example/pub/linkloom/linkloom20.zip";

}  // namespace linkloom
