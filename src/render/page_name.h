#pragma once

// The page's file name: how it is settled from the name the user gave, and
// what is said when none was given.

#include <string>
#include <string_view>

namespace linkloom {

inline constexpr std::string_view kNoFileNameMessage =
    "Sorry, you need to enter a filename for the HTML file!";

// How the page's file name is settled from the name the user gave.
enum class PageNameRule {
  kAppendHtm,      // the window's: ".htm" appended unless the name ends in exactly ".htm"
  kKeepHtmlNames,  // the command line's: also a name ending in ".htm" or ".html" in any
                   // letter case is used as given
};

// `name` as the page's file name under `rule`.
std::string WithHtmExtension(const std::string& name, PageNameRule rule = PageNameRule::kAppendHtm);

}  // namespace linkloom
