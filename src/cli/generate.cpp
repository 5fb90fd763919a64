#include "cli/generate.h"

#include <filesystem>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/headless.h"
#include "cli/kinds_option.h"
#include "cli/page_output.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "cli/style_option.h"
#include "cli/terminal_text.h"
#include "form/fields.h"
#include "gen/generator.h"
#include "gen/modern_page.h"
#include "gen/page_writer.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "settings/settings_session.h"

namespace linkloom {
namespace {

constexpr const char* kChooseFolders = "linkloom generate FOLDER -o FILE --save";

// A page that goes to a stream has no folder or file name to keep: the
// stored ones stay as they are. The name only gets the run past the
// file-name check.
constexpr const char* kStreamFileName = "-";
const std::vector<std::string_view> kOutputSettings = {"HTML Directory", "DriveH", "Filename"};

void SetText(TextBox& field, const std::optional<std::string>& text) {
  if (text) field.SetText(NameToUtf8(*text));
}

void SetCheck(CheckBox& field, std::optional<bool> on) {
  if (on) (void)field.SetValue(*on ? 1 : 0);
}

void ApplyPageOptions(const GenerateOptions& options, Fields& fields) {
  SetText(fields.txtTitle, options.title);
  SetText(fields.txtPicture, options.picture);
  SetText(fields.txtColor, options.background_color);
  SetText(fields.txtText, options.text_color);
  SetText(fields.txtLink, options.link_color);
  SetText(fields.txtVlink, options.visited_link_color);
  SetCheck(fields.chkSubDir, options.subdirs);
  SetCheck(fields.chkTarget, options.target);
  SetCheck(fields.chkName, options.index);
  SetCheck(fields.chkTable, options.table);
}

// The modern page takes only plain CSS colour tokens: warns of each colour
// it will leave out, naming it.
void WarnOfUnusableColours(const Fields& fields, std::ostream& err) {
  const PageOptions options = ReadPageOptions(fields);
  for (const auto& [what, value] :
       {std::pair{"background colour", &options.background_color},
        std::pair{"text colour", &options.text_color},
        std::pair{"link colour", &options.link_color},
        std::pair{"visited-link colour", &options.visited_link_color}}) {
    if (!*value || CssColour(**value)) continue;
    err << "linkloom: warning: the " << what << " \"" << Escaped(**value)
        << "\" is not a CSS colour (#rgb, #rrggbb or a name); the modern page leaves it out\n";
  }
}

// Points the folder lists at the folders given. Returns 0, or the exit
// status when one of them cannot be used.
int ApplyFolders(const GenerateOptions& options, PageTarget target, Fields& fields,
                 std::ostream& err) {
  if (options.folder) {
    if (const int status = UseGivenShortcutFolder(*options.folder, fields, err); status != 0) {
      return status;
    }
  }
  if (target != PageTarget::kFile) {
    fields.txtHTML.SetText(kStreamFileName);
  } else if (options.output) {
    if (const int status = RefuseFolderAsFile(*options.output, err); status != 0) {
      return status;
    }
    const std::filesystem::path output(*options.output);
    const std::string folder =
        Absolute(output.has_parent_path() ? output.parent_path().string() : ".");
    if (Status status = ShowFolder(fields.Drive1, fields.dirHTML, folder); !status.ok()) {
      err << "linkloom: cannot write to folder " << Escaped(folder) << ": " << status.reason()
          << '\n';
      return kExitNotWritten;
    }
    // "." and ".." name folders, not pages: like a name ending in "/", no name.
    const std::string name = output.filename().string();
    fields.txtHTML.SetText(name == "." || name == ".." ? std::string() : name);
  }
  return 0;
}

// Points the folder lists that no option set at the stored folders.
int UseStoredFolders(const GenerateOptions& options, const SettingTexts& loaded, Fields& fields,
                     std::ostream& err) {
  if (!options.folder) {
    const int status = UseStoredFolder(loaded, "URL Directory", "shortcut folder", kChooseFolders,
                                       fields.Drive2, fields.dirURL, err);
    if (status != 0) return status;
  }
  if (options.output) return 0;
  return UseStoredFolder(loaded, "HTML Directory", "output folder", kChooseFolders, fields.Drive1,
                         fields.dirHTML, err);
}

// Where the page went, as the messages name it.
struct PageName {
  std::string text;       // "PATH", or "the page to standard output"
  std::ostream& summary;  // where "Wrote ..." goes: never the stream of the page
};

int Report(const RunReport& report, const Status& saved, bool quiet, const PageName& page,
           std::ostream& err) {
  if (report.stopped_at_file_name_check) return kExitUsage;
  PrintWarnings(report, err);
  if (!report.page_written) {
    err << "linkloom: cannot write " << page.text << ": " << report.write_error << '\n';
    if (!saved.ok()) {
      err << "linkloom: the settings were not saved: " << Escaped(saved.reason()) << '\n';
    }
    return kExitNotWritten;
  }
  if (!quiet) {
    page.summary << "Wrote " << page.text << ": "
                 << CountsText(report.links, report.sections, "section") << '\n';
  }
  if (saved.ok()) return 0;
  err << "linkloom: the page was written, but the settings were not saved: "
      << Escaped(saved.reason()) << '\n';
  return kExitNotSaved;
}

// With --save, stores the fields as they stand (but the output settings of
// a page that went to a stream), the kinds read and the style written.
// Returns the first failure; each part is stored all the same.
Status SaveSettings(SettingsSession& settings, PageTarget target,
                    const GenerationChoices& choices) {
  const Status fields = settings.Save(target == PageTarget::kFile ? std::vector<std::string_view>()
                                                                  : kOutputSettings);
  const Status stored_kinds = settings.SaveKinds(KindsText(choices.kinds));
  const Status stored_style = settings.SaveStyle(std::string(PageStyleName(choices.style)));
  return !fields.ok() ? fields : !stored_kinds.ok() ? stored_kinds : stored_style;
}

// Runs the generation as `choices` say with the fields as they stand and
// reports it; the page goes through `fs`.
int Generate(const GenerateOptions& options, const GenerationChoices& choices, HeadlessForm& form,
             SettingsSession& settings, FileSystem& fs, PageTarget target, Terminal terminal) {
  ProgressLine progress(terminal.err, terminal.err_is_terminal && !options.quiet);
  const RunReport report = RunGeneration(choices, form, fs, nullptr,
                                         [&progress](std::size_t read) { progress.Update(read); });
  progress.Finish();
  const bool to_file = target == PageTarget::kFile;
  const Status saved = options.save ? SaveSettings(settings, target, choices) : Status();
  if (target == PageTarget::kStandardOutput) {
    return Report(report, saved, options.quiet, {"the page to standard output", terminal.err},
                  terminal.err);
  }
  const std::string path = to_file ? report.page_path : Absolute(*options.output);
  return Report(report, saved, options.quiet, {Escaped(path), terminal.out}, terminal.err);
}

}  // namespace

int PrepareGeneration(const GenerateOptions& options, HeadlessForm& form, SettingsSession& settings,
                      GenerationChoices* choices, std::ostream& err) {
  PrintNotices(settings, err);
  const SettingTexts loaded = settings.Load();
  choices->kinds = ChooseKinds(options.kinds, settings, err);
  choices->style = ChooseStyle(options.style, settings, err);
  choices->jobs = options.jobs;
  ApplyPageOptions(options, form.fields);
  const PageTarget target = PageTargetOf(options.output);
  if (const int status = ApplyFolders(options, target, form.fields, err); status != 0) {
    return status;
  }
  if (const int status = UseStoredFolders(options, loaded, form.fields, err); status != 0) {
    return status;
  }
  if (choices->style == PageStyle::kModern) WarnOfUnusableColours(form.fields, err);
  return 0;
}

RunReport RunGeneration(const GenerationChoices& choices, HeadlessForm& form, FileSystem& fs,
                        Clock* clock, std::function<void(std::size_t)> progress) {
  SystemClock system_clock(choices.fixed_time);
  Generator generator(form.fields, fs, form.drives, clock != nullptr ? *clock : system_clock);
  ApplyChoices(choices, generator);
  generator.set_progress(std::move(progress));
  return generator.Run();
}

void ApplyChoices(const GenerationChoices& choices, Generator& generator) {
  generator.set_kinds(choices.kinds);
  generator.set_style(choices.style);
  generator.set_name_rule(PageNameRule::kKeepHtmlNames);
  generator.set_jobs(choices.jobs);
}

Status SaveGenerationSettings(SettingsSession& settings, const GenerationChoices& choices) {
  return SaveSettings(settings, PageTarget::kFile, choices);
}

int RunGenerate(const GenerateOptions& options, Terminal terminal) {
  GenerationChoices choices;
  if (const int status = ReadFixedTime(&choices.fixed_time, terminal.err); status != 0)
    return status;
  HeadlessForm form(terminal.err);
  SettingsSession settings(form.fields);
  if (const int status = PrepareGeneration(options, form, settings, &choices, terminal.err);
      status != 0) {
    return status;
  }
  const PageTarget target = PageTargetOf(options.output);
  return WriteThrough(target, options.output, form.fs, terminal, [&](FileSystem& fs) {
    return Generate(options, choices, form, settings, fs, target, terminal);
  });
}

int RunSettings(Terminal terminal) {
  HeadlessForm form(terminal.err);
  SettingsSession settings(form.fields);
  PrintNotices(settings, terminal.err);
  // A start of the program is a first start wherever it happens.
  (void)settings.Load();
  for (const auto& [name, value] : settings.ReadAll()) {
    terminal.out << name << '=' << Escaped(value.value_or("")) << '\n';
    if (!value) terminal.err << "linkloom: note: " << name << " is not set\n";
  }
  return 0;
}

}  // namespace linkloom
