#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include "cli/generate.h"
#include "platform/encoding.h"

namespace linkloom {
namespace {

constexpr const char* kVersion = "linkloom 2.0";
constexpr int kUsageError = 2;

// The window limits the colour fields to six characters; so does the
// command line.
const CLI::Validator kColour(
    [](std::string& value) {
      return CountCharacters(NameToUtf8(value)) <= 6 ? std::string()
                                                     : "at most 6 characters: " + value;
    },
    "COLOUR");

void AddText(CLI::App* command, const std::string& names, std::optional<std::string>& value,
             const std::string& help) {
  command->add_option_function<std::string>(
      names, [&value](const std::string& text) { value = text; }, help);
}

void AddSwitch(CLI::App* command, const std::string& name, std::optional<bool>& value,
               const std::string& help) {
  // The last of --NAME and --no-NAME given wins; the flag function would
  // otherwise get the sum of all of them.
  command
      ->add_flag_function(
          "--" + name + ",!--no-" + name, [&value](std::int64_t count) { value = count > 0; },
          help)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::App* AddGenerate(CLI::App& app, GenerateOptions& options) {
  CLI::App* generate = app.add_subcommand("generate", "Write the link page of a shortcut folder.");
  AddText(generate, "FOLDER", options.folder, "Shortcut folder (default: ~/Favorites or ~)");
  AddText(generate, "-o,--output", options.output,
          "Page to write; \".htm\" is appended unless the name ends in it (default: links.htm in "
          "~/Favorites or ~)");
  AddSwitch(generate, "subdirs", options.subdirs, "Include subfolders as sections (default: on)");
  AddText(generate, "--title", options.title, "Page title");
  AddText(generate, "--picture", options.picture, "Background picture");
  for (auto [name, value, help] :
       {std::tuple{"--bgcolor", &options.background_color, "Background colour"},
        std::tuple{"--text-color", &options.text_color, "Text colour"},
        std::tuple{"--link-color", &options.link_color, "Colour of new links"},
        std::tuple{"--vlink-color", &options.visited_link_color, "Colour of visited links"}}) {
    AddText(generate, name, *value, help);
    generate->get_option(name)->check(kColour);
  }
  AddSwitch(generate, "target", options.target, "Open links in the top frame (TARGET=\"_top\")");
  AddSwitch(generate, "index", options.index, "Index of section names at the top of the page");
  AddSwitch(generate, "table", options.table, "Links in a two-column table");
  generate->add_flag("-q,--quiet", options.quiet, "Print nothing but problems");
  generate->add_flag("--save", options.save,
                     "Store the settings as they stand after the run, file name included");
  return generate;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, Terminal terminal) {
  CLI::App app("Linkloom turns a folder tree of Internet shortcut files (*.url) into one HTML "
               "page of links.",
               "linkloom");
  app.set_version_flag("--version", kVersion);
  app.footer("Without arguments, linkloom opens its window.");
  app.require_subcommand(0, 1);
  GenerateOptions options;
  CLI::App* generate = AddGenerate(app, options);
  CLI::App* settings = app.add_subcommand("settings", "Print the stored settings, one Name=value a line.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    terminal.out << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    terminal.out << kVersion << '\n';
    return 0;
  } catch (const CLI::ParseError& error) {
    terminal.err << "linkloom: " << error.what() << "\nRun 'linkloom --help' for more.\n";
    return kUsageError;
  }
  if (generate->parsed()) return RunGenerate(options, terminal);
  if (settings->parsed()) return RunSettings(terminal);
  terminal.out << app.help();
  return 0;
}

}  // namespace linkloom
