// `linkloom watch` run in this process, on any system: with the system's
// own folder watch, with none to be had, and with a scripted stand-in.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "cli/watch.h"
#include "cli/watch_test_support.h"
#include "render/terminal_text.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::MakeFolder;
using testing::ReadFile;
using testing::WriteFile;

using watch_testing::AddShortcut;
using watch_testing::Contains;
using watch_testing::CountOf;
using watch_testing::WaitFor;

void Rename(const std::string& from, const std::string& to) {
  std::filesystem::rename(testing::NativePath(from), testing::NativePath(to));
}

// A watch run in a thread of its own until `stop` is set, its streams in
// files that the test reads.
class WatchThread {
 public:
  WatchThread(const testing::TempDir& root, const WatchOptions& options, WatchSetup& setup)
      : out_path_(root / "out.log"),
        err_path_(root / "err.log"),
        out_(testing::NativePath(out_path_), std::ios::binary),
        err_(testing::NativePath(err_path_), std::ios::binary) {
    setup.stop_fd = stop_.handle();
    thread_ = std::thread([this, &options, &setup] {
      status_ = WatchWith(options, Terminal{out_, err_, false}, setup);
    });
  }
  ~WatchThread() {
    if (thread_.joinable()) Stop();
  }

  // The lines saying that a file whose path ends in `file` was written.
  std::size_t Rewrites(std::string_view file = "links.htm") const {
    std::istringstream lines(ReadFile(out_path_));
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
      count += line.starts_with("Wrote ") && Contains(line, std::string(file) + ": ");
    }
    return count;
  }
  std::string Said() const { return ReadFile(err_path_); }
  std::string Log() const { return ReadFile(out_path_) + ReadFile(err_path_); }

  // Sets the stop handle and gives the exit status.
  int Stop() {
    stop_.Set();
    thread_.join();
    return status_;
  }

 private:
  const std::string out_path_, err_path_;
  std::ofstream out_, err_;
  testing::TestWake stop_;
  std::thread thread_;
  int status_ = -1;
};

// --- The system's own watch ----------------------------------------------------

// The page follows each change of the tree as the system's watch tells of
// it: shortcuts and folders added, renamed and removed, a folder that comes
// with its subfolders, and the shortcut folder itself moved away and back.
// The export, kept inside the tree with a shortcut's ending, is never read.
TEST(WatchSystemTest, FollowsTheTreeAsTheSystemTellsOfItsChanges) {
  testing::TempDir root;
  const std::string tree = root / "tree", page = root / "links.htm";
  AddShortcut(tree + "/first.url", "http://first.example/");
  const testing::ScopedEnvironment environment(
      {{"HOME", root.path()}, {"XDG_CONFIG_HOME", root / "config"}});
  WatchOptions options;
  options.page.folder = tree;
  options.page.output = page;
  options.export_file = root / "tree/exp.url";
  options.export_format = BookmarkFormat::kJson;
  WatchSetup setup;
  setup.settle = std::chrono::milliseconds(10);
  setup.recheck = std::chrono::milliseconds(50);
  WatchThread watch(root, options, setup);
  ASSERT_TRUE(WaitFor([&] { return watch.Rewrites() == 1; })) << watch.Log();
  const auto shows = [&](std::string_view part) {
    return WaitFor([&] { return Contains(ReadFile(page), part); });
  };

  AddShortcut(tree + "/added.url", "http://added.example/");
  EXPECT_TRUE(shows("http://added.example/")) << watch.Log();
  Rename(tree + "/added.url", tree + "/Renamed.url");
  EXPECT_TRUE(shows(">Renamed</A>")) << watch.Log();
  ASSERT_TRUE(std::filesystem::remove(testing::NativePath(tree + "/first.url")));
  EXPECT_TRUE(WaitFor([&] { return !Contains(ReadFile(page), "first.example"); })) << watch.Log();

  // A new folder is watched once found: a shortcut made in it later shows.
  MakeFolder(tree + "/New");
  EXPECT_TRUE(shows(">New<")) << watch.Log();
  AddShortcut(tree + "/New/inside.url", "http://inside.example/");
  EXPECT_TRUE(shows("http://inside.example/")) << watch.Log();
  // So is a folder that comes with shortcuts in it, and its subfolders.
  AddShortcut(root / "Moved/Deeper/deep.url", "http://deep.example/");
  Rename(root / "Moved", tree + "/Moved");
  EXPECT_TRUE(shows("http://deep.example/")) << watch.Log();
  AddShortcut(tree + "/Moved/Deeper/deeper.url", "http://deeper.example/");
  EXPECT_TRUE(shows("http://deeper.example/")) << watch.Log();

  // The shortcut folder moved away is waited for, and watched again once
  // back.
  Rename(tree, root / "aside");
  EXPECT_TRUE(WaitFor([&] { return Contains(watch.Said(), "the shortcut folder"); }))
      << watch.Log();
  AddShortcut(root / "aside/while-away.url", "http://away.example/");
  Rename(root / "aside", tree);
  EXPECT_TRUE(shows("http://away.example/")) << watch.Log();
  AddShortcut(tree + "/after.url", "http://after.example/");
  EXPECT_TRUE(shows("http://after.example/")) << watch.Log();

  EXPECT_TRUE(WaitFor([&] { return Contains(ReadFile(tree + "/exp.url"), "after.example"); }))
      << watch.Log();
  EXPECT_FALSE(Contains(ReadFile(page), ">exp</A>"));
  EXPECT_EQ(watch.Stop(), 0);
}

// --- The rescans when the system's watch cannot be had ---------------------

// A watch whose watches fail with `failure`.
class FailingWatch : public FolderWatch {
 public:
  explicit FailingWatch(Status failure) : failure_(std::move(failure)) {}
  Status Watch(const std::set<std::string>&, std::size_t*) override { return failure_; }
  void KnowSubfolders(std::set<std::string>) override {}
  void Ignore(std::vector<FileInFolder>) override {}
  WatchWait Wait(std::chrono::milliseconds, const std::vector<WakeHandle>&, std::size_t*) override {
    return WatchWait::kFailed;
  }

 private:
  Status failure_;
};

// A way the system's watch cannot be had: its opening, or its watches, fail
// with `failure`; the watch says `said` and rescans instead.
struct NoWatch {
  const char* what;
  bool open_fails;
  Status failure;
  const char* said;
};

void ExpectRescans(const NoWatch& row) {
  testing::TempDir root;
  const std::string tree = root / "tree", page = root / "links.htm";
  AddShortcut(tree + "/first.url", "http://first.example/");
  const testing::ScopedEnvironment environment(
      {{"HOME", root.path()}, {"XDG_CONFIG_HOME", root / "config"}});
  WatchOptions options;
  options.page.folder = tree;
  options.page.output = page;
  WatchSetup setup;
  setup.open_watch = [&row](const std::vector<std::string>&, std::unique_ptr<FolderWatch>* w) {
    if (row.open_fails) return row.failure;
    *w = std::make_unique<FailingWatch>(row.failure);
    return Status();
  };
  setup.rescan = std::chrono::milliseconds(100);
  // Each rescan lists the tree: counted, the rescans are waited for, not
  // the time they take.
  testing::CountingFileSystem fs;
  setup.file_system = &fs;
  const auto rescans_after = [&fs](std::size_t listed) {
    return WaitFor([&fs, listed] { return fs.folders_listed >= listed + 2; });
  };

  WatchThread watch(root, options, setup);
  EXPECT_TRUE(WaitFor([&] { return watch.Rewrites() == 1; })) << row.what;
  // Rescans of a tree that did not change write nothing.
  EXPECT_TRUE(rescans_after(fs.folders_listed)) << row.what;
  EXPECT_EQ(watch.Rewrites(), 1u) << row.what;
  AddShortcut(tree + "/added.url", "http://added.example/");
  EXPECT_TRUE(WaitFor([&] { return Contains(ReadFile(page), "http://added.example/"); }))
      << row.what;
  // The line follows the page's replacement: wait for it, then for two
  // rescans that write nothing more.
  EXPECT_TRUE(WaitFor([&] { return watch.Rewrites() >= 2; })) << row.what;
  EXPECT_TRUE(rescans_after(fs.folders_listed)) << row.what;
  EXPECT_EQ(watch.Rewrites(), 2u) << row.what;

  EXPECT_EQ(watch.Stop(), 0) << row.what;
  const std::string said = watch.Said();
  EXPECT_EQ(CountOf(said, row.said), 1u) << row.what << '\n' << said;
  EXPECT_TRUE(Contains(said, "; rescanning every 100 ms instead\n")) << said;
}

TEST(WatchFallbackTest, RescansWhenTheWatchCannotBeHad) {
  const NoWatch rows[] = {
      {"no watch to open", true, Status::Error("no such service"),
       "cannot watch the shortcut folder: no such service"},
      {"folders that cannot be watched", false, Status::Error("refused"),
       "cannot watch the shortcut folder: refused"},
  };
  for (const NoWatch& row : rows) ExpectRescans(row);
}

// inotify's limits, named as the settings that raise them.
TEST(WatchFallbackTest, RescansWhenTheSystemsLimitIsReached) {
  const NoWatch rows[] = {
      {"no more watches", false, Status::FromErrno(ENOSPC), "limit of inotify watches is reached"},
      {"no more instances", true, Status::FromErrno(EMFILE),
       "limit of inotify instances is reached"},
  };
  for (const NoWatch& row : rows) ExpectRescans(row);
}

// --- Runs driven in this process ---------------------------------------------

// A stand-in for the system's watch: its waits give `script` in turn and
// then wake as the stop descriptor would. Each run ends by setting the
// folders to watch, which it counts.
class ScriptedWatch : public FolderWatch {
 public:
  ScriptedWatch(std::vector<WatchWait> script, std::size_t* runs,
                std::set<std::string>* watched = nullptr)
      : script_(std::move(script)), runs_(runs), watched_(watched) {}
  Status Watch(const std::set<std::string>& folders, std::size_t* added) override {
    if (added != nullptr) *added = 0;
    ++*runs_;
    if (watched_ != nullptr) *watched_ = folders;
    return Status();
  }
  void KnowSubfolders(std::set<std::string>) override {}
  void Ignore(std::vector<FileInFolder>) override {}
  WatchWait Wait(std::chrono::milliseconds, const std::vector<WakeHandle>&,
                 std::size_t* woken) override {
    if (next_ == script_.size()) {
      if (woken != nullptr) *woken = 0;
      return WatchWait::kWake;
    }
    return script_[next_++];
  }

 private:
  std::vector<WatchWait> script_;
  std::size_t next_ = 0;
  std::size_t* runs_;
  std::set<std::string>* watched_;
};

// A tree, a page and an export in a temporary folder, watched in this
// thread through ScriptedWatch and a file system whose walks a test may
// change, with no settling time and a time stamp an hour later at each run.
class WatchRunTest : public ::testing::Test {
 protected:
  WatchRunTest() : environment_({{"HOME", root_.path()}, {"XDG_CONFIG_HOME", root_ / "config"}}) {
    AddShortcut(tree_ + "/first.url", "http://first.example/");
    options_.page.folder = tree_;
    options_.page.output = page_;
    options_.export_file = export_;
    options_.export_format = BookmarkFormat::kJson;
    setup_.file_system = &fs_;
    setup_.settle = std::chrono::milliseconds(0);
    setup_.stamp = [this] { return 1700000000 + 3600 * static_cast<std::int64_t>(stamps_++); };
  }

  // Watches with `script` as the waits, and gives the exit status.
  int Watch(std::vector<WatchWait> script) {
    setup_.open_watch = [&](const std::vector<std::string>&, std::unique_ptr<FolderWatch>* watch) {
      *watch = std::make_unique<ScriptedWatch>(std::move(script), &runs_, &watched_);
      return Status();
    };
    return WatchWith(options_, Terminal{out_, err_, false}, setup_);
  }

  testing::TempDir root_;
  const testing::ScopedEnvironment environment_;
  const std::string tree_ = root_ / "tree";
  const std::string page_ = root_ / "links.htm";
  const std::string export_ = root_ / "links.json";
  testing::FaultyFileSystem fs_;
  WatchOptions options_;
  WatchSetup setup_;
  std::size_t runs_ = 0, stamps_ = 0;
  std::set<std::string> watched_;  // the folders the last run watched
  std::ostringstream out_, err_;
};

// A change that comes during the walk shows in the page and the export
// alike: each run walks once, and warns once.
TEST_F(WatchRunTest, EachRunWalksOnceForThePageAndTheExport) {
  WriteFile(tree_ + "/empty.url", "[InternetShortcut]\r\nURL=\r\n");
  std::size_t walks = 0;
  fs_.before_listing = [&](const std::string& folder) {
    if (folder != tree_) return;
    ++walks;
    AddShortcut(tree_ + "/during-" + std::to_string(walks) + ".url",
                "http://during.example/" + std::to_string(walks));
  };
  ASSERT_EQ(Watch({WatchWait::kChange, WatchWait::kTimeout}), 0) << err_.str();
  EXPECT_EQ(runs_, 2u);
  EXPECT_EQ(walks, 2u);
  for (const std::string& file : {page_, export_}) {
    const std::string written = ReadFile(file);
    EXPECT_TRUE(Contains(written, "http://during.example/2")) << file << '\n' << written;
    EXPECT_FALSE(Contains(written, "http://during.example/3")) << file << '\n' << written;
  }
  EXPECT_EQ(CountOf(out_.str(), "Wrote " + EscapedPath(page_) + ": 4 links in 0 sections\n"), 1u)
      << out_.str();
  EXPECT_EQ(CountOf(out_.str(), "Wrote " + EscapedPath(export_) + ": 3 links in 0 folders\n"), 1u)
      << out_.str();
  EXPECT_EQ(CountOf(err_.str(), "empty.url: no address\n"), 2u) << err_.str();
}

// What is written is compared without its time stamp: a run that finds
// what the last one found writes nothing, though its time differs, in
// either style and any format. (A shortcut touched is a change for JSON,
// which tells each shortcut's time.)
TEST_F(WatchRunTest, WritesOnlyWhatChangedApartFromTheTime) {
  const struct Row {
    const char* what;
    PageStyle style;
    BookmarkFormat format;
  } rows[] = {
      {"a classic page and JSON", PageStyle::kClassic, BookmarkFormat::kJson},
      {"a modern page and netscape", PageStyle::kModern, BookmarkFormat::kNetscape},
  };
  for (const Row& row : rows) {
    options_.page.style = row.style;
    options_.export_format = row.format;
    runs_ = 0;
    out_.str("");
    std::size_t walks = 0;
    fs_.before_listing = [&](const std::string& folder) {
      if (folder != tree_ || ++walks < 2) return;
      if (walks == 2) WriteFile(tree_ + "/notes.txt", "not a shortcut");
      if (walks == 3) AddShortcut(tree_ + "/added.url", "http://added.example/");
    };
    ASSERT_EQ(
        Watch({WatchWait::kChange, WatchWait::kTimeout, WatchWait::kChange, WatchWait::kTimeout}),
        0)
        << row.what << '\n'
        << err_.str();
    EXPECT_EQ(runs_, 3u) << row.what;
    // Each start writes both; of the runs after it, only the one with a
    // change.
    EXPECT_EQ(CountOf(out_.str(), "Wrote " + EscapedPath(page_)), 2u) << row.what << '\n'
                                                                      << out_.str();
    EXPECT_EQ(CountOf(out_.str(), "Wrote " + EscapedPath(export_)), 2u) << row.what << '\n'
                                                                        << out_.str();
    EXPECT_TRUE(Contains(ReadFile(export_), "http://added.example/")) << row.what;
    ASSERT_TRUE(std::filesystem::remove(testing::NativePath(tree_ + "/added.url")));
  }
}

// Folders left out by a pattern or lying below --max-depth are neither
// walked nor watched, so what changes in them starts nothing; the export
// takes --sort, while the classic page keeps name order.
TEST_F(WatchRunTest, LeavesOutExcludedAndTooDeepFoldersAndSortsTheExport) {
  AddShortcut(tree_ + "/Keep/kept.url", "http://kept.example/");
  AddShortcut(tree_ + "/Keep/Deep/deep.url", "http://deep.example/");
  AddShortcut(tree_ + "/Keep/Deep/Deeper/deeper.url", "http://deeper.example/");
  AddShortcut(tree_ + "/Keep/Other/other.url", "http://other.example/");
  AddShortcut(tree_ + "/Skip/skipped.url", "http://skipped.example/");
  AddShortcut(tree_ + "/second.url", "http://second.example/");
  std::filesystem::last_write_time(
      testing::NativePath(tree_ + "/first.url"),
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
  options_.page.exclude = std::vector<std::string>{"skip", "keep/OTHER"};
  options_.page.max_depth = 2;
  options_.page.sort = LinkOrder::kNewest;
  std::set<std::string> listed;
  fs_.before_listing = [&](const std::string& folder) {
    listed.insert(folder);
    if (folder == tree_ && listed.size() > 1) {
      AddShortcut(tree_ + "/Skip/later.url", "http://later.example/");
    }
  };
  ASSERT_EQ(Watch({WatchWait::kChange, WatchWait::kTimeout}), 0) << err_.str();
  const std::set<std::string> walked = {tree_, root_ / "tree/Keep", root_ / "tree/Keep/Deep"};
  EXPECT_EQ(listed, walked);
  EXPECT_EQ(watched_, walked);
  EXPECT_EQ(CountOf(out_.str(), "Wrote " + EscapedPath(page_)), 1u) << out_.str();
  const std::string page = ReadFile(page_), exported = ReadFile(export_);
  EXPECT_TRUE(Contains(page, "deep.example")) << page;
  for (const char* left_out :
       {"skipped.example", "later.example", "deeper.example", "other.example"}) {
    EXPECT_FALSE(Contains(page, left_out)) << left_out;
    EXPECT_FALSE(Contains(exported, left_out)) << left_out;
  }
  EXPECT_LT(page.find("first.example"), page.find("second.example"));
  EXPECT_LT(exported.find("second.example"), exported.find("first.example"));
  EXPECT_EQ(err_.str(), "");
}

}  // namespace
}  // namespace linkloom
