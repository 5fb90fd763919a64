#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/link_marking.h"
#include "cli/page_output.h"
#include "platform/drives.h"
#include "platform/file_system.h"
#include "render/link_marks.h"
#include "render/modern_page.h"
#include "render/page_lines.h"
#include "settings/settings.h"
#include "settings/settings_session.h"
#include "walk/link_order.h"
#include "walk/scan.h"

namespace linkloom {

// The options of `linkloom generate`. An option that was not given is
// empty and leaves the stored setting as it is.
struct GenerateOptions {
  std::optional<std::string> folder;
  std::optional<std::string> output;
  std::optional<bool> subdirs, target, index, table;
  std::optional<std::string> kinds;                 // the --kinds list, checked by the parser
  std::optional<PageStyle> style;                   // --style
  std::optional<LinkOrder> sort;                    // --sort
  std::optional<std::vector<std::string>> exclude;  // every --exclude, empty ones left out
  std::optional<std::size_t> max_depth;             // --max-depth
  std::optional<PageColumns> columns;               // --columns
  std::optional<std::string> css;                   // --css as given; empty for no style sheet
  std::optional<bool> fetch_icons;                  // --fetch-icons, --no-fetch-icons
  std::optional<std::string> health;                // --health: a saved check report
  unsigned jobs = 0;  // --jobs: the reader threads; 0, one per processor
  std::optional<std::string> title, picture;
  std::optional<std::string> background_color, text_color, link_color, visited_link_color;
  bool quiet = false;
  bool save = false;  // store the settings as they stand after the run
};

// What a run of generate (and each run of watch) does: the options over the
// stored settings.
struct PagePlan {
  ScanRequest scan;
  PageStyle style = PageStyle::kClassic;
  PageOptions options;
  // The order of each folder's shortcuts on the modern page and in the
  // export (see OrderPlannedLinks); the classic page keeps name order.
  LinkOrder sort = LinkOrder::kName;
  // The modern page's columns and the text of the user's style sheet, read
  // when the plan was made; the classic page leaves them out.
  ModernPageExtras extras;
  // Whether the sites are asked for the icons the cache lacks, and the
  // saved check report whose findings the modern page shows.
  bool fetch_icons = false;
  std::optional<std::string> health;
  PageTarget target = PageTarget::kFile;
  // The page's path (the command line's name rule applied) for a file; the
  // device or pipe for a stream; empty for standard output.
  std::string output;
  // SOURCE_DATE_EPOCH: the page's time stamp, when set.
  std::optional<std::int64_t> fixed_time;
  // The settings as they stand with the options applied, Kinds, Style and
  // the other values of kOwnValueNames included: what --save stores. For a page that goes to a
  // stream, the output folder, its drive and the file name stay as stored.
  StoredSettings after;
  std::vector<std::string_view> unchanged;  // the settings --save leaves alone
};

// The plan of a run from `options` over `stored`: the folders given or
// stored (a stored one that is gone, or a shortcut folder that cannot be
// read, stops it), the kinds, the style, the order, the exclude patterns
// and the depth, and for the modern page its columns and style sheet
// (notes on `err` for stored ones that cannot be used; a --css file that
// cannot be used stops it), the page's options and name. A --sort, --columns
// or --css given that the page written leaves out (the classic page, with no
// export when `exporting` is unset) is warned about. Returns 0, or the exit
// status after saying on `err` why the run cannot go on: an empty file name
// gives the window's message and 2.
int PlanPage(const GenerateOptions& options, const StoredSettings& stored, FileSystem& fs,
             const DriveTable& drives, std::ostream& err, PagePlan* plan, bool exporting = false);

// Puts each folder's shortcuts of `catalog`, scanned as `plan` says, in the
// plan's order, when the page is the modern one; the classic page keeps the
// order of the walk. (An export is ordered with OrderLinks(plan.sort, ...).)
void OrderPlannedLinks(const PagePlan& plan, Catalog* catalog);

// What the page and the export of a run show beside each link of
// `catalog`, into *marks: for the modern page and an export (`exporting`),
// the icons, the sites asked first for those the cache lacks when the plan
// says so and `fetch` allows; for the modern page, the plan's health
// report. Nothing for the classic page alone. Returns 0, or the exit status
// after saying why on terminal.err: a health report that cannot be used,
// or Ctrl+C while the icons were fetched.
int MarkPlannedLinks(const PagePlan& plan, const Catalog& catalog, bool exporting, bool fetch,
                     FileSystem& fs, Terminal terminal, LinkMarks* marks);
// The marking MarkPlannedLinks does, for a run that reads the icon cache
// along its scan (PrefetchIcons) before it marks the links (MarkLinks).
MarkingOptions PlannedMarking(const PagePlan& plan, bool exporting, bool fetch);

// The page of `scan` as `plan` says, its time stamp `created`; the modern
// page with the plan's extras and `marks` (none when null).
void RenderPlannedPage(const PagePlan& plan, const Catalog& catalog, std::string_view created,
                       const ByteSink& sink, const LinkMarks* marks = nullptr);

// The time stamp's text of a page written now as `plan` says.
std::string CreatedText(const PagePlan& plan);

// What --save stores after a run: the plan's settings and each value of
// kOwnValueNames.
// Returns the first failure; each part is stored all the same.
Status SaveChoices(SettingsSession& settings, const PagePlan& plan);

// Loads the settings, applies `options`, scans the shortcut folder and
// writes the page in the style chosen, and reports what happened; --save
// stores the settings as they then stand. A SOURCE_DATE_EPOCH that is no
// time, or a folder not given whose stored one cannot be used, stops the run
// before anything is written. Returns the exit status (see RunCommandLine).
int RunGenerate(const GenerateOptions& options, Terminal terminal);

// Loads the settings (so a first start stores the defaults where it may),
// then prints every stored setting as Name=value, in the order they are
// loaded, the value escaped; a missing one as "Name=" with a note on the
// error stream. Returns 0.
int RunSettings(Terminal terminal);

}  // namespace linkloom
