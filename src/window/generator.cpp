/*
 * Turns the window's fields into a catalog of shortcuts and then a page, in two steps that Run
 * joins and that Scan and WritePage offer singly. ScanInto replaces scan_ and links_; WriteInto
 * renders whatever catalog scan_ then holds, so one scan can serve several writes. The file-name
 * check guards Run and Scan before either touches the earlier results.
 */
#include "window/generator.h"

#include "render/link_icons.h"
#include "render/style_sheet.h"
#include "window/page_writer.h"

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

// Makes no file-name check of its own: after a Scan that stopped there, the catalog is still the
// one from the scan before.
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
  ScanRequest request;
  request.folder = fields_.dirURL.Path();
  request.subfolders = fields_.chkSubDir.Value() == 1;
  request.kinds = kinds_;
  request.jobs = jobs_;
  request.skipped = skipped_;
  request.exclude = exclude_;
  request.max_depth = max_depth_;
  request.drives = &drives_;
  // Qualified, since plain Scan here would name the member function.
  scan_ = linkloom::Scan(request, fs_, progress_);
  // Only the modern page is ordered; the classic page keeps the walk's.
  if (style_ == PageStyle::kModern) OrderLinks(sort_, &scan_.catalog);
  // Comes after the ordering, so that links_ lists the entries as the page will have them.
  ListLinks(scan_.catalog, &links_);
  report->links = scan_.links;
  report->sections = scan_.sections;
  report->unreadable = scan_.problems;
  report->no_address = scan_.no_address;
}

void Generator::WriteInto(FileSystem& fs, Clock& clock, RunReport* report) {
  ModernPageExtras extras;
  LinkMarks marks;
  if (style_ == PageStyle::kModern) {
    extras.columns = columns_;
    if (!style_sheet_.empty()) (void)ReadStyleSheet(fs, style_sheet_, &extras.css);
    FindLinkIcons(scan_.catalog, fs, icon_cache_, marks);
    // extras only points at marks, so marks is declared outside this branch to live until
    // BuildHTML returns.
    extras.marks = &marks;
  }
  const PageResult page =
      BuildHTML(fields_, scan_.catalog, style_, fs, drives_, clock, name_rule_, extras);
  report->page_written = page.status.ok();
  // Set on a failed write too, so that the report can say which page it was.
  report->page_path = page.path;
  report->write_error = page.status.reason();
}

}  // namespace linkloom
