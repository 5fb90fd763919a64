/*
 * Registers the modern page's options on a CLI11 command and settles the value a run uses for
 * each. The Add functions write into the caller's optionals, where an unset one means the option
 * was not given; they capture these by reference, so the optionals must outlive the parse. The
 * Choose functions run after it: a given value wins, else the stored setting, else a default.
 */
#include "cli/modern_options.h"

#include <CLI/CLI.hpp>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/stored_choice.h"
#include "render/style_sheet.h"
#include "render/terminal_text.h"

namespace linkloom {

void AddColumnsOption(CLI::App& command, std::optional<PageColumns>& columns) {
  // CLI11 takes an empty string as acceptance and other text as the error. The check runs before
  // the callback, so a word PageColumnsNamed refuses never reaches `columns`.
  const CLI::Validator columns_name(
      [](std::string& text) {
        return PageColumnsNamed(text) ? std::string() : "auto, 1, 2, 3 or 4, not " + text;
      },
      "COLUMNS");
  command
      .add_option_function<std::string>(
          "--columns", [&columns](const std::string& text) { columns = PageColumnsNamed(text); })
      ->check(columns_name);
}

void AddCssOption(CLI::App& command, std::optional<std::string>& css) {
  command.add_option_function<std::string>("--css",
                                           [&css](const std::string& text) { css = text; });
}

PageColumns ChooseColumns(const std::optional<PageColumns>& given, const StoredSettings& stored,
                          std::ostream& err) {
  if (given) return *given;
  return StoredChoice(
      stored, kColumnsName, [](const std::string& text) { return PageColumnsNamed(text); },
      PageColumns::kAuto, "is not auto, 1, 2, 3 or 4", "laying out as many columns as fit", err);
}

void AddFetchIconsOption(CLI::App& command, std::optional<bool>& fetch) {
  // A negated flag counts as -1. Adding up `--no-fetch-icons --fetch-icons` would give 0, off in
  // either order; taking the last gives 1, on.
  command
      .add_flag_function("--fetch-icons,!--no-fetch-icons",
                         [&fetch](std::int64_t count) { fetch = count > 0; })
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// The inverse of the parser in ChooseFetchIcons: the two words must stay the same in both.
std::string_view IconsText(bool fetch) { return fetch ? "fetch" : "cache"; }

bool ChooseFetchIcons(const std::optional<bool>& given, const StoredSettings& stored,
                      std::ostream& err) {
  if (given) return *given;
  return StoredChoice(
      stored, kIconsName,
      [](const std::string& text) -> std::optional<bool> {
        if (text == "fetch") return true;
        if (text == "cache") return false;
        return std::nullopt;
      },
      false, "is not cache or fetch", "taking icons from the cache alone", err);
}

void AddHealthOption(CLI::App& command, std::optional<std::string>& report) {
  command
      .add_option_function<std::string>("--health",
                                        [&report](const std::string& text) { report = text; })
      ->check(CLI::Validator(
          [](std::string& text) { return text.empty() ? "needs a file name" : std::string(); },
          "REPORT"));
}

namespace {

// The stored Css path, after a note when it cannot be used; empty for none.
std::string StoredStyleSheet(const StoredSettings& stored, std::ostream& err) {
  return StoredChoice(
      stored, kCssName,
      [](const std::string& text) -> std::optional<std::string> {
        // Empty is a valid choice of no style sheet, so it brings no note. A relative path would
        // depend on the folder a later run starts in.
        if (text.empty() || IsAbsolutePath(text)) return text;
        return std::nullopt;
      },
      std::string(), "is not an absolute path", "writing the page without a style sheet", err);
}

}  // namespace

int ChooseStyleSheet(const std::optional<std::string>& given, const StoredSettings& stored,
                     bool read, FileSystem& fs, std::ostream& err, std::string* path,
                     std::string* css) {
  // Cleared first, so that the early returns leave no old text behind.
  css->clear();
  if (given) {
    *path = given->empty() ? std::string() : Absolute(*given);
    // `--css ''` ends here, overriding a stored path without looking at it.
    if (path->empty()) return 0;
    if (const Status status = ReadStyleSheet(fs, *path, css); !status.ok()) {
      err << "linkloom: cannot use the style sheet " << EscapedPath(*path) << ": "
          << status.reason() << '\n';
      return kExitUsage;
    }
    // The file was read even for a page that does not use it, so an unusable one stops that run
    // too; only the text is dropped.
    if (!read) css->clear();
    return 0;
  }
  if (!read) {
    *path = stored.Get(kCssName).value_or(std::string());
    return 0;
  }
  *path = StoredStyleSheet(stored, err);
  if (path->empty()) return 0;
  // Unlike a given file, a failure here does not stop the run. *path keeps the stored path, so a
  // nonempty path does not mean that a sheet was read.
  if (const Status status = ReadStyleSheet(fs, *path, css); !status.ok()) {
    err << "linkloom: note: the stored style sheet " << EscapedPath(*path)
        << " cannot be used: " << status.reason() << "; writing the page without it\n";
  }
  return 0;
}

}  // namespace linkloom
