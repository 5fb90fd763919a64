#include "cli/export.h"

#include <cstdint>
#include <optional>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/headless.h"
#include "cli/kinds_option.h"
#include "cli/page_output.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "cli/terminal_text.h"
#include "settings/settings_session.h"

namespace linkloom {
namespace {

// The stored shortcut folder changes only through the window or a saved
// generation; an export names its own.
constexpr std::string_view kChooseFolder = "linkloom export FOLDER";

// Points the field model at what the options and the settings name.
int ApplyOptions(const ExportOptions& options, const SettingTexts& loaded, Fields& fields,
                 std::ostream& err) {
  if (options.subdirs) (void)fields.chkSubDir.SetValue(*options.subdirs ? 1 : 0);
  if (options.folder) return UseGivenShortcutFolder(*options.folder, fields, err);
  return UseStoredFolder(loaded, "URL Directory", "shortcut folder", kChooseFolder, fields.Drive2,
                         fields.dirURL, err);
}

// Exports to `output` through `fs` and reports it.
int Export(const ExportOptions& options, ShortcutKinds kinds, FileTime generated,
           const std::string& output, HeadlessForm& form, FileSystem& fs, PageTarget target,
           Terminal terminal) {
  Exporter exporter(form.fields, fs, form.drives);
  exporter.set_kinds(kinds);
  exporter.set_jobs(options.jobs);
  ProgressLine progress(terminal.err, terminal.err_is_terminal && !options.quiet);
  exporter.set_progress([&progress](std::size_t read) { progress.Update(read); });
  const ExportReport report = exporter.Run(options.format, Absolute(output), generated);
  progress.Finish();

  PrintWarnings(report.unreadable, report.no_address, terminal.err);
  const std::string name =
      target == PageTarget::kStandardOutput ? "standard output" : Escaped(report.path);
  if (!report.status.ok()) {
    terminal.err << "linkloom: cannot write " << name << ": " << report.status.reason() << '\n';
    return kExitNotWritten;
  }
  if (!options.quiet && target != PageTarget::kStandardOutput) {
    terminal.err << "Wrote " << name << ": " << CountsText(report.links, report.folders, "folder")
                 << '\n';
  }
  return 0;
}

}  // namespace

int RunExport(const ExportOptions& options, Terminal terminal) {
  std::optional<std::int64_t> fixed_time;
  if (const int status = ReadFixedTime(&fixed_time, terminal.err); status != 0) return status;
  if (options.output && PageTargetOf(options.output) == PageTarget::kFile) {
    if (const int status = RefuseFolderAsFile(*options.output, terminal.err); status != 0) {
      return status;
    }
  }
  HeadlessForm form(terminal.err);
  SettingsSession settings(form.fields, std::string(), SettingsUse::kReadOnly);
  PrintNotices(settings, terminal.err);
  const SettingTexts loaded = settings.Load();
  if (const int status = ApplyOptions(options, loaded, form.fields, terminal.err); status != 0) {
    return status;
  }
  const ShortcutKinds kinds = ChooseKinds(options.kinds, settings, terminal.err);
  const std::string output = options.output.value_or("-");
  const PageTarget target = PageTargetOf(output);
  return WriteThrough(target, output, form.fs, terminal, [&](FileSystem& fs) {
    return Export(options, kinds, ExportTime(fixed_time), output, form, fs, target, terminal);
  });
}

}  // namespace linkloom
