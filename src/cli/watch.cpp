#include "cli/watch.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <set>

#include "cli/command_support.h"
#include "cli/headless.h"
#include "cli/page_output.h"
#include "cli/report.h"
#include "cli/terminal_text.h"
#include "gen/export_walk.h"
#include "platform/file_descriptor.h"
#include "settings/settings_session.h"

namespace linkloom {
namespace {

using Steady = std::chrono::steady_clock;

// Changes that never stop for the settling time still get a run this
// many settling times after the first of them.
constexpr int kMostSettles = 10;

// A replacement kept in memory instead of being written.
class KeptBytes : public ReplacementFile {
 public:
  explicit KeptBytes(std::string* bytes) : bytes_(bytes) { bytes_->clear(); }
  void Write(std::string_view bytes) override { bytes_->append(bytes); }
  Status Commit() override { return Status(); }

 private:
  std::string* bytes_;
};

// The real file system, except that what a replacement would write is kept
// in `bytes`.
class KeepingFileSystem : public PosixFileSystem {
 public:
  Status BeginReplace(const std::string&, std::unique_ptr<ReplacementFile>* file) override {
    *file = std::make_unique<KeptBytes>(&bytes);
    return Status();
  }

  std::string bytes;
};

// The same time stamp at every run, so that two pages of the same tree
// differ in nothing.
class NoTimeClock : public Clock {
 public:
  std::string LocalDateTime() override { return std::string(); }
};

// The folders a scan walked, the scanned one included.
std::set<std::string> WalkedFolders(const Catalog& catalog) {
  std::set<std::string> folders;
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    if (catalog[i].kind == EntryKind::kSection && catalog[i].entered) {
      folders.insert(catalog.PathOf(i));
    }
  }
  return folders;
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

class Watching {
 public:
  Watching(const WatchOptions& options, Terminal terminal, const WatchSetup& setup,
           HeadlessForm& form, SettingsSession& settings, const GenerationChoices& choices)
      : options_(options),
        terminal_(terminal),
        setup_(setup),
        form_(form),
        settings_(settings),
        choices_(choices),
        root_(form.fields.dirURL.Path()),
        export_path_(options.export_file ? Absolute(*options.export_file) : std::string()) {}

  // Opens the watch of the system and writes the page and the export for
  // the first time. Returns 0, or the exit status when they cannot be
  // written.
  int Start() {
    if (const Status opened = setup_.open_watch(KindExtensions(choices_.kinds), &watch_);
        !opened.ok()) {
      FallBack(opened);
    }
    if (const int status = Update(); status != 0) return status;
    if (root_gone_) return kExitUsage;
    if (!page_.failure.empty() || !export_.failure.empty()) return kExitNotWritten;
    if (options_.page.save) {
      if (const Status saved = SaveGenerationSettings(settings_, choices_); !saved.ok()) {
        terminal_.err << "linkloom: the page was written, but the settings were not saved: "
                      << Escaped(saved.reason()) << '\n';
      }
    }
    return 0;
  }

  // Runs again after each change, once changes settle, until the stop
  // descriptor is readable. Returns 0.
  int Loop() {
    std::optional<Steady::time_point> first_change;
    for (;;) {
      const Steady::time_point now = Steady::now();
      const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(
          due_ ? std::max(*due_ - now, Steady::duration::zero()) : std::chrono::hours(1));
      switch (Wait(timeout)) {
        case WatchWait::kWake:
          return 0;
        case WatchWait::kChange: {
          const Steady::time_point changed = Steady::now();
          if (!first_change) first_change = changed;
          due_ = std::min(changed + setup_.settle, *first_change + kMostSettles * setup_.settle);
          break;
        }
        case WatchWait::kFailed:
          FallBack(Status::Error("the watch stopped working"));
          due_ = Steady::now();
          break;
        case WatchWait::kTimeout:
          if (due_ && Steady::now() >= *due_) {
            first_change.reset();
            (void)Update();
          }
          break;
      }
    }
  }

 private:
  WatchWait Wait(std::chrono::milliseconds timeout) {
    if (watch_) return watch_->Wait(timeout, setup_.stop_fd);
    pollfd stop{setup_.stop_fd, POLLIN, 0};
    const int ready = ::poll(&stop, setup_.stop_fd >= 0 ? 1 : 0, static_cast<int>(timeout.count()));
    return ready > 0 ? WatchWait::kWake : WatchWait::kTimeout;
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

  // Runs the generation, writes the page and the export where their
  // content changed, and watches the folders the run walked. Returns 0, or
  // the exit status when the page has no file name.
  int Update() {
    due_.reset();
    FolderId id;
    if (!form_.fs.EnterableFolder(root_, &id).ok()) {
      RootGone();
      return 0;
    }
    KeepingFileSystem kept;
    NoTimeClock no_time;
    bool entered = false;
    std::set<std::string> folders;
    std::optional<BookmarkCounts> exported;
    const RunReport keyed =
        RunGeneration(choices_, form_, kept, &no_time, {}, [&](const Catalog& catalog) {
          entered = catalog.size() > 0 && catalog[0].entered;
          folders = WalkedFolders(catalog);
          if (entered && options_.export_file) exported = UpdateExport(catalog);
        });
    if (keyed.stopped_at_file_name_check) return kExitUsage;
    if (!entered) {
      RootGone();
      return 0;
    }
    if (root_gone_) {
      terminal_.err << "linkloom: the shortcut folder " << Escaped(root_) << " is back"
                    << std::endl;
      root_gone_ = false;
    }
    const bool page_written = UpdatePage(kept.bytes, keyed.page_path);
    if (exported) {
      if (!page_written) PrintWarnings(keyed, terminal_.err);
      Wrote(Escaped(export_path_), exported->links, exported->folders, "folders");
    }
    WatchFolders(folders);
    if (!due_ && (Retrying() || !watch_)) {
      due_ = Steady::now() + (watch_ ? setup_.recheck : setup_.rescan);
    }
    return 0;
  }

  // Writes the page when `key`, the page without its time stamp, is not
  // what was written last, or when it is no longer at `path`. Returns
  // whether it was written.
  bool UpdatePage(const std::string& key, const std::string& path) {
    if (key == page_.written && page_.failure.empty() && ::access(path.c_str(), F_OK) == 0) {
      return false;
    }
    const RunReport report = RunGeneration(choices_, form_, form_.fs, nullptr);
    if (!report.page_written) {
      Failed(page_, report.page_path, report.write_error);
      return false;
    }
    page_ = {key, std::string()};
    PrintWarnings(report, terminal_.err);
    Wrote(Escaped(report.page_path), report.links, report.sections, "sections");
    return true;
  }

  // Writes the export of `catalog` when its content, written with no time,
  // is not what was written last, or when the file is gone. Returns its counts when it was written.
  std::optional<BookmarkCounts> UpdateExport(const Catalog& catalog) {
    std::string key;
    WriteBookmarks(catalog, options_.export_format, FileTime{},
                   [&key](std::string_view bytes) { key.append(bytes); });
    if (key == export_.written && export_.failure.empty() &&
        ::access(export_path_.c_str(), F_OK) == 0) {
      return std::nullopt;
    }
    std::unique_ptr<ReplacementFile> file;
    Status status = form_.fs.BeginReplace(export_path_, &file);
    if (status.ok()) {
      WriteBookmarks(catalog, options_.export_format, ExportTime(choices_.fixed_time),
                     [&file](std::string_view bytes) { file->Write(bytes); });
      status = file->Commit();
    }
    if (!status.ok()) {
      Failed(export_, export_path_, status.reason());
      return std::nullopt;
    }
    export_ = {std::move(key), std::string()};
    return CountBookmarks(catalog);
  }

  void Wrote(const std::string& path, std::size_t links, std::size_t groups,
             std::string_view group_name) {
    if (options_.page.quiet) return;
    terminal_.out << "Wrote " << path << ": " << links << " links in " << groups << ' '
                  << group_name << std::endl;
  }

  // Says why `file` could not be written, unless it said so last time; the
  // write is tried again at every recheck.
  void Failed(KeptFile& file, const std::string& path, const std::string& reason) {
    if (file.failure != reason) {
      terminal_.err << "linkloom: cannot write " << Escaped(path) << ": " << reason << std::endl;
    }
    file.failure = reason;
  }

  // The shortcut folder is not there: says so once, and looks for it at
  // every recheck. The page stays as it was.
  void RootGone() {
    if (!root_gone_) {
      terminal_.err << "linkloom: the shortcut folder " << Escaped(root_)
                    << " is gone; waiting for it to come back" << std::endl;
    }
    root_gone_ = true;
    if (watch_) (void)watch_->Watch({}, nullptr);
    due_ = Steady::now() + setup_.recheck;
  }

  // Watches the folders the last run walked. A folder that has just become
  // watched may have changed between the walk and its watch: one more run
  // sees what it holds now.
  void WatchFolders(const std::set<std::string>& folders) {
    if (!watch_) return;
    std::size_t added = 0;
    if (const Status watched = watch_->Watch(folders, &added); !watched.ok()) {
      FallBack(watched);
    } else if (added > 0) {
      due_ = Steady::now() + setup_.settle;
    }
  }

  bool Retrying() const { return root_gone_ || !page_.failure.empty() || !export_.failure.empty(); }

  const WatchOptions& options_;
  Terminal terminal_;
  const WatchSetup& setup_;
  HeadlessForm& form_;
  SettingsSession& settings_;
  const GenerationChoices choices_;
  const std::string root_;
  const std::string export_path_;
  std::unique_ptr<FolderWatch> watch_;     // null after falling back to rescans
  std::optional<Steady::time_point> due_;  // when the next run is due; none: at a change
  KeptFile page_, export_;
  bool root_gone_ = false;
};

}  // namespace

int WatchWith(const WatchOptions& options, Terminal terminal, const WatchSetup& setup) {
  if (PageTargetOf(options.page.output) != PageTarget::kFile ||
      (options.export_file && PageTargetOf(options.export_file) != PageTarget::kFile)) {
    terminal.err << "linkloom: watch writes the page and the export to files, not to standard "
                    "output, a device or a pipe\n";
    return kExitUsage;
  }
  GenerationChoices choices;
  if (const int status = ReadFixedTime(&choices.fixed_time, terminal.err); status != 0)
    return status;
  HeadlessForm form(terminal.err);
  SettingsSession settings(form.fields);
  if (const int status = PrepareGeneration(options.page, form, settings, &choices, terminal.err);
      status != 0) {
    return status;
  }
  Watching watching(options, terminal, setup, form, settings, choices);
  if (const int status = watching.Start(); status != 0) return status;
  return watching.Loop();
}

int RunWatch(const WatchOptions& options, Terminal terminal) {
  // Blocked, the signals wait for the loop to read them: a page being
  // written is finished first, and nothing runs in a signal handler.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  if (const int error = ::pthread_sigmask(SIG_BLOCK, &ending, nullptr); error != 0) {
    terminal.err << "linkloom: cannot wait for signals: " << Status::FromErrno(error).reason()
                 << '\n';
    return kExitNotWritten;
  }
  const FileDescriptor signals(::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK));
  if (signals.get() < 0) {
    terminal.err << "linkloom: cannot wait for signals: " << Status::FromErrno(errno).reason()
                 << '\n';
    return kExitNotWritten;
  }
  WatchSetup setup;
  setup.stop_fd = signals.get();
  return WatchWith(options, terminal, setup);
}

}  // namespace linkloom
