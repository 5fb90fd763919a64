#include "cli/generate.h"

#include <memory>
#include <string_view>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/kinds_option.h"
#include "cli/link_marking.h"
#include "cli/modern_options.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "cli/scan_options.h"
#include "cli/style_option.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/default_folder.h"
#include "platform/encoding.h"
#include "render/page_name.h"
#include "render/render.h"
#include "render/terminal_text.h"
#include "walk/name_pattern.h"

namespace linkloom {
namespace {

constexpr const char* kChooseFolders = "linkloom generate FOLDER -o FILE --save";

// A page that goes to a stream has no folder or file name to keep: the
// stored ones stay as they are.
const std::vector<std::string_view> kOutputSettings = {"HTML Directory", "DriveH", "Filename"};

// A text setting as the run uses it: the option given, else the stored text
// (nothing stored reads as empty, as a text box shows it).
std::string TextOf(const std::optional<std::string>& given, const StoredSettings& stored,
                   std::string_view name) {
  if (given) return NameToUtf8(*given);
  return stored.Get(name).value_or(std::string());
}

// A check box setting as the run uses it: the switch given, else the stored
// value where it is one a check box takes (0, 1 or 2), else unchecked.
int CheckOf(std::optional<bool> given, const StoredSettings& stored, std::string_view name) {
  if (given) return *given ? 1 : 0;
  const std::optional<std::string> text = stored.Get(name);
  if (text == "1") return 1;
  if (text == "2") return 2;
  return 0;
}

// A text option of the page: nothing when the text is empty, else the text
// trimmed of spaces.
std::optional<std::string> PageText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return std::string(TrimSpaces(text));
}

// Applies the page's options over the stored settings to *plan: the texts,
// the switches and the page options they make.
void PlanOptions(const GenerateOptions& options, const StoredSettings& stored, PagePlan* plan) {
  const std::pair<const std::optional<std::string>*, std::string_view> texts[] = {
      {&options.background_color, "Background Color"},
      {&options.picture, "Background Graphic"},
      {&options.text_color, "Text Color"},
      {&options.title, "Title"},
      {&options.link_color, "Link Color"},
      {&options.visited_link_color, "Visited Link Color"},
  };
  for (const auto& [given, name] : texts) plan->after.Set(name, TextOf(*given, stored, name));
  const std::optional<bool> subfolders = GivenSubfolders(options.subdirs, options.max_depth);
  const std::pair<const std::optional<bool>*, std::string_view> checks[] = {
      {&options.target, "Target"},
      {&options.index, "Name List"},
      {&options.table, "Build Table"},
      {&subfolders, "SubDir"},
      {nullptr, "Save"},
  };
  for (const auto& [given, name] : checks) {
    plan->after.Set(name, std::to_string(CheckOf(given ? *given : std::nullopt, stored, name)));
  }
  const StoredSettings& now = plan->after;
  PageOptions& page = plan->options;
  page.title = PageText(*now.Get("Title"));
  page.picture = PageText(*now.Get("Background Graphic"));
  page.background_color = PageText(*now.Get("Background Color"));
  page.text_color = PageText(*now.Get("Text Color"));
  page.link_color = PageText(*now.Get("Link Color"));
  page.visited_link_color = PageText(*now.Get("Visited Link Color"));
  page.target = *now.Get("Target") == "1";
  page.index = *now.Get("Name List") != "0";
  page.table = *now.Get("Build Table") != "0";
  plan->scan.subfolders = *now.Get("SubDir") == "1";
}

// The page's folder and name given with -o, into the plan. Returns 0, or the
// exit status after saying on `err` why it cannot be used.
int PlanGivenOutput(const std::string& output, FileSystem& fs, std::ostream& err,
                    std::string* folder, std::string* name) {
  if (const int status = RefuseFolderAsFile(output, err); status != 0) return status;
  const std::string_view given_folder = FolderOfPath(output);
  *folder = FolderPath(given_folder.empty() ? "." : std::string(given_folder));
  if (Status status = UsableFolder(fs, *folder); !status.ok()) {
    err << "linkloom: cannot write to folder " << EscapedPath(*folder) << ": " << status.reason()
        << '\n';
    return kExitNotWritten;
  }
  *name = std::string(LastComponent(output));
  return 0;
}

// The modern page takes only plain CSS colour tokens: warns of each colour
// it will leave out, naming it.
void WarnOfUnusableColours(const PageOptions& options, std::ostream& err) {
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

// The text a value of kOwnValueNames keeps when the run has no use for it:
// the stored one, else `fallback`.
std::string KeptText(const StoredSettings& stored, std::string_view name,
                     std::string_view fallback) {
  return stored.Get(name).value_or(std::string(fallback));
}

// The order, the patterns and the depth of the walk into *plan, with their
// texts for --save. Returns 0, or kExitUsage after saying why on `err`.
int PlanWalk(const GenerateOptions& options, const StoredSettings& stored, bool exporting,
             std::ostream& err, PagePlan* plan) {
  if (const int status = RefuseDepthWithSubdirs(options.subdirs, options.max_depth, err);
      status != 0) {
    return status;
  }
  plan->scan.exclude = ChooseExclude(options.exclude, stored, err);
  plan->after.Set(kExcludeName, PatternLines(plan->scan.exclude));
  plan->scan.max_depth = ChooseMaxDepth(options.subdirs, options.max_depth, stored, err);
  plan->after.Set(kMaxDepthName, MaxDepthText(plan->scan.max_depth));
  const bool ordered = plan->style == PageStyle::kModern || exporting || options.sort;
  plan->sort = ordered ? ChooseSort(options.sort, stored, err) : LinkOrder::kName;
  plan->after.Set(kSortName, ordered ? std::string(LinkOrderName(plan->sort))
                                     : KeptText(stored, kSortName, "name"));
  return 0;
}

// The modern page's columns and style sheet into *plan, with their texts
// for --save; the classic page keeps the stored ones unread. Returns 0, or
// kExitUsage for a --css file that cannot be used.
int PlanExtras(const GenerateOptions& options, const StoredSettings& stored, FileSystem& fs,
               std::ostream& err, PagePlan* plan) {
  const bool modern = plan->style == PageStyle::kModern;
  if (modern || options.columns) {
    plan->extras.columns = ChooseColumns(options.columns, stored, err);
    plan->after.Set(kColumnsName, std::string(PageColumnsName(plan->extras.columns)));
  } else {
    plan->after.Set(kColumnsName, KeptText(stored, kColumnsName, "auto"));
  }
  std::string css_path;
  if (const int status =
          ChooseStyleSheet(options.css, stored, modern, fs, err, &css_path, &plan->extras.css);
      status != 0) {
    return status;
  }
  plan->after.Set(kCssName, css_path);
  plan->fetch_icons = ChooseFetchIcons(options.fetch_icons, stored, err);
  plan->after.Set(kIconsName, std::string(IconsText(plan->fetch_icons)));
  plan->health = options.health;
  return 0;
}

// Warns of each option given that the classic page leaves out.
void WarnOfClassicLeftOut(const GenerateOptions& options, bool exporting, std::ostream& err) {
  if (options.sort && !exporting) {
    err << "linkloom: warning: --sort orders the modern page and the exports; the classic page "
           "keeps name order\n";
  }
  if (options.columns) {
    err << "linkloom: warning: --columns lays out the modern page; the classic page leaves it "
           "out\n";
  }
  if (options.css && !options.css->empty()) {
    err << "linkloom: warning: --css styles the modern page; the classic page leaves it out\n";
  }
  if (options.fetch_icons == true && !exporting) {
    err << "linkloom: warning: --fetch-icons gets icons for the modern page and the exports; the "
           "classic page shows none\n";
  }
  if (options.health) {
    err << "linkloom: warning: --health marks the links of the modern page; the classic page "
           "leaves it out\n";
  }
}

// Where the page went, as the messages name it.
struct PageName {
  std::string text;       // "PATH", or "the page to standard output"
  std::ostream& summary;  // where "Wrote ..." goes: never the stream of the page
};

int Report(const ScanResult& scan, const Status& written, const Status& saved, bool quiet,
           const PageName& page, std::ostream& err) {
  PrintWarnings(scan.problems, scan.no_address, err);
  if (!written.ok()) {
    err << "linkloom: cannot write " << page.text << ": " << written.reason() << '\n';
    if (!saved.ok()) {
      err << "linkloom: the settings were not saved: " << Escaped(saved.reason()) << '\n';
    }
    return kExitNotWritten;
  }
  if (!quiet) {
    PrintWrote(page.summary, page.text, scan.links, scan.sections, "section");
  }
  if (saved.ok()) return 0;
  err << "linkloom: the page was written, but the settings were not saved: "
      << Escaped(saved.reason()) << '\n';
  return kExitNotSaved;
}

// Scans and writes the page as `plan` says, and reports it.
int Generate(const GenerateOptions& options, const PagePlan& plan, SettingsSession& settings,
             FileSystem& fs, Terminal terminal) {
  const PageName page =
      plan.target == PageTarget::kStandardOutput
          ? PageName{"the page to standard output", terminal.err}
          : PageName{EscapedPath(plan.target == PageTarget::kFile ? plan.output
                                                                  : Absolute(*options.output)),
                     terminal.out};
  // A device or a pipe is opened first, as a file's replacement is begun
  // only once the page is ready.
  std::unique_ptr<Output> stream;
  if (plan.target != PageTarget::kFile) {
    if (Status opened = OpenOutput(plan.target, plan.output, fs, terminal.out, &stream);
        !opened.ok()) {
      terminal.err << "linkloom: cannot write " << page.text << ": " << opened.reason() << '\n';
      return kExitNotWritten;
    }
  }
  MarkingOptions marking = PlannedMarking(plan, false, true);
  const std::unique_ptr<IconPrefetch> prefetch = PrefetchIcons(marking, fs);
  ScanRequest request = plan.scan;
  request.read_along = prefetch.get();
  ProgressLine progress(terminal.err, terminal.err_is_terminal && !options.quiet);
  ScanResult scan = Scan(request, fs, [&progress](std::size_t read) { progress.Update(read); });
  progress.Finish();
  OrderPlannedLinks(plan, &scan.catalog);
  LinkMarks marks;
  marking.prefetched = prefetch.get();
  if (const int status = MarkLinks(scan.catalog, marking, fs, terminal, &marks); status != 0) {
    return status;
  }
  const std::string created = CreatedText(plan);
  const auto render = [&](const ByteSink& sink) {
    RenderPlannedPage(plan, scan.catalog, created, sink, &marks);
  };
  Status written;
  if (stream) {
    render(stream->Sink());
    written = stream->Commit();
  } else {
    written = WriteFileWith(fs, plan.output, render);
  }
  const Status saved = options.save ? SaveChoices(settings, plan) : Status();
  return Report(scan, written, saved, options.quiet, page, terminal.err);
}

}  // namespace

int PlanPage(const GenerateOptions& options, const StoredSettings& stored, FileSystem& fs,
             const DriveTable& drives, std::ostream& err, PagePlan* plan, bool exporting) {
  plan->after = StoredSettings();
  for (const std::string_view name : kSettingNames) {
    if (const std::optional<std::string> text = stored.Get(name)) plan->after.Set(name, *text);
  }
  plan->scan.kinds = ChooseKinds(options.kinds, stored, err);
  plan->style = ChooseStyle(options.style, stored, err);
  plan->scan.jobs = options.jobs;
  PlanOptions(options, stored, plan);
  if (const int status = PlanWalk(options, stored, exporting, err, plan); status != 0) {
    return status;
  }
  if (const int status = PlanExtras(options, stored, fs, err, plan); status != 0) return status;
  if (plan->style == PageStyle::kClassic) WarnOfClassicLeftOut(options, exporting, err);
  plan->target = PageTargetOf(options.output);

  std::string shortcut_folder, output_folder, name;
  if (options.folder) {
    if (const int status = UseGivenShortcutFolder(*options.folder, fs, err, &shortcut_folder);
        status != 0) {
      return status;
    }
  }
  if (plan->target == PageTarget::kFile && options.output) {
    if (const int status = PlanGivenOutput(*options.output, fs, err, &output_folder, &name);
        status != 0) {
      return status;
    }
  }
  if (!options.folder) {
    if (const int status = UseStoredFolder(stored, "URL Directory", "shortcut folder",
                                           kChooseFolders, fs, err, &shortcut_folder);
        status != 0) {
      return status;
    }
  }
  if (plan->target == PageTarget::kFile && !options.output) {
    if (const int status = UseStoredFolder(stored, "HTML Directory", "output folder",
                                           kChooseFolders, fs, err, &output_folder);
        status != 0) {
      return status;
    }
    name = stored.Get("Filename").value_or(std::string());
  }
  if (plan->style == PageStyle::kModern) WarnOfUnusableColours(plan->options, err);
  if (plan->target == PageTarget::kFile && name.empty()) {
    err << "linkloom: " << kNoFileNameMessage << '\n';
    return kExitUsage;
  }

  plan->scan.folder = shortcut_folder;
  plan->after.Set("URL Directory", shortcut_folder);
  plan->after.Set("DriveU", drives.DriveOf(shortcut_folder));
  plan->unchanged.clear();
  if (plan->target == PageTarget::kFile) {
    name = WithHtmExtension(name, PageNameRule::kKeepHtmlNames);
    plan->output = JoinPath(output_folder, name);
    plan->after.Set("HTML Directory", output_folder);
    plan->after.Set("DriveH", drives.DriveOf(output_folder));
    plan->after.Set("Filename", name);
  } else {
    plan->output = plan->target == PageTarget::kStream ? *options.output : std::string();
    plan->unchanged = kOutputSettings;
  }
  plan->after.Set(kKindsName, KindsText(plan->scan.kinds));
  plan->after.Set(kStyleName, std::string(PageStyleName(plan->style)));
  return 0;
}

void OrderPlannedLinks(const PagePlan& plan, Catalog* catalog) {
  if (plan.style == PageStyle::kModern) OrderLinks(plan.sort, catalog);
}

MarkingOptions PlannedMarking(const PagePlan& plan, bool exporting, bool fetch) {
  const bool modern = plan.style == PageStyle::kModern;
  MarkingOptions marking;
  marking.icons = modern || exporting;
  marking.cache_folder = CacheFolder();
  marking.fetch = fetch && plan.fetch_icons;
  if (modern) marking.health_report = plan.health;
  return marking;
}

int MarkPlannedLinks(const PagePlan& plan, const Catalog& catalog, bool exporting, bool fetch,
                     FileSystem& fs, Terminal terminal, LinkMarks* marks) {
  return MarkLinks(catalog, PlannedMarking(plan, exporting, fetch), fs, terminal, marks);
}

void RenderPlannedPage(const PagePlan& plan, const Catalog& catalog, std::string_view created,
                       const ByteSink& sink, const LinkMarks* marks) {
  if (marks == nullptr) {
    RenderPage(plan.style, plan.options, catalog, created, sink, plan.extras);
    return;
  }
  ModernPageExtras extras = plan.extras;
  extras.marks = marks;
  RenderPage(plan.style, plan.options, catalog, created, sink, extras);
}

std::string CreatedText(const PagePlan& plan) {
  return SystemClock(plan.fixed_time).LocalDateTime();
}

Status SaveChoices(SettingsSession& settings, const PagePlan& plan) {
  Status outcome = settings.Save(plan.after, plan.unchanged);
  for (const std::string_view name : kOwnValueNames) {
    const std::optional<std::string> text = plan.after.Get(name);
    if (!text) continue;
    const Status saved = settings.SaveValue(name, *text);
    if (outcome.ok()) outcome = saved;
  }
  return outcome;
}

int RunGenerate(const GenerateOptions& options, Terminal terminal) {
  PagePlan plan;
  if (const int status = ReadFixedTime(&plan.fixed_time, terminal.err); status != 0) return status;
  SettingsSession settings;
  PrintNotices(settings, terminal.err);
  const StoredSettings stored = settings.Load();
  SystemFileSystem fs;
  const DriveTable drives;
  if (const int status = PlanPage(options, stored, fs, drives, terminal.err, &plan); status != 0) {
    return status;
  }
  return Generate(options, plan, settings, fs, terminal);
}

int RunSettings(Terminal terminal) {
  SettingsSession settings;
  PrintNotices(settings, terminal.err);
  // A start of the program is a first start wherever it happens.
  (void)settings.Load();
  const StoredSettings stored = settings.ReadAll();
  for (const auto& [name, value] : stored.values()) {
    terminal.out << name << '=' << Escaped(value.value_or("")) << '\n';
    if (!value) terminal.err << "linkloom: note: " << name << " is not set\n";
  }
  return 0;
}

}  // namespace linkloom
