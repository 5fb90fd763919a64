/*
 * Declares the options of the commands with CLI11, parses the arguments into one options struct
 * per command, and hands the struct of the command given to its Run function. The Add helpers bind
 * parser callbacks to struct fields by reference, so the structs must outlive the parse;
 * RunCommandLine keeps parser and structs as locals of one scope. CLI11 reports help, version and
 * bad usage as exceptions, which become text and an exit status there. FinishStandardOutput takes
 * that status once the run is over and turns lost output into a failure.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/check_module.h"
#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/export.h"
#include "cli/generate.h"
#include "cli/kinds_option.h"
#include "cli/modern_options.h"
#include "cli/scan_options.h"
#include "cli/style_option.h"
#include "cli/usage.h"
#include "cli/watch.h"
#include "platform/encoding.h"
#include "render/terminal_text.h"
#include "version.h"

namespace linkloom {
namespace {

// The window limits the colour fields to six characters; so does the
// command line.
const CLI::Validator kColour(
    [](std::string& value) {
      // A CLI11 validator answers with an empty text for success and with the message otherwise.
      // Characters are counted, not bytes: six "ä" take twelve bytes in UTF-8 and pass, "1234567"
      // does not.
      return CountCharacters(NameToUtf8(value)) <= 6 ? std::string()
                                                     : "at most 6 characters: " + value;
    },
    "COLOUR");

// An output file option given as an empty text names no file.
const CLI::Validator kFileName(
    [](std::string& value) { return value.empty() ? "needs a file name" : std::string(); }, "FILE");

// The options' help is the hand-written usage text (usage.cpp), so none is
// given to the parser.
void AddText(CLI::App* command, const std::string& names, std::optional<std::string>& value) {
  // The callback runs only for an option that was given. An absent --title leaves the optional as
  // it was, while --title "" sets it to an empty text, so the two stay distinct.
  command->add_option_function<std::string>(names,
                                            [&value](const std::string& text) { value = text; });
}

// The "!" makes CLI11 count --no-NAME as -1. For --subdirs --subdirs --no-subdirs the sum would be
// 1, meaning on; with TakeLast the callback gets -1, meaning off. With neither given, `value` is
// not touched.
void AddSwitch(CLI::App* command, const std::string& name, std::optional<bool>& value) {
  // The last of --NAME and --no-NAME given wins; the flag function would
  // otherwise get the sum of all of them.
  command
      ->add_flag_function("--" + name + ",!--no-" + name,
                          [&value](std::int64_t count) { value = count > 0; })
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// Adds the option `name`, a whole number from `least` to `most` written in
// plain decimal digits: no sign, space, base prefix or exponent.
template <typename Number>
void AddWholeNumber(CLI::App* command, const std::string& name, int least, int most,
                    Number& value) {
  // The callback runs during the parse, after this function has returned, so the name and the
  // bounds are captured by copy; only `value` is a reference.
  command->add_option_function<std::string>(name, [=, &value](const std::string& text) {
    int number = 0;
    const char* end = text.data() + text.size();
    // from_chars by itself accepts a leading minus sign, so the digits are checked separately.
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // For "65" with `most` 64 the range fails; for "0x10" from_chars reads 0 and stops at the x;
    // for "99999999999" it reports an overflow. ValidationError is a ParseError, so RunCommandLine
    // reports it as bad usage.
    if (!digits || error != std::errc() || stop != end || number < least || number > most) {
      throw CLI::ValidationError(name + " needs a whole number from " + std::to_string(least) +
                                 " to " + std::to_string(most) + ", not \"" + text + "\"");
    }
    // The callers pass 1 as the lower bound, so the cast to unsigned for the reader threads cannot
    // wrap.
    value = static_cast<Number>(number);
  });
}

// --jobs of the commands that read the shortcut files ahead: the reader
// threads.
void AddReaders(CLI::App* command, unsigned& readers) {
  AddWholeNumber(command, "--jobs", 1, 64, readers);
}

// The options of the page, which generate and watch share.
void AddGenerateOptions(CLI::App* generate, GenerateOptions& options) {
  AddText(generate, "FOLDER", options.folder);
  AddText(generate, "-o,--output", options.output);
  AddSwitch(generate, "subdirs", options.subdirs);
  AddKindsOption(*generate, options.kinds);
  AddExcludeOption(*generate, options.exclude);
  AddMaxDepthOption(*generate, options.max_depth);
  AddStyleOption(*generate, options.style);
  AddSortOption(*generate, options.sort);
  AddColumnsOption(*generate, options.columns);
  AddCssOption(*generate, options.css);
  AddFetchIconsOption(*generate, options.fetch_icons);
  AddHealthOption(*generate, options.health);
  AddReaders(generate, options.jobs);
  AddText(generate, "--title", options.title);
  AddText(generate, "--picture", options.picture);
  // The pairs hold pointers because the loop works on copies of them; the pointers still reach the
  // fields of `options`. get_option throws for an unknown name, so AddText has to come first.
  for (auto [name, value] : {std::pair{"--bgcolor", &options.background_color},
                             std::pair{"--text-color", &options.text_color},
                             std::pair{"--link-color", &options.link_color},
                             std::pair{"--vlink-color", &options.visited_link_color}}) {
    AddText(generate, name, *value);
    generate->get_option(name)->check(kColour);
  }
  AddSwitch(generate, "target", options.target);
  AddSwitch(generate, "index", options.index);
  AddSwitch(generate, "table", options.table);
  generate->add_flag("-q,--quiet", options.quiet);
  generate->add_flag("--save", options.save);
}

CLI::App* AddGenerate(CLI::App& app, GenerateOptions& options) {
  CLI::App* generate = app.add_subcommand("generate");
  AddGenerateOptions(generate, options);
  return generate;
}

// The export format named by --format.
const CLI::Validator kFormat(
    [](std::string& value) {
      return BookmarkFormatNamed(value) ? std::string()
                                        : "netscape, json or markdown, not " + value;
    },
    "FORMAT");

void AddFormatOption(CLI::App* command, BookmarkFormat& format) {
  command
      ->add_option_function<std::string>("--format",
                                         [&format](const std::string& name) {
                                           // kFormat refuses unknown names before this callback
                                           // runs; value_or merely keeps the present format
                                           // instead of reading an empty optional.
                                           format = BookmarkFormatNamed(name).value_or(format);
                                         })
      ->check(kFormat);
}

CLI::App* AddExport(CLI::App& app, ExportOptions& options) {
  CLI::App* command = app.add_subcommand("export");
  AddText(command, "FOLDER", options.folder);
  AddText(command, "-o,--output", options.output);
  // An empty name is refused by the parser here, whereas AddGenerateOptions lets it through to the
  // command.
  command->get_option("--output")->check(kFileName);
  AddFormatOption(command, options.format);
  AddSwitch(command, "subdirs", options.subdirs);
  AddKindsOption(*command, options.kinds);
  AddExcludeOption(*command, options.exclude);
  AddMaxDepthOption(*command, options.max_depth);
  AddSortOption(*command, options.sort);
  AddFetchIconsOption(*command, options.fetch_icons);
  AddReaders(command, options.jobs);
  command->add_flag("-q,--quiet", options.quiet);
  return command;
}

CLI::App* AddWatch(CLI::App& app, WatchOptions& options) {
  CLI::App* command = app.add_subcommand("watch");
  AddGenerateOptions(command, options.page);
  CLI::Option* exporting = command->add_option_function<std::string>(
      "--export", [&options](const std::string& file) { options.export_file = file; });
  exporting->check(kFileName);
  AddFormatOption(command, options.export_format);
  // Given without --export, --format is a usage error.
  command->get_option("--format")->needs(exporting);
  return command;
}

// --jobs, --per-host and --timeout of check take a whole number of at least 1.
void AddCount(CLI::App* command, const std::string& name, int& value) {
  AddWholeNumber(command, name, 1, 1000, value);
}

CLI::App* AddCheck(CLI::App& app, CheckOptions& options) {
  CLI::App* command = app.add_subcommand("check");
  AddText(command, "FOLDER", options.folder);
  AddText(command, "-o,--output", options.output);
  command->get_option("--output")->check(kFileName);
  AddSwitch(command, "subdirs", options.subdirs);
  AddKindsOption(*command, options.kinds);
  AddExcludeOption(*command, options.exclude);
  AddMaxDepthOption(*command, options.max_depth);
  command->add_flag("--duplicates-only", options.duplicates_only);
  AddCount(command, "--jobs", options.jobs);
  AddCount(command, "--per-host", options.per_host);
  AddCount(command, "--timeout", options.timeout_seconds);
  command
      ->add_option_function<std::string>(
          "--format", [&options](const std::string& name) { options.json = name == "json"; })
      ->check(CLI::IsMember({"text", "json"}));
  return command;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, Terminal terminal) {
  CLI::App app("", "linkloom");
  const std::string version = "linkloom " + std::string(kVersion);
  app.set_version_flag("--version", version);
  app.require_subcommand(0, 1);
  GenerateOptions options;
  CLI::App* generate = AddGenerate(app, options);
  ExportOptions export_options;
  CLI::App* exporting = AddExport(app, export_options);
  CheckOptions check_options;
  CLI::App* checking = AddCheck(app, check_options);
  WatchOptions watch_options;
  CLI::App* watching = AddWatch(app, watch_options);
  CLI::App* settings = app.add_subcommand("settings");
  try {
    // CallForHelp and CallForVersion derive from ParseError, so their handlers must stand before
    // the general one, or --help would end as bad usage.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    if (generate->parsed()) {
      terminal.out << kGenerateUsage << kPageOptionsUsage << kGenerateNotesUsage << '\n'
                   << kGenerateExitUsage;
    } else if (exporting->parsed()) {
      terminal.out << kExportUsage;
    } else if (checking->parsed()) {
      terminal.out << kCheckUsage;
    } else if (watching->parsed()) {
      terminal.out << kWatchUsage << kPageOptionsUsage << kWatchOptionsUsage;
    } else if (settings->parsed()) {
      terminal.out << kSettingsUsage;
    } else {
      terminal.out << kProgramUsage;
    }
    return 0;
  } catch (const CLI::CallForVersion&) {
    terminal.out << version << '\n';
    return 0;
  } catch (const CLI::ParseError& error) {
    const char* command = generate->parsed()    ? "generate "
                          : exporting->parsed() ? "export "
                          : checking->parsed()  ? "check "
                          : watching->parsed()  ? "watch "
                                                : "";
    // The parser's message can quote an argument, hence the escaping. `command` carries its own
    // trailing space, so the hint reads 'linkloom check --help', or 'linkloom --help' when no
    // command was recognised.
    terminal.err << "linkloom: " << Escaped(error.what()) << "\nRun 'linkloom " << command
                 << "--help' for more.\n";
    return kExitUsage;
  }
  if (generate->parsed()) return RunGenerate(options, terminal);
  if (exporting->parsed()) return RunExport(export_options, terminal);
  if (checking->parsed()) return RunCheckModule(check_options, terminal);
  if (watching->parsed()) return RunWatch(watch_options, terminal);
  if (settings->parsed()) return RunSettings(terminal);
  // Reached when no command was given, which require_subcommand(0, 1) permits.
  terminal.out << kProgramUsage;
  return 0;
}

int FinishStandardOutput(int status) {
  // A text larger than the output's buffer (a help text) meets a failure
  // while it is written: the reason the system gave then is the one to tell,
  // as the flush below finds the error already set and tries nothing.
  const int earlier = std::ferror(stdout) != 0 ? errno : 0;
  errno = 0;
  std::cout.flush();
  // ferror also catches a write that failed before this flush, even when the flush itself has
  // nothing left to do and succeeds.
  const bool lost = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  // A command that failed has said why already.
  if (!lost || status != 0) return status;
  // The flush's own error comes first, then the one noted before it; EIO stands in when neither
  // left a reason, so strerror never describes error 0.
  const int error = errno != 0 ? errno : earlier != 0 ? earlier : EIO;
  std::cerr << "linkloom: cannot write to standard output: " << std::strerror(error) << '\n';
  return kExitNotWritten;
}

}  // namespace linkloom
