#include "cli/kinds_option.h"

#include <CLI/CLI.hpp>

#include "cli/terminal_text.h"
#include "platform/registry_store.h"

namespace linkloom {

void AddKindsOption(CLI::App& command, std::optional<std::string>& kinds) {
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

ShortcutKinds ChooseKinds(const std::optional<std::string>& given, SettingsSession& settings,
                          std::ostream& err) {
  ShortcutKinds kinds = kDefaultShortcutKinds;
  if (given) {
    (void)ParseKinds(*given, &kinds);
    return kinds;
  }
  std::string stored;
  const Status read = settings.ReadKinds(&stored);
  if (read.code() == kErrorFileNotFound) return kinds;
  if (!read.ok()) {
    err << "linkloom: warning: the stored Kinds cannot be read: " << Escaped(read.reason())
        << "; reading url files only\n";
    return kinds;
  }
  if (const Status parsed = ParseKinds(stored, &kinds); !parsed.ok()) {
    err << "linkloom: warning: the stored Kinds \"" << Escaped(stored)
        << "\" cannot be used: " << Escaped(parsed.reason()) << "; reading url files only\n";
  }
  return kinds;
}

}  // namespace linkloom
