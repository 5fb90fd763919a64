/*
 * Parses a kinds list twice: the option's check wants only the reason for a failure, and
 * ChooseKinds later wants the kinds themselves. The raw text is kept in between, so an empty
 * optional still tells that --kinds was not given.
 */
#include "cli/kinds_option.h"

#include <CLI/CLI.hpp>

#include "render/terminal_text.h"

namespace linkloom {

void AddKindsOption(CLI::App& command, std::optional<std::string>& kinds) {
  // CLI11 takes an empty string from a validator as success and other text as the error message.
  const CLI::Validator kinds_list(
      [](std::string& text) {
        ShortcutKinds parsed;
        const Status status = ParseKinds(text, &parsed);
        return status.ok() ? std::string() : status.reason();
      },
      "LIST");
  command
      .add_option_function<std::string>("--kinds",
                                        [&kinds](const std::string& text) { kinds = text; })
      ->check(kinds_list);
}

ShortcutKinds ChooseKinds(const std::optional<std::string>& given, const StoredSettings& stored,
                          std::ostream& err) {
  ShortcutKinds kinds = kDefaultShortcutKinds;
  if (given) {
    (void)ParseKinds(*given, &kinds);
    return kinds;
  }
  if (const std::optional<std::string> why = stored.WhyUnreadable(kKindsName)) {
    err << "linkloom: warning: the stored Kinds cannot be read: " << Escaped(*why)
        << "; reading url files only\n";
    return kinds;
  }
  const std::optional<std::string> text = stored.Get(kKindsName);
  if (!text) return kinds;
  // Nothing resets kinds after a failed parse, so the fallback relies on ParseKinds leaving its
  // output alone then.
  if (const Status parsed = ParseKinds(*text, &kinds); !parsed.ok()) {
    err << "linkloom: warning: the stored Kinds \"" << Escaped(*text)
        << "\" cannot be used: " << Escaped(parsed.reason()) << "; reading url files only\n";
  }
  return kinds;
}

}  // namespace linkloom
