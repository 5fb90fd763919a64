#pragma once

// The generation command: what OK does. One complete run from the window's
// fields to a written page.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "form/fields.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/file_system.h"
#include "read/shortcut_kinds.h"
#include "render/link_list.h"
#include "render/modern_page.h"
#include "walk/catalog.h"
#include "walk/link_order.h"
#include "walk/scan.h"
#include "walk/scanner.h"
#include "window/page_writer.h"

namespace linkloom {

// What a run did. The window shows only the file-name message and, when the
// page could not be written, why; the command line reports everything.
struct RunReport {
  bool stopped_at_file_name_check = false;  // nothing else was done
  bool page_written = false;
  std::string page_path;
  std::string write_error;   // the system's reason when the page was not written
  std::size_t links = 0;     // link entries
  std::size_t sections = 0;  // section entries
  std::vector<ScanProblem> unreadable;
  // File paths of link entries whose address is empty, in page order.
  std::vector<NoAddress> no_address;
};

inline constexpr std::string_view kCaption = "Linkloom";

class Generator {
 public:
  Generator(Fields& fields, FileSystem& fs, DriveTable& drives, Clock& clock);

  // Runs the command: with an empty file name only shows why it cannot run;
  // otherwise scans the shortcut folder shown by dirURL (shown afresh first)
  // and writes the page, under the busy pointer. Scan, then WritePage.
  RunReport Run();

  // The first half of Run: the file-name check and the scan, into catalog()
  // and links(), under the busy pointer. The report's page fields stay unset.
  RunReport Scan();
  // The second half of Run: writes the page of the last scan through `fs`,
  // its time stamp from `clock`, and sets the page fields of `report`. May
  // be called more than once for one scan, each time writing the same page.
  void WritePage(FileSystem& fs, Clock& clock, RunReport* report);

  // What the last run found, and its page's entries, kept until the next run.
  const Catalog& catalog() const { return scan_.catalog; }
  const LinkList& links() const { return links_; }
  void set_progress(std::function<void(std::size_t)> progress) { progress_ = std::move(progress); }
  // The kinds of shortcut file the next runs read; ".url" files until set.
  void set_kinds(ShortcutKinds kinds) { kinds_ = kinds; }
  // How the next runs read the shortcut files (see Scanner::set_jobs); one
  // after another until set.
  void set_jobs(unsigned jobs) { jobs_ = jobs; }
  // The style of the page the next runs write; the classic page until set.
  void set_style(PageStyle style) { style_ = style; }
  // How the next runs settle the page's file name; the window's rule until set.
  void set_name_rule(PageNameRule rule) { name_rule_ = rule; }
  // Files the next scans leave out (see Scanner::set_skipped); none until set.
  void set_skipped(std::vector<FileInFolder> files) { skipped_ = std::move(files); }
  // The order of each folder's shortcuts on the modern page the next runs
  // write (the classic page keeps name order); name order until set.
  void set_sort(LinkOrder sort) { sort_ = sort; }
  // The patterns the next scans leave out (see Scanner::set_exclude); none
  // until set.
  void set_exclude(std::vector<std::string> patterns) { exclude_ = std::move(patterns); }
  // How far down the next scans go when chkSubDir is checked (see
  // Scanner::set_max_depth); the whole tree until set.
  void set_max_depth(std::optional<std::size_t> depth) { max_depth_ = depth; }
  // The modern page's columns; as many as fit until set.
  void set_columns(PageColumns columns) { columns_ = columns; }
  // The user's style sheet (an absolute path; empty for none), read afresh
  // for each modern page written; one that cannot be read is quietly left
  // out. None until set.
  void set_style_sheet(std::string path) { style_sheet_ = std::move(path); }
  // The icon cache the modern page's icons come from besides the shortcuts'
  // own icon files (IconCacheFolder; empty for none); the window never asks
  // a site for one. None until set.
  void set_icon_cache(std::string folder) { icon_cache_ = std::move(folder); }

 private:
  // Shows why the command cannot run when the file name is empty.
  bool PassesFileNameCheck(RunReport* report);
  void ScanInto(RunReport* report);
  void WriteInto(FileSystem& fs, Clock& clock, RunReport* report);

  Fields& fields_;
  FileSystem& fs_;
  DriveTable& drives_;
  Clock& clock_;
  ScanResult scan_;
  LinkList links_;
  std::function<void(std::size_t)> progress_;
  ShortcutKinds kinds_ = kDefaultShortcutKinds;
  unsigned jobs_ = 1;
  PageStyle style_ = PageStyle::kClassic;
  PageNameRule name_rule_ = PageNameRule::kAppendHtm;
  std::vector<FileInFolder> skipped_;
  LinkOrder sort_ = LinkOrder::kName;
  std::vector<std::string> exclude_;
  std::optional<std::size_t> max_depth_;
  PageColumns columns_ = PageColumns::kAuto;
  std::string style_sheet_;
  std::string icon_cache_;
};

}  // namespace linkloom
