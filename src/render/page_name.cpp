/*
 * Appends ".htm" to a page name unless the rule keeps it: "a.HTML" becomes "a.HTML.htm" under
 * kAppendHtm but stays under kKeepHtmlNames, and "" becomes ".htm".
 */
#include "render/page_name.h"

#include "platform/ascii.h"

namespace linkloom {

std::string WithHtmExtension(const std::string& name, PageNameRule rule) {
  constexpr std::string_view kExtension = ".htm";
  if (name.ends_with(kExtension)) return name;
  if (rule == PageNameRule::kKeepHtmlNames &&
      (EndsWithIgnoringAsciiCase(name, ".htm") || EndsWithIgnoringAsciiCase(name, ".html"))) {
    return name;
  }
  return name + std::string(kExtension);
}

}  // namespace linkloom
