#include "gen/generator.h"

#include "gen/page_writer.h"

namespace linkloom {

Generator::Generator(Fields& fields, FileSystem& fs, DriveTable& drives, Clock& clock)
    : fields_(fields), fs_(fs), drives_(drives), clock_(clock) {}

RunReport Generator::Run() {
  RunReport report;
  if (fields_.txtHTML.Text().empty()) {
    fields_.message_boxes.Show(std::string(kNoFileNameMessage), MessageCode::kInformation,
                               std::string(kCaption));
    report.stopped_at_file_name_check = true;
    return report;
  }
  fields_.MousePointer.Set(MousePointer::kHourglass);
  links_.Clear();  // before the catalog it views starts afresh
  // Shown again so that subfolders made since the list was last read show.
  (void)fields_.dirURL.SetPath(fields_.dirURL.Path());

  Scanner scanner(fields_, fs_, drives_, catalog_, kinds_);
  scanner.set_progress(progress_);
  scanner.set_jobs(jobs_);
  std::string strPath = fields_.dirURL.Path();
  scanner.SearchTheDirs(strPath);
  ListLinks(catalog_, &links_);

  const PageResult page = BuildHTML(fields_, links_, fs_, drives_, clock_,
                                    style_ == PageStyle::kModern ? &catalog_ : nullptr, name_rule_);
  fields_.MousePointer.Set(MousePointer::kDefault);

  report.page_written = page.status.ok();
  report.page_path = page.path;
  report.write_error = page.status.reason();
  for (std::size_t i = 1; i <= links_.iURLCount(); ++i) {
    ++(links_.IsLinkEntry(i) ? report.links : report.sections);
  }
  report.unreadable = scanner.problems();
  report.no_address = scanner.no_address();
  return report;
}

}  // namespace linkloom
