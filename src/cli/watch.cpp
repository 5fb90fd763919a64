#include "cli/watch.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/page_output.h"
#include "cli/report.h"
#include "cli/watch_files.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "render/export_walk.h"
#include "render/terminal_text.h"
#include "settings/settings_session.h"

namespace linkloom {
namespace {

using Steady = std::chrono::steady_clock;

// Changes that never stop for the settling time still get a run this
// many settling times after the first of them.
constexpr int kMostSettles = 10;

// The folders a scan walked, the scanned one included, and the paths of
// all its folder entries, entered or not.
struct WalkedTree {
  std::set<std::string> entered;
  std::set<std::string> subfolders;
};

WalkedTree WalkedTreeOf(const Catalog& catalog) {
  WalkedTree tree;
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    if (catalog[i].kind != EntryKind::kSection) continue;
    const std::string path = catalog.PathOf(i);
    if (catalog[i].entered) tree.entered.insert(path);
    if (i > 0) tree.subfolders.insert(path);
  }
  return tree;
}

std::string Interval(std::chrono::milliseconds interval) {
  if (interval.count() % 1000 != 0) return std::to_string(interval.count()) + " ms";
  const auto seconds = interval.count() / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// A file the watch keeps written: what it last wrote, without its time
// stamp, and why the last write failed.
struct KeptFile {
  std::optional<std::string> written;
  std::string failure;  // empty when the last write succeeded
};

// The settings a watch runs on, as read at the start or at a SIGHUP, and the
// plan of its runs that they and the options make.
struct Session {
  std::unique_ptr<SettingsSession> settings;
  PagePlan plan;
};

// Refuses a page and an export that are one file: the export would be
// written over the page, or the page over the export. Returns 0, or
// kExitUsage after saying so on `err`.
int RefuseOneFileForBoth(const std::string& page_path, const std::string& export_path,
                         std::ostream& err) {
  if (page_path.empty() || export_path.empty() || !SameFile(page_path, export_path)) return 0;
  err << "linkloom: the page and the export would both be written to " << EscapedPath(page_path)
      << ", and one of them lost: give --export another file\n";
  return kExitUsage;
}

// Reads the settings and applies the options into *session as `linkloom
// generate` does. Returns 0, or the exit status after saying on `err` why
// they cannot be used.
int OpenSession(const WatchOptions& options, const std::string& export_path,
                std::optional<std::int64_t> fixed_time, FileSystem& fs, std::ostream& err,
                Session* session) {
  session->settings = std::make_unique<SettingsSession>();
  PrintNotices(*session->settings, err);
  const StoredSettings stored = session->settings->Load();
  session->plan.fixed_time = fixed_time;
  const DriveTable drives;
  if (const int status = PlanPage(options.page, stored, fs, drives, err, &session->plan,
                                  options.export_file.has_value());
      status != 0) {
    return status;
  }
  return RefuseOneFileForBoth(session->plan.output, export_path, err);
}

class Watching {
 public:
  Watching(const WatchOptions& options, Terminal terminal, const WatchSetup& setup,
           std::unique_ptr<Session> session, std::string export_path)
      : options_(options),
        terminal_(terminal),
        setup_(setup),
        session_(std::move(session)),
        export_path_(std::move(export_path)) {}

  // Opens the watch of the system and writes the page and the export for
  // the first time. Returns 0, or the exit status when they cannot be
  // written.
  int Start() {
    OpenWatch();
    if (const int status = Update(); status != 0) return status;
    if (root_gone_) return kExitUsage;
    if (!page_.failure.empty() || !export_.failure.empty()) return kExitNotWritten;
    if (options_.page.save) {
      if (const Status saved = SaveChoices(*session_->settings, session_->plan); !saved.ok()) {
        terminal_.err << "linkloom: the page was written, but the settings were not saved: "
                      << Escaped(saved.reason()) << '\n';
      }
    }
    return 0;
  }

  // Runs again after each change, once changes settle, and at once after a
  // reload, until the stop descriptor is readable. Returns 0.
  int Loop() {
    // The first change since the last run; none while there is none.
    constexpr Steady::time_point kNone = Steady::time_point::max();
    Steady::time_point first_change = kNone;
    for (;;) {
      const Steady::time_point now = Now();
      const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(
          due_ ? std::max(*due_ - now, Steady::duration::zero()) : std::chrono::hours(1));
      std::size_t woken = 0;
      switch (Wait(timeout, &woken)) {
        case WatchWait::kWake:
          if (woken == 0) return 0;
          first_change = kNone;
          Reload();
          break;
        case WatchWait::kChange: {
          const Steady::time_point changed = Now();
          if (first_change == kNone) first_change = changed;
          due_ = std::min(changed + setup_.settle, first_change + kMostSettles * setup_.settle);
          break;
        }
        case WatchWait::kFailed:
          FallBack(Status::Error("the watch stopped working"));
          due_ = Now();
          break;
        case WatchWait::kTimeout:
          if (due_ && Now() >= *due_) {
            first_change = kNone;
            (void)Update();
          }
          break;
      }
    }
  }

 private:
  FileSystem& fs() { return setup_.file_system != nullptr ? *setup_.file_system : real_fs_; }
  Steady::time_point Now() const { return setup_.now(); }
  const PagePlan& plan() const { return session_->plan; }

  // Waits for a change, for the stop handle (*woken 0) or for the reload
  // handle (*woken 1).
  WatchWait Wait(std::chrono::milliseconds timeout, std::size_t* woken) {
    const std::vector<WakeHandle> wake = {setup_.stop_fd, setup_.reload_fd};
    if (watch_) return watch_->Wait(timeout, wake, woken);
    const std::optional<std::size_t> ready = WaitForWake(wake, timeout);
    if (!ready) return WatchWait::kTimeout;
    *woken = *ready;
    return WatchWait::kWake;
  }

  void OpenWatch() {
    watch_.reset();
    if (const Status opened = setup_.open_watch(KindExtensions(plan().scan.kinds), &watch_);
        !opened.ok()) {
      FallBack(opened);
    }
  }

  // Takes what the reload handle holds, reads the settings again, and
  // writes the page and the export at once, whether or not they changed.
  // Settings that cannot be used leave those read before in place.
  void Reload() {
    DrainWake(setup_.reload_fd);
    std::unique_ptr<Session> fresh = ReadSettingsAgain();
    if (fresh == nullptr) {
      terminal_.err << "linkloom: SIGHUP: the settings cannot be used; going on with those "
                       "read before"
                    << std::endl;
      return;
    }
    terminal_.err << "linkloom: SIGHUP: settings read again; rewriting" << std::endl;
    session_ = std::move(fresh);
    page_ = export_ = KeptFile{};
    root_gone_ = false;
    OpenWatch();  // the kinds read, and with them the endings watched, may have changed
    (void)Update();
  }

  // The settings read again, the options over them; null after saying on
  // the error stream why they cannot be used.
  std::unique_ptr<Session> ReadSettingsAgain() {
    auto fresh = std::make_unique<Session>();
    if (OpenSession(options_, export_path_, plan().fixed_time, fs(), terminal_.err, fresh.get()) !=
        0) {
      return nullptr;
    }
    return fresh;
  }

  // Gives up the watch of the system, saying why: from now on the tree is
  // scanned at every rescan interval.
  void FallBack(const Status& why) {
    watch_.reset();
    std::ostream& err = terminal_.err;
    if (why.reason() == Status::FromErrno(ENOSPC).reason()) {
      err << "linkloom: the system's limit of inotify watches is reached "
             "(fs.inotify.max_user_watches)";
    } else if (why.reason() == Status::FromErrno(EMFILE).reason()) {
      err << "linkloom: the system's limit of inotify instances is reached "
             "(fs.inotify.max_user_instances)";
    } else {
      err << "linkloom: cannot watch the shortcut folder: " << Escaped(why.reason());
    }
    err << "; rescanning every " << Interval(setup_.rescan) << " instead" << std::endl;
  }

  // Walks the tree once, leaving out the page and the export; writes the
  // page and the export of that walk where their content changed, with the
  // walk's warnings when either is written; and watches the folders it
  // walked. Returns 0, or the exit status when the page has no file name.
  int Update() {
    due_.reset();
    const std::string& root = plan().scan.folder;
    FolderId id;
    if (!fs().EnterableFolder(root, &id).ok()) return RootGone(root);
    const std::vector<FileInFolder> own = OwnFiles(plan().output, export_path_);
    if (watch_) watch_->Ignore(own);
    const std::optional<std::int64_t> stamp =
        setup_.stamp ? std::optional(setup_.stamp()) : plan().fixed_time;
    ScanRequest request = plan().scan;
    request.skipped = own;
    ScanResult scan = Scan(request, fs());
    if (!scan.entered()) return RootGone(root);
    OrderPlannedLinks(plan(), &scan.catalog);
    if (root_gone_) {
      terminal_.err << "linkloom: the shortcut folder " << EscapedPath(root) << " is back"
                    << std::endl;
      root_gone_ = false;
    }
    // The marks are the catalog's as it is ordered when they are made: the
    // modern page's order, or, after the classic page, the export's.
    const bool modern = plan().style == PageStyle::kModern;
    LinkMarks marks;
    if (modern) {
      if (const int status = Mark(scan.catalog, &marks); status != 0) return status;
    }
    const bool page_written =
        UpdatePage(scan.catalog, SystemClock(stamp).LocalDateTime(), modern ? &marks : nullptr);
    // The classic page keeps the walk's order; the export takes the plan's.
    if (options_.export_file && !modern) {
      OrderLinks(plan().sort, &scan.catalog);
      if (const int status = Mark(scan.catalog, &marks); status != 0) return status;
    }
    const std::optional<BookmarkCounts> exported =
        options_.export_file ? UpdateExport(scan.catalog, ExportTime(stamp), marks) : std::nullopt;
    if (page_written || exported) PrintWarnings(scan.problems, scan.no_address, terminal_.err);
    if (page_written) Wrote(EscapedPath(plan().output), scan.links, scan.sections, "section");
    if (exported) Wrote(EscapedPath(export_path_), exported->links, exported->folders, "folder");
    WatchFolders(WalkedTreeOf(scan.catalog));
    if (!due_ && (Retrying() || !watch_)) {
      due_ = Now() + (watch_ ? setup_.recheck : setup_.rescan);
    }
    return 0;
  }

  // What the page and the export show beside each link of `catalog`; the
  // sites are asked for icons at the first walk alone, so that a site that
  // does not answer costs no time at each change. Returns 0 or the exit
  // status (MarkPlannedLinks).
  int Mark(const Catalog& catalog, LinkMarks* marks) {
    const bool fetch = !icons_fetched_;
    icons_fetched_ = true;
    return MarkPlannedLinks(plan(), catalog, options_.export_file.has_value(), fetch, fs(),
                            terminal_, marks);
  }

  // Writes the page of `catalog`, stamped `created`, with `marks`, when,
  // without its time stamp, it is not what was written last, or when it is no
  // longer there. Returns whether it was written.
  bool UpdatePage(const Catalog& catalog, const std::string& created, const LinkMarks* marks) {
    std::string key;
    RenderPlannedPage(
        plan(), catalog, std::string(), [&key](std::string_view bytes) { key.append(bytes); },
        marks);
    if (key == page_.written && page_.failure.empty() && PathExists(plan().output)) {
      return false;
    }
    const Status status = WriteFileWith(fs(), plan().output, [&](const ByteSink& sink) {
      RenderPlannedPage(plan(), catalog, created, sink, marks);
    });
    if (!status.ok()) {
      Failed(page_, plan().output, status.reason());
      return false;
    }
    page_ = {std::move(key), std::string()};
    return true;
  }

  // Writes the export of `catalog`, stamped `time`, when its content,
  // written with no time, is not what was written last, or when the file is
  // gone. Returns its counts when it was written.
  std::optional<BookmarkCounts> UpdateExport(const Catalog& catalog, FileTime time,
                                             const LinkMarks& marks) {
    std::string key;
    RenderBookmarks(
        options_.export_format, catalog, FileTime{},
        [&key](std::string_view bytes) { key.append(bytes); }, &marks);
    if (key == export_.written && export_.failure.empty() && PathExists(export_path_)) {
      return std::nullopt;
    }
    const Status status = WriteFileWith(fs(), export_path_, [&](const ByteSink& sink) {
      RenderBookmarks(options_.export_format, catalog, time, sink, &marks);
    });
    if (!status.ok()) {
      Failed(export_, export_path_, status.reason());
      return std::nullopt;
    }
    export_ = {std::move(key), std::string()};
    return CountBookmarks(catalog);
  }

  void Wrote(const std::string& path, std::size_t links, std::size_t groups,
             std::string_view group) {
    if (options_.page.quiet) return;
    PrintWrote(terminal_.out, path, links, groups, group);
    terminal_.out.flush();
  }

  // Says why `file` could not be written, unless it said so last time; the
  // write is tried again at every recheck.
  void Failed(KeptFile& file, const std::string& path, const std::string& reason) {
    if (file.failure != reason) {
      terminal_.err << "linkloom: cannot write " << EscapedPath(path) << ": " << reason
                    << std::endl;
    }
    file.failure = reason;
  }

  // The shortcut folder `root` is not there: says so once, and looks for it
  // at every recheck. The page stays as it was. Returns 0.
  int RootGone(const std::string& root) {
    if (!root_gone_) {
      terminal_.err << "linkloom: the shortcut folder " << EscapedPath(root)
                    << " is gone; waiting for it to come back" << std::endl;
    }
    root_gone_ = true;
    if (watch_) (void)watch_->Watch({}, nullptr);
    due_ = Now() + setup_.recheck;
    return 0;
  }

  // Watches the folders the last run walked. A folder that has just become
  // watched may have changed between the walk and its watch: one more run
  // sees what it holds now.
  void WatchFolders(WalkedTree tree) {
    if (!watch_) return;
    std::size_t added = 0;
    watch_->KnowSubfolders(std::move(tree.subfolders));
    if (const Status watched = watch_->Watch(tree.entered, &added); !watched.ok()) {
      FallBack(watched);
    } else if (added > 0) {
      due_ = Now() + setup_.settle;
    }
  }

  bool Retrying() const { return root_gone_ || !page_.failure.empty() || !export_.failure.empty(); }

  const WatchOptions& options_;
  Terminal terminal_;
  const WatchSetup& setup_;
  std::unique_ptr<Session> session_;
  SystemFileSystem real_fs_;
  const std::string export_path_;          // empty without an export
  std::unique_ptr<FolderWatch> watch_;     // null after falling back to rescans
  std::optional<Steady::time_point> due_;  // when the next run is due; none: at a change
  KeptFile page_, export_;
  bool root_gone_ = false;
  bool icons_fetched_ = false;  // the sites were asked for icons at the first walk
};

}  // namespace

int WatchWith(const WatchOptions& options, Terminal terminal, const WatchSetup& setup) {
  if (PageTargetOf(options.page.output) != PageTarget::kFile ||
      (options.export_file && PageTargetOf(options.export_file) != PageTarget::kFile)) {
    terminal.err << "linkloom: watch writes the page and the export to files, not to standard "
                    "output, a device or a pipe\n";
    return kExitUsage;
  }
  if (options.export_file) {
    if (const int status = RefuseFolderAsFile(*options.export_file, terminal.err); status != 0) {
      return status;
    }
  }
  std::optional<std::int64_t> fixed_time;
  if (const int status = ReadFixedTime(&fixed_time, terminal.err); status != 0) return status;
  const std::string export_path = options.export_file ? Absolute(*options.export_file) : "";
  SystemFileSystem real_fs;
  FileSystem& fs = setup.file_system != nullptr ? *setup.file_system : real_fs;
  auto session = std::make_unique<Session>();
  if (const int status =
          OpenSession(options, export_path, fixed_time, fs, terminal.err, session.get());
      status != 0) {
    return status;
  }
  Watching watching(options, terminal, setup, std::move(session), export_path);
  if (const int status = watching.Start(); status != 0) return status;
  return watching.Loop();
}

int RunWatch(const WatchOptions& options, Terminal terminal) {
  SignalWake stop, reload;
  for (const auto& [wake, kind] :
       {std::pair{&stop, SignalKind::kStop}, std::pair{&reload, SignalKind::kReload}}) {
    if (const Status opened = wake->Open(kind); !opened.ok()) {
      terminal.err << "linkloom: cannot wait for signals: " << opened.reason() << '\n';
      return kExitNotWritten;
    }
  }
  WatchSetup setup;
  setup.stop_fd = stop.handle();
  setup.reload_fd = reload.handle();
  return WatchWith(options, terminal, setup);
}

}  // namespace linkloom
