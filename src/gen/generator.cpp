/*
 * Makes the link page in two steps, a scan and a write, showing an hourglass pointer during each.
 * The scan fills catalog_ and then links_, whose entries view texts held by the catalog, and the
 * write reads them. Run does both steps; Scan followed by WritePage does them apart, so WritePage
 * writes whatever the last scan left.
 */
#include "gen/generator.h"

#include "gen/page_writer.h"

namespace linkloom {

Generator::Generator(Fields& fields, FileSystem& fs, DriveTable& drives, Clock& clock)
    : fields_(fields), fs_(fs), drives_(drives), clock_(clock) {}

RunReport Generator::Run() {
  RunReport report;
  if (!PassesFileNameCheck(&report)) return report;
  fields_.MousePointer.Set(MousePointer::kHourglass);
  ScanInto(&report);
  WriteInto(fs_, clock_, &report);
  fields_.MousePointer.Set(MousePointer::kDefault);
  return report;
}

RunReport Generator::Scan() {
  RunReport report;
  if (!PassesFileNameCheck(&report)) return report;
  fields_.MousePointer.Set(MousePointer::kHourglass);
  ScanInto(&report);
  fields_.MousePointer.Set(MousePointer::kDefault);
  return report;
}

// Does not check the file name itself; Scan has that check.
void Generator::WritePage(FileSystem& fs, Clock& clock, RunReport* report) {
  fields_.MousePointer.Set(MousePointer::kHourglass);
  WriteInto(fs, clock, report);
  fields_.MousePointer.Set(MousePointer::kDefault);
}

bool Generator::PassesFileNameCheck(RunReport* report) {
  if (!fields_.txtHTML.Text().empty()) return true;
  fields_.message_boxes.Show(std::string(kNoFileNameMessage), MessageCode::kInformation,
                             std::string(kCaption));
  report->stopped_at_file_name_check = true;
  return false;
}

void Generator::ScanInto(RunReport* report) {
  links_.Clear();  // before the catalog it views starts afresh
  // Shown again so that subfolders made since the list was last read show.
  (void)fields_.dirURL.SetPath(fields_.dirURL.Path());

  Scanner scanner(fields_, fs_, drives_, catalog_, kinds_);
  scanner.set_progress(progress_);
  scanner.set_jobs(jobs_);
  scanner.set_skipped(skipped_);
  std::string strPath = fields_.dirURL.Path();
  scanner.SearchTheDirs(strPath);
  ListLinks(catalog_, &links_);
  // Entries count from 1, and each adds to exactly one total: one link and two sections give links
  // 1 and sections 2.
  for (std::size_t i = 1; i <= links_.iURLCount(); ++i) {
    ++(links_.IsLinkEntry(i) ? report->links : report->sections);
  }
  report->unreadable = scanner.problems();
  report->no_address = scanner.no_address();
}

void Generator::WriteInto(FileSystem& fs, Clock& clock, RunReport* report) {
  // The catalog goes along only for the modern style; otherwise a null pointer is passed.
  const PageResult page = BuildHTML(fields_, links_, fs, drives_, clock,
                                    style_ == PageStyle::kModern ? &catalog_ : nullptr, name_rule_);
  report->page_written = page.status.ok();
  report->page_path = page.path;
  report->write_error = page.status.reason();
}

}  // namespace linkloom
