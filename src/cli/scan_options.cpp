/*
 * Registers the options that shape a scan (order, patterns to leave out, depth) and settles each
 * from the command line, the stored settings or a default. Depth and the subfolder switch overlap,
 * so RefuseDepthWithSubdirs has to turn down a command giving both before GivenSubfolders and
 * ChooseMaxDepth split what was given into an on/off answer and a limit.
 */
#include "cli/scan_options.h"

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"
#include "cli/stored_choice.h"
#include "walk/name_pattern.h"
#include "walk/scan.h"

namespace linkloom {

void AddSortOption(CLI::App& command, std::optional<LinkOrder>& sort) {
  const CLI::Validator order_name(
      [](std::string& text) {
        return LinkOrderNamed(text) ? std::string() : "name, newest or oldest, not " + text;
      },
      "ORDER");
  command
      .add_option_function<std::string>(
          "--sort", [&sort](const std::string& text) { sort = LinkOrderNamed(text); })
      ->check(order_name);
}

void AddExcludeOption(CLI::App& command, std::optional<std::vector<std::string>>& patterns) {
  // Stored patterns are split by line, so one holding a line break would come back as two.
  const CLI::Validator one_line(
      [](std::string& text) {
        return text.find_first_of("\r\n") == std::string::npos
                   ? std::string()
                   : "a pattern cannot hold a line break";
      },
      "PATTERN");
  // Each `--exclude` takes one value, so in `--exclude a tree` the word `tree` is left for the
  // command's other arguments; repeated ones are all kept.
  command
      .add_option_function<std::vector<std::string>>(
          "--exclude",
          [&patterns](const std::vector<std::string>& given) {
            // Set even if no pattern follows: `--exclude ''` gives an empty list, which still
            // overrides the stored patterns.
            patterns.emplace();
            for (const std::string& pattern : given) {
              if (!pattern.empty()) patterns->push_back(pattern);
            }
          })
      ->check(one_line)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void AddMaxDepthOption(CLI::App& command, std::optional<std::size_t>& depth) {
  command.add_option_function<std::string>("--max-depth", [&depth](const std::string& text) {
    depth = ParseDepth(text);
    // Throwing ends the parse, so after a successful one an unset `depth` means the option was not
    // given.
    if (!depth) {
      throw CLI::ValidationError("--max-depth needs a whole number from 0 to " +
                                 std::to_string(kMostDepth) + ", not \"" + text + "\"");
    }
  });
}

LinkOrder ChooseSort(const std::optional<LinkOrder>& given, const StoredSettings& stored,
                     std::ostream& err) {
  if (given) return *given;
  return StoredChoice(
      stored, kSortName, [](const std::string& text) { return LinkOrderNamed(text); },
      LinkOrder::kName, "is not name, newest or oldest", "keeping name order", err);
}

std::vector<std::string> ChooseExclude(const std::optional<std::vector<std::string>>& given,
                                       const StoredSettings& stored, std::ostream& err) {
  if (given) return *given;
  // This parser wraps its result in a set optional whatever the text, so it refuses nothing
  // itself.
  return StoredChoice(
      stored, kExcludeName,
      [](const std::string& text) { return std::optional(PatternsOfLines(text)); },
      std::vector<std::string>(), "cannot be used", "leaving nothing out", err);
}

int RefuseDepthWithSubdirs(std::optional<bool> subdirs, std::optional<std::size_t> depth,
                           std::ostream& err) {
  // Giving both is refused even where they agree, as in `--no-subdirs --max-depth 0`.
  if (!subdirs || !depth) return 0;
  err << "linkloom: give --max-depth or " << (*subdirs ? "--subdirs" : "--no-subdirs")
      << ", not both: --no-subdirs is --max-depth 0, and --subdirs the whole tree\n";
  return kExitUsage;
}

std::optional<bool> GivenSubfolders(std::optional<bool> subdirs, std::optional<std::size_t> depth) {
  if (subdirs) return subdirs;
  // Depth 0 answers false and 3 answers true; with neither option the result is unset, leaving the
  // choice open.
  if (depth) return *depth > 0;
  return std::nullopt;
}

std::optional<std::size_t> ChooseMaxDepth(std::optional<bool> subdirs,
                                          std::optional<std::size_t> depth,
                                          const StoredSettings& stored, std::ostream& err) {
  // Depth 0 is --no-subdirs, which keeps the stored depth for when the
  // subfolders are on again (the window's check box, say).
  if (depth && *depth > 0) return depth;
  // An unset `subdirs` does not equal true, so only an explicit `--subdirs` skips the stored
  // depth.
  if (subdirs == true) return std::nullopt;
  // Also reached with subfolders off: `--max-depth 0` over a stored 3 returns 3, not 0, so the
  // caller needs GivenSubfolders as well.
  return StoredChoice(
      stored, kMaxDepthName,
      [](const std::string& text) -> std::optional<std::optional<std::size_t>> {
        // The outer optional says whether the text is usable, the inner one holds the limit. A
        // plain nullopt here would report an empty setting as bad instead of meaning the whole
        // tree.
        if (text.empty()) return std::optional<std::size_t>();
        if (const std::optional<std::size_t> parsed = ParseDepth(text)) return parsed;
        return std::nullopt;
      },
      std::optional<std::size_t>(), "is no depth (a whole number, or empty for the whole tree)",
      "walking the whole tree", err);
}

// No limit becomes the empty text that ChooseMaxDepth reads back as the whole tree.
std::string MaxDepthText(std::optional<std::size_t> depth) {
  return depth ? std::to_string(*depth) : std::string();
}

}  // namespace linkloom
