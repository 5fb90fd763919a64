// `linkloom watch` run as a program, stopped and made to read its settings
// again by signals. Linux's: the helpers that run programs (processes.h)
// are POSIX's, and WalkSpy counts walks through inotify; watch_run_test.cpp
// holds the tests both systems run.

#include "cli/watch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "cli/watch_test_support.h"
#include "platform/file_descriptor_posix.h"
#include "render/page_name.h"
#include "testing/processes.h"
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

// Counts the walks that list a folder: inotify reports each opening of the
// folder, which only a walk does (a test's changes in it open files, not the
// folder). Watching the folder that holds it, it is seen from before it is
// made. What should not come is shown this way, without waiting for time to
// pass: once a walk for some changes has begun, a change made after them
// starts a run of its own, and what that run writes is all that follows.
class WalkSpy {
 public:
  // Counts the walks of `name` in `folder`, or of `folder` itself.
  explicit WalkSpy(const std::string& folder, std::string name = "")
      : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)), name_(std::move(name)) {
    EXPECT_GE(::inotify_add_watch(fd_.get(), folder.c_str(), IN_OPEN | IN_ONLYDIR), 0) << folder;
  }

  // The walks seen so far.
  std::size_t Walks() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t size; (size = ::read(fd_.get(), buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string_view name(event->len > 0 ? event->name : "");
        walks_ += (event->mask & IN_ISDIR) != 0 && name == name_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return walks_;
  }

  // Waits until `count` walks have been seen; false when they do not come.
  bool AwaitWalks(std::size_t count) {
    return WaitFor([&] { return Walks() >= count; });
  }

 private:
  FileDescriptor fd_;
  std::string name_;
  std::size_t walks_ = 0;
};

// The names of the temporary files a page's replacement leaves behind.
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".linkloom-")) found.push_back(name);
  }
  return found;
}

// A shortcut tree "tree", an output folder "out", and a home and settings
// store of their own, with `linkloom watch` run over them.
class WatchTest : public ::testing::Test {
 protected:
  WatchTest() {
    MakeFolder(tree_);
    MakeFolder(out_);
    MakeFolder(root_ / "home");
    AddShortcut(tree_ + "/first.url", "http://first.example/");
  }

  // Starts `linkloom watch` with `args` after the tree and -o out/links.htm,
  // and waits for its first page.
  void Start(const std::vector<std::string>& args = {}) {
    std::vector<std::string> command = {std::getenv("LINKLOOM"), "watch", tree_, "-o", page_};
    command.insert(command.end(), args.begin(), args.end());
    program_ = std::make_unique<testing::RunningProgram>(testing::ProgramRun{
        .command = command,
        .environment = {{"HOME", root_ / "home"}, {"XDG_CONFIG_HOME", config_.path()}},
        .time_limit = std::chrono::seconds(60),
        .output_file = log_});
    ASSERT_TRUE(WaitFor([&] { return Rewrites() >= 1; })) << Log();
  }

  std::string Log() const { return ReadFile(log_); }
  // The lines saying that `file` was written.
  std::size_t Rewrites(std::string_view file = "links.htm") const {
    std::istringstream lines(Log());
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
      count += line.starts_with("Wrote ") && Contains(line, "/" + std::string(file) + ": ");
    }
    return count;
  }
  std::string Page() const { return ReadFile(page_); }

  // Waits for the page to hold `part` and to be said written since there
  // were `before` rewrites, and gives the number of rewrites since then.
  std::size_t RewritesUntil(std::string_view part, std::size_t before) {
    EXPECT_TRUE(WaitFor([&] { return Contains(Page(), part) && Rewrites() > before; }))
        << part << '\n'
        << Log();
    return Rewrites() - before;
  }

  // Ends the program with `signal` and checks that it exits 0, leaving no
  // temporary file behind.
  void Stop(int signal = SIGTERM) {
    ASSERT_EQ(::kill(program_->pid(), signal), 0);
    const testing::ProgramResult result = program_->Finish();
    EXPECT_EQ(result.exit_code, 0) << result.ending << '\n' << Log();
    EXPECT_EQ(Temporaries(out_), std::vector<std::string>());
  }

  testing::TempDir root_, config_;
  const std::string tree_ = root_ / "tree";
  const std::string out_ = root_ / "out";
  const std::string page_ = out_ + "/links.htm";
  const std::string log_ = root_ / "watch.log";
  std::unique_ptr<testing::RunningProgram> program_;
};

TEST_F(WatchTest, RewritesThePageForEachChangeOfTheTreeAndForNothingElse) {
  Start();
  EXPECT_TRUE(Contains(Log(), "Wrote " + page_ + ": 1 link in 0 sections\n")) << Log();
  EXPECT_TRUE(Contains(Page(), "http://first.example/"));

  AddShortcut(tree_ + "/added.url", "http://added.example/");
  EXPECT_EQ(RewritesUntil("http://added.example/", 1), 1u) << Log();
  ASSERT_EQ(std::rename((tree_ + "/added.url").c_str(), (tree_ + "/Renamed.url").c_str()), 0);
  EXPECT_EQ(RewritesUntil(">Renamed</A>", 2), 1u) << Log();
  ASSERT_EQ(::unlink((tree_ + "/first.url").c_str()), 0);
  EXPECT_TRUE(WaitFor([&] { return !Contains(Page(), "first.example") && Rewrites() >= 4; }))
      << Log();
  EXPECT_EQ(Rewrites(), 4u) << Log();

  // A new folder is watched as soon as it is found: a shortcut made in it
  // later shows.
  MakeFolder(tree_ + "/New");
  EXPECT_EQ(RewritesUntil(">New<", 4), 1u) << Log();
  AddShortcut(tree_ + "/New/inside.url", "http://inside.example/");
  EXPECT_EQ(RewritesUntil("http://inside.example/", 5), 1u) << Log();
  // So is a folder that comes with shortcuts in it, and its subfolders.
  AddShortcut(root_ / "Moved/Deeper/deep.url", "http://deep.example/");
  ASSERT_EQ(std::rename((root_ / "Moved").c_str(), (tree_ + "/Moved").c_str()), 0);
  EXPECT_EQ(RewritesUntil("http://deep.example/", 6), 1u) << Log();
  AddShortcut(tree_ + "/Moved/Deeper/deeper.url", "http://deeper.example/");
  EXPECT_EQ(RewritesUntil("http://deeper.example/", 7), 1u) << Log();

  // Neither another file, the same shortcut written again, nor a touch
  // changes what the page holds: the run they start writes nothing, and the
  // next change gives the one rewrite that follows.
  WalkSpy spy(tree_);
  const std::string page_before = Page();
  WriteFile(tree_ + "/notes.txt", "not a shortcut");
  AddShortcut(tree_ + "/Renamed.url", "http://added.example/");
  ASSERT_EQ(::utimes((tree_ + "/New/inside.url").c_str(), nullptr), 0);
  ASSERT_TRUE(spy.AwaitWalks(1)) << Log();
  EXPECT_EQ(Page(), page_before);
  AddShortcut(tree_ + "/marker.url", "http://marker.example/");
  EXPECT_EQ(RewritesUntil("http://marker.example/", 8), 1u) << Log();
  Stop();
}

TEST_F(WatchTest, ABurstOfChangesGivesAFewRewritesAndTheWholePage) {
  Start();
  // The burst comes in a folder that is watched already: the run for the
  // new folder watches it and then walks it once more, in case it changed
  // before its watch began.
  WalkSpy spy(tree_, "burst");
  MakeFolder(tree_ + "/burst");
  ASSERT_TRUE(spy.AwaitWalks(2)) << Log();
  ASSERT_EQ(Rewrites(), 2u) << Log();
  for (int i = 0; i < 500; ++i) {
    AddShortcut(tree_ + "/burst/" + std::to_string(i) + ".url",
                "http://burst.example/" + std::to_string(i));
  }
  for (int i = 0; i < 250; ++i) {
    const std::string name = tree_ + "/burst/" + std::to_string(i);
    ASSERT_EQ(std::rename((name + ".url").c_str(), (name + "r.url").c_str()), 0);
  }
  for (int i = 250; i < 500; ++i) {
    ASSERT_EQ(::unlink((tree_ + "/burst/" + std::to_string(i) + ".url").c_str()), 0);
  }
  // 1,000 changes, and a page of the 250 renamed with the first shortcut.
  ASSERT_TRUE(WaitFor([&] { return Contains(Log(), ": 251 links in 1 section\n"); })) << Log();
  EXPECT_LE(Rewrites(), 5u) << Log();
  const std::string page = Page();
  EXPECT_EQ(CountOf(page, "http://burst.example/"), 250u);
  EXPECT_TRUE(Contains(page, ">249r</A>"));
  EXPECT_FALSE(Contains(page, ">250</A>"));
  Stop();
}

TEST_F(WatchTest, KeepsTheExportWrittenBesideThePage) {
  const std::string exported = out_ + "/links.md";
  Start({"--export", exported, "--format", "markdown"});
  ASSERT_TRUE(WaitFor([&] { return Rewrites("links.md") == 1; })) << Log();
  EXPECT_TRUE(Contains(Log(), "Wrote " + exported + ": 1 link in 0 folders\n")) << Log();
  EXPECT_TRUE(Contains(ReadFile(exported), "http://first.example/"));

  AddShortcut(tree_ + "/Sub/added.url", "http://added.example/");
  ASSERT_TRUE(WaitFor([&] { return Contains(ReadFile(exported), "http://added.example/"); }))
      << Log();
  EXPECT_TRUE(WaitFor([&] { return Rewrites("links.md") == 2 && Rewrites() == 2; })) << Log();
  EXPECT_TRUE(Contains(Log(), "Wrote " + exported + ": 2 links in 1 folder\n")) << Log();
  Stop(SIGINT);
}

// The style chosen holds for every rewrite, and a modern page whose tree
// did not change is not rewritten either.
TEST_F(WatchTest, KeepsWritingTheStyleChosen) {
  Start({"--style", "modern"});
  EXPECT_TRUE(Page().starts_with("<!DOCTYPE html>")) << Page();
  AddShortcut(tree_ + "/added.url", "http://added.example/");
  EXPECT_EQ(RewritesUntil("http://added.example/", 1), 1u);
  EXPECT_TRUE(Page().starts_with("<!DOCTYPE html>")) << Page();
  WalkSpy spy(tree_);
  AddShortcut(tree_ + "/added.url", "http://added.example/");
  ASSERT_TRUE(spy.AwaitWalks(1)) << Log();  // the run it starts writes nothing
  AddShortcut(tree_ + "/other.url", "http://other.example/");
  EXPECT_EQ(RewritesUntil("http://other.example/", 2), 1u);
  Stop();
}

TEST_F(WatchTest, WaitsForAShortcutOrOutputFolderThatGoesAndComesBack) {
  Start();
  std::filesystem::remove_all(out_);
  AddShortcut(tree_ + "/added.url", "http://added.example/");
  ASSERT_TRUE(WaitFor([&] { return Contains(Log(), "linkloom: cannot write " + page_); })) << Log();
  MakeFolder(out_);
  EXPECT_EQ(RewritesUntil("http://added.example/", 1), 1u) << Log();

  const std::string aside = root_ / "aside";
  ASSERT_EQ(std::rename(tree_.c_str(), aside.c_str()), 0);
  ASSERT_TRUE(WaitFor([&] { return Contains(Log(), "linkloom: the shortcut folder " + tree_); }))
      << Log();
  AddShortcut(aside + "/while-away.url", "http://away.example/");
  ASSERT_EQ(std::rename(aside.c_str(), tree_.c_str()), 0);
  EXPECT_EQ(RewritesUntil("http://away.example/", 2), 1u) << Log();
  // Watched again: later changes show too.
  AddShortcut(tree_ + "/after.url", "http://after.example/");
  EXPECT_EQ(RewritesUntil("http://after.example/", 3), 1u) << Log();
  Stop();
}

// The export written inside the tree with a shortcut's ending, named as
// given or through another name of its folder, is neither read nor a
// reason to run: a change gives one rewrite of each file, and neither lists
// the export.
TEST_F(WatchTest, NeverReadsItsOwnFilesNorRunsForThem) {
  std::filesystem::create_directory_symlink(tree_, root_ / "alias");
  const struct Row {
    const char* what;
    std::string exported;
  } rows[] = {
      {"named as given", tree_ + "/exp.url"},
      {"through another name of the tree", root_ / "alias/exp.url"},
  };
  for (const Row& row : rows) {
    Start({"--export", row.exported, "--format", "json"});
    ASSERT_TRUE(WaitFor([&] { return Rewrites("exp.url") == 1; })) << row.what << '\n' << Log();
    AddShortcut(tree_ + "/added.url", "http://added.example/");
    ASSERT_TRUE(WaitFor([&] { return Rewrites("exp.url") == 2 && Rewrites() == 2; }))
        << row.what << '\n'
        << Log();
    EXPECT_TRUE(Contains(Log(), "Wrote " + page_ + ": 2 links in 0 sections\n")) << row.what << '\n'
                                                                                 << Log();
    EXPECT_TRUE(Contains(Log(), "Wrote " + row.exported + ": 2 links in 0 folders\n"))
        << row.what << '\n'
        << Log();
    EXPECT_FALSE(Contains(Page(), ">exp</A>")) << row.what;
    Stop();
    ASSERT_EQ(::unlink((tree_ + "/exp.url").c_str()), 0) << row.what;
    ASSERT_EQ(::unlink((tree_ + "/added.url").c_str()), 0) << row.what;
  }
}

// A link to a folder counts as the folder: made, it shows at once; the
// folder it leads to is watched; removed, it goes.
TEST_F(WatchTest, FollowsLinksToFoldersAsItDoesFolders) {
  AddShortcut(root_ / "target/inside.url", "http://inside.example/");
  Start();
  std::filesystem::create_directory_symlink("../target", tree_ + "/linked");
  EXPECT_EQ(RewritesUntil("http://inside.example/", 1), 1u) << Log();
  EXPECT_TRUE(Contains(Page(), ">linked<")) << Page();
  AddShortcut(root_ / "target/later.url", "http://later.example/");
  EXPECT_EQ(RewritesUntil("http://later.example/", 2), 1u) << Log();
  ASSERT_EQ(::unlink((tree_ + "/linked").c_str()), 0);
  EXPECT_TRUE(WaitFor([&] { return !Contains(Page(), "inside.example") && Rewrites() >= 4; }))
      << Log();
  EXPECT_EQ(Rewrites(), 4u) << Log();
  Stop();
}

// SIGHUP reads the stored settings again, the command line's options still
// over them, and rewrites at once, saying so in one line; SIGTERM still ends
// it.
TEST_F(WatchTest, ReadsTheSettingsAgainOnSighup) {
  const auto store = [&](const std::string& title, const std::string& page) {
    const testing::ProgramResult result = testing::RunLinkloom(
        {"generate", tree_, "-o", page, "--title", title, "--save"},
        {.environment = {{"HOME", root_ / "home"}, {"XDG_CONFIG_HOME", config_.path()}}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
  };
  store("Before", page_);
  Start();
  EXPECT_TRUE(Contains(Page(), "Before")) << Page();
  store("After", root_ / "elsewhere.htm");
  const std::string said = "linkloom: SIGHUP: settings read again; rewriting\n";
  ASSERT_EQ(::kill(program_->pid(), SIGHUP), 0);
  EXPECT_TRUE(WaitFor([&] { return Rewrites() == 2; })) << Log();
  EXPECT_TRUE(Contains(Page(), "After")) << Page();
  EXPECT_EQ(CountOf(Log(), said), 1u) << Log();
  // Nothing changed: written all the same.
  ASSERT_EQ(::kill(program_->pid(), SIGHUP), 0);
  EXPECT_TRUE(WaitFor([&] { return Rewrites() == 3; })) << Log();
  EXPECT_EQ(CountOf(Log(), said), 2u) << Log();
  EXPECT_EQ(CountOf(Log(), "linkloom: "), 2u) << Log();

  // Settings that cannot be used now (the page's folder is gone) leave
  // those read before in place, and the watch goes on with them.
  std::filesystem::remove_all(out_);
  ASSERT_EQ(::kill(program_->pid(), SIGHUP), 0);
  EXPECT_TRUE(WaitFor([&] {
    return Contains(Log(),
                    "linkloom: SIGHUP: the settings cannot be used; going on with those read "
                    "before\n");
  })) << Log();
  MakeFolder(out_);
  AddShortcut(tree_ + "/added.url", "http://added.example/");
  EXPECT_EQ(RewritesUntil("http://added.example/", 3), 1u) << Log();
  EXPECT_TRUE(Contains(Page(), "After")) << Page();
  EXPECT_EQ(CountOf(Log(), said), 2u) << Log();
  Stop();
}

TEST(WatchUsageTest, ABadStartGivesGeneratesExitStatuses) {
  testing::TempDir root;
  MakeFolder(root / "home");
  const struct Row {
    std::vector<std::string> args;
    int status;
  } rows[] = {
      {{"watch", root / "missing", "-o", root / "links.htm"}, 2},
      {{"watch", root.path(), "-o", "-"}, 2},
      {{"watch", root.path(), "-o", root / "links.htm", "--export", "-"}, 2},
      {{"watch", root.path(), "-o", root / "links.htm", "--format", "json"}, 2},
      {{"watch", root.path(), "-o", root / "links.htm", "--export", root / "x", "--format", "x"},
       2},
      {{"watch", root.path(), "-o", root / "no/such/folder/links.htm"}, 1},
      {{"watch", root.path(), "-o", root / "links.htm", "--export", root / "no/such/x.html"}, 1},
  };
  for (const Row& row : rows) {
    const testing::ProgramResult result = testing::RunLinkloom(
        row.args, {.environment = {{"HOME", root / "home"}, {"XDG_CONFIG_HOME", root / "config"}},
                   .time_limit = std::chrono::seconds(20)});
    EXPECT_EQ(result.exit_code, row.status) << row.args.back() << '\n' << result.err;
    EXPECT_TRUE(result.err.starts_with("linkloom: ")) << row.args.back() << '\n' << result.err;
  }
}

// A page and an export that are one file are refused before anything is
// written, however the two are named; the page's name is judged after its
// rules (".htm" appended where they append it).
TEST(WatchUsageTest, RefusesAPageAndAnExportThatAreOneFile) {
  testing::TempDir root;
  MakeFolder(root / "home");
  MakeFolder(root / "out");
  AddShortcut(root / "tree/first.url", "http://first.example/");
  std::filesystem::create_directory_symlink(root / "out", root / "alias");
  WriteFile(root / "out/old.htm", "the old page");
  std::filesystem::create_symlink(root / "out/old.htm", root / "out/to-old");
  const std::string out = root / "out/";
  const struct Row {
    const char* what;
    std::string page, exported;
  } rows[] = {
      {"one name", out + "same.htm", out + "same.htm"},
      {"the same path spelt otherwise", out + "same.htm", root / "out/./x/../same.htm"},
      {"a name the page's rules complete", out + "links",
       out + WithHtmExtension("links", PageNameRule::kKeepHtmlNames)},
      {"a name the page's rules may keep", out + "Links.HTML",
       out + WithHtmExtension("Links.HTML", PageNameRule::kKeepHtmlNames)},
      {"one folder by two names", out + "same.htm", root / "alias/same.htm"},
      {"a link to the page", out + "old.htm", out + "to-old"},
  };
  for (const Row& row : rows) {
    const testing::ProgramResult result = testing::RunLinkloom(
        {"watch", root / "tree", "-o", row.page, "--export", row.exported},
        {.environment = {{"HOME", root / "home"}, {"XDG_CONFIG_HOME", root / "config"}},
         .time_limit = std::chrono::seconds(20)});
    EXPECT_EQ(result.exit_code, 2) << row.what << '\n' << result.err;
    EXPECT_TRUE(Contains(result.err, "give --export another file\n")) << row.what << result.err;
    EXPECT_EQ(result.out, "") << row.what;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(root / "out")) {
      files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"old.htm", "to-old"})) << row.what;
    EXPECT_EQ(ReadFile(root / "out/old.htm"), "the old page") << row.what;
  }
}

}  // namespace
}  // namespace linkloom
