#include "cli/style_option.h"

#include <CLI/CLI.hpp>

#include "cli/terminal_text.h"
#include "platform/registry_store.h"

namespace linkloom {

void AddStyleOption(CLI::App& command, std::optional<PageStyle>& style) {
  const CLI::Validator style_name(
      [](std::string& text) {
        return PageStyleNamed(text) ? std::string() : "classic or modern, not " + text;
      },
      "STYLE");
  command
      .add_option_function<std::string>(
          "--style", [&style](const std::string& text) { style = PageStyleNamed(text); })
      ->check(style_name);
}

PageStyle ChooseStyle(const std::optional<PageStyle>& given, SettingsSession& settings,
                      std::ostream& err) {
  if (given) return *given;
  std::string stored;
  const Status read = settings.ReadStyle(&stored);
  if (read.code() == kErrorFileNotFound) return PageStyle::kClassic;
  if (!read.ok()) {
    err << "linkloom: note: the stored Style cannot be read: " << Escaped(read.reason())
        << "; writing the classic page\n";
    return PageStyle::kClassic;
  }
  if (const std::optional<PageStyle> style = PageStyleNamed(stored)) return *style;
  err << "linkloom: note: the stored Style \"" << Escaped(stored)
      << "\" is neither classic nor modern; writing the classic page\n";
  return PageStyle::kClassic;
}

}  // namespace linkloom
