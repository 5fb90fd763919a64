/*
 * Settles which page style a run writes. AddStyleOption fills an optional while the command line
 * is parsed, and ChooseStyle later weighs it against the stored value; both recognise names
 * through PageStyleNamed.
 */
#include "cli/style_option.h"

#include <CLI/CLI.hpp>

#include "render/terminal_text.h"

namespace linkloom {

void AddStyleOption(CLI::App& command, std::optional<PageStyle>& style) {
  // CLI11 takes an empty string from a validator as acceptance and any other text as the error.
  const CLI::Validator style_name(
      [](std::string& text) {
        return PageStyleNamed(text) ? std::string() : "classic or modern, not " + text;
      },
      "STYLE");
  // The callback keeps a reference to `style`, which must therefore outlive the parsing.
  command
      .add_option_function<std::string>(
          "--style", [&style](const std::string& text) { style = PageStyleNamed(text); })
      ->check(style_name);
}

PageStyle ChooseStyle(const std::optional<PageStyle>& given, const StoredSettings& stored,
                      std::ostream& err) {
  if (given) return *given;
  // Asked before Get, so that a failed read is reported with its reason, while a value that was
  // not stored gives the classic page without a note.
  if (const std::optional<std::string> why = stored.WhyUnreadable(kStyleName)) {
    err << "linkloom: note: the stored Style cannot be read: " << Escaped(*why)
        << "; writing the classic page\n";
    return PageStyle::kClassic;
  }
  const std::optional<std::string> text = stored.Get(kStyleName);
  if (!text) return PageStyle::kClassic;
  if (const std::optional<PageStyle> style = PageStyleNamed(*text)) return *style;
  err << "linkloom: note: the stored Style \"" << Escaped(*text)
      << "\" is neither classic nor modern; writing the classic page\n";
  return PageStyle::kClassic;
}

}  // namespace linkloom
