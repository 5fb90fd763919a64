#include "cli/check.h"

#include <atomic>
#include <chrono>

#include "cli/check_progress.h"
#include "cli/check_report.h"
#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/headless.h"
#include "cli/kinds_option.h"
#include "cli/page_output.h"
#include "cli/report.h"
#include "cli/terminal_text.h"
#include "gen/scanner.h"
#include "platform/signals.h"
#include "settings/settings_session.h"

namespace linkloom {
namespace {

constexpr std::string_view kChooseFolder = "linkloom check FOLDER";

int ApplyOptions(const CheckOptions& options, const SettingTexts& loaded, Fields& fields,
                 std::ostream& err) {
  if (options.subdirs) (void)fields.chkSubDir.SetValue(*options.subdirs ? 1 : 0);
  if (options.folder) return UseGivenShortcutFolder(*options.folder, fields, err);
  return UseStoredFolder(loaded, "URL Directory", "shortcut folder", kChooseFolder, fields.Drive2,
                         fields.dirURL, err);
}

// Checks the address of every shortcut in `catalog` that has one.
void CheckCatalog(const Catalog& catalog, const CheckOptions& options, Terminal terminal,
                  CheckFindings& findings) {
  std::vector<std::string> addresses;
  for (std::size_t index = 1; index < catalog.size(); ++index) {
    if (catalog[index].kind != EntryKind::kLink || catalog[index].address.empty()) continue;
    addresses.emplace_back(catalog[index].address);
    findings.links.push_back(CheckedLink{index, {}});
  }
  CheckLimits limits;
  limits.jobs = options.jobs;
  limits.per_host = options.per_host;
  limits.timeout = std::chrono::seconds(options.timeout_seconds);
  // Ctrl+C stops the check, which then reports what it has.
  const InterruptCatcher catcher;
  CheckProgress progress(terminal.err, terminal.err_is_terminal, addresses.size());
  const std::vector<LinkResult> results = CheckLinks(
      addresses, limits, [&](const LinkResult& result) { progress.Done(result); },
      [&catcher] { return catcher.interrupted(); });
  findings.interrupted = catcher.interrupted();
  for (std::size_t i = 0; i < results.size(); ++i) findings.links[i].result = results[i];
  if (findings.interrupted) {
    std::erase_if(findings.links,
                  [](const CheckedLink& link) { return link.result.detail == "interrupted"; });
  }
}

// Where the report goes: the path -o gave ("-" for standard output) and its
// name in messages.
struct ReportFile {
  std::string path;
  std::string name;
};

int Check(const CheckOptions& options, ShortcutKinds kinds, const ReportFile& report,
          HeadlessForm& form, FileSystem& fs, Terminal terminal) {
  // The report's file is begun before the first request: a report that
  // cannot be written stops the run before any time is spent on it.
  std::unique_ptr<ReplacementFile> file;
  if (const Status status = fs.BeginReplace(Absolute(report.path), &file); !status.ok()) {
    terminal.err << "linkloom: cannot write " << report.name << ": " << status.reason() << '\n';
    return kExitUsage;
  }
  Catalog catalog;
  Scanner scanner(form.fields, form.fs, form.drives, catalog, kinds);
  std::string folder = form.fields.dirURL.Path();
  scanner.SearchTheDirs(folder);
  PrintWarnings(scanner.problems(), scanner.no_address(), terminal.err);

  CheckFindings findings;
  findings.duplicates = FindDuplicates(catalog);
  if (!options.duplicates_only) CheckCatalog(catalog, options, terminal, findings);

  file->Write(options.json ? JsonReport(catalog, findings) : TextReport(catalog, findings));
  if (const Status status = file->Commit(); !status.ok()) {
    terminal.err << "linkloom: cannot write " << report.name << ": " << status.reason() << '\n';
    return kExitNotWritten;
  }
  if (findings.interrupted) return kExitInterrupted;
  return AnyFailed(findings) ? kExitLinksFailed : 0;
}

}  // namespace

int RunCheck(const CheckOptions& options, Terminal terminal) {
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
  const ReportFile report{output, target == PageTarget::kStandardOutput
                                      ? "standard output"
                                      : Escaped(Absolute(output))};
  return WriteThrough(
      target, output, form.fs, terminal,
      [&](FileSystem& fs) { return Check(options, kinds, report, form, fs, terminal); },
      kExitUsage);
}

}  // namespace linkloom
