#include "cli/check.h"

#include <atomic>
#include <chrono>

#include "check/report.h"
#include "cli/check_progress.h"
#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/kinds_option.h"
#include "cli/page_output.h"
#include "cli/report.h"
#include "platform/signals.h"
#include "render/terminal_text.h"
#include "settings/settings_session.h"
#include "walk/scan.h"

namespace linkloom {
namespace {

constexpr std::string_view kChooseFolder = "linkloom check FOLDER";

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
  PageTarget target;
  std::string path;  // absolute; empty for standard output
  std::string name;
};

int Check(const CheckOptions& options, const ScanRequest& request, const ReportFile& report,
          FileTime checked, FileSystem& fs, Terminal terminal) {
  // The report is opened before the first request: a report that cannot be
  // written stops the run before any time is spent on it.
  std::unique_ptr<Output> output;
  if (const Status status = OpenOutput(report.target, report.path, fs, terminal.out, &output);
      !status.ok()) {
    terminal.err << "linkloom: cannot write " << report.name << ": " << status.reason() << '\n';
    return kExitUsage;
  }
  const ScanResult scan = Scan(request, fs);
  const Catalog& catalog = scan.catalog;
  PrintWarnings(scan.problems, scan.no_address, terminal.err);

  CheckFindings findings;
  findings.checked = checked;
  findings.duplicates = FindDuplicates(catalog);
  if (!options.duplicates_only) CheckCatalog(catalog, options, terminal, findings);

  RenderCheckReport(options.json ? ReportFormat::kJson : ReportFormat::kText, catalog, findings,
                    output->Sink());
  if (const Status status = output->Commit(); !status.ok()) {
    terminal.err << "linkloom: cannot write " << report.name << ": " << status.reason() << '\n';
    return kExitNotWritten;
  }
  if (findings.interrupted) return kExitInterrupted;
  return AnyFailed(findings) ? kExitLinksFailed : 0;
}

}  // namespace

int RunCheck(const CheckOptions& options, Terminal terminal) {
  std::optional<std::int64_t> fixed_time;
  if (const int status = ReadFixedTime(&fixed_time, terminal.err); status != 0) return status;
  const StoredSettings stored = ReadStoredSettings(terminal.err);
  SystemFileSystem fs;
  ScanRequest request;
  const ScanGiven given{options.folder,  options.subdirs,   options.kinds,
                        options.exclude, options.max_depth, 1};
  if (const int status = PlanScan(given, stored, kChooseFolder, fs, terminal.err, &request);
      status != 0) {
    return status;
  }
  const std::string output = options.output.value_or("-");
  const PageTarget target = PageTargetOf(output);
  const std::string path = target == PageTarget::kStandardOutput ? std::string() : Absolute(output);
  const ReportFile report{
      target, path, target == PageTarget::kStandardOutput ? "standard output" : EscapedPath(path)};
  return Check(options, request, report, ExportTime(fixed_time), fs, terminal);
}

}  // namespace linkloom
