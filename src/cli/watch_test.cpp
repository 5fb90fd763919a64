#include "cli/watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/file_descriptor.h"
#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::MakeFolder;
using testing::ReadFile;
using testing::WriteFile;

// How long a test waits for what should come, polling; what should not
// come is waited for as long as a run takes to settle, and a little more.
constexpr auto kPatience = std::chrono::seconds(10);
constexpr auto kSettled = std::chrono::milliseconds(800);

bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::size_t CountOf(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

void AddShortcut(const std::string& path, const std::string& address) {
  WriteFile(path, "[InternetShortcut]\r\nURL=" + address + "\r\n");
}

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
  EXPECT_TRUE(Contains(Log(), "Wrote " + page_ + ": 1 links in 0 sections\n")) << Log();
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
  // changes what the page holds.
  const std::string page_before = Page();
  WriteFile(tree_ + "/notes.txt", "not a shortcut");
  AddShortcut(tree_ + "/Renamed.url", "http://added.example/");
  ASSERT_EQ(::utimes((tree_ + "/New/inside.url").c_str(), nullptr), 0);
  std::this_thread::sleep_for(kSettled);
  EXPECT_EQ(Rewrites(), 8u) << Log();
  EXPECT_EQ(Page(), page_before);
  Stop();
}

TEST_F(WatchTest, ABurstOfChangesGivesAFewRewritesAndTheWholePage) {
  Start();
  // The burst comes in a folder that is watched already.
  MakeFolder(tree_ + "/burst");
  ASSERT_TRUE(WaitFor([&] { return Rewrites() == 2; })) << Log();
  std::this_thread::sleep_for(kSettled);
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
  ASSERT_TRUE(WaitFor([&] { return Contains(Log(), ": 251 links in 1 sections\n"); })) << Log();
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
  EXPECT_TRUE(Contains(Log(), "Wrote " + exported + ": 1 links in 0 folders\n")) << Log();
  EXPECT_TRUE(Contains(ReadFile(exported), "http://first.example/"));

  AddShortcut(tree_ + "/Sub/added.url", "http://added.example/");
  ASSERT_TRUE(WaitFor([&] { return Contains(ReadFile(exported), "http://added.example/"); }))
      << Log();
  EXPECT_TRUE(WaitFor([&] { return Rewrites("links.md") == 2 && Rewrites() == 2; })) << Log();
  EXPECT_TRUE(Contains(Log(), "Wrote " + exported + ": 2 links in 1 folders\n")) << Log();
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
  AddShortcut(tree_ + "/added.url", "http://added.example/");
  std::this_thread::sleep_for(std::chrono::seconds(1));  // settled and scanned, not written
  EXPECT_EQ(Rewrites(), 2u) << Log();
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

// --- The rescans when the system's watch cannot be had ---------------------

// A watch whose opening, or whose watches, fail with `error`.
class FailingWatch : public FolderWatch {
 public:
  explicit FailingWatch(int error) : error_(error) {}
  Status Watch(const std::set<std::string>&, std::size_t*) override {
    return Status::FromErrno(error_);
  }
  WatchWait Wait(std::chrono::milliseconds, int) override { return WatchWait::kFailed; }

 private:
  int error_;
};

TEST(WatchFallbackTest, RescansWhenTheSystemsLimitIsReached) {
  const struct Row {
    const char* what;
    bool open_fails;
    int error;
    const char* said;
  } rows[] = {
      {"no more watches", false, ENOSPC, "limit of inotify watches is reached"},
      {"no more instances", true, EMFILE, "limit of inotify instances is reached"},
  };
  for (const Row& row : rows) {
    testing::TempDir root;
    const std::string tree = root / "tree", page = root / "links.htm";
    AddShortcut(tree + "/first.url", "http://first.example/");
    const testing::ScopedEnvironment environment(
        {{"HOME", root.path()}, {"XDG_CONFIG_HOME", root / "config"}});
    WatchOptions options;
    options.page.folder = tree;
    options.page.output = page;
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    const FileDescriptor stop_read(stop[0]), stop_write(stop[1]);
    WatchSetup setup;
    setup.open_watch = [&row](const std::vector<std::string>&, std::unique_ptr<FolderWatch>* w) {
      if (row.open_fails) return Status::FromErrno(row.error);
      *w = std::make_unique<FailingWatch>(row.error);
      return Status();
    };
    setup.stop_fd = stop_read.get();
    setup.rescan = std::chrono::milliseconds(100);

    // The watch runs in a thread of its own; its streams go to files that
    // this one reads.
    std::ofstream out(root / "out.log"), err(root / "err.log");
    int status = -1;
    std::thread watching([&] { status = WatchWith(options, Terminal{out, err, false}, setup); });
    const auto rewrites = [&] { return CountOf(ReadFile(root / "out.log"), "Wrote "); };
    EXPECT_TRUE(WaitFor([&] { return rewrites() == 1; })) << row.what;
    // Rescans of a tree that did not change write nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(rewrites(), 1u) << row.what;
    AddShortcut(tree + "/added.url", "http://added.example/");
    EXPECT_TRUE(WaitFor([&] { return Contains(ReadFile(page), "http://added.example/"); }))
        << row.what;
    // The line follows the page's replacement: wait for it, then for nothing more.
    EXPECT_TRUE(WaitFor([&] { return rewrites() >= 2; })) << row.what;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(rewrites(), 2u) << row.what;

    ASSERT_EQ(::write(stop_write.get(), "x", 1), 1);
    watching.join();
    EXPECT_EQ(status, 0) << row.what;
    const std::string said = ReadFile(root / "err.log");
    EXPECT_EQ(CountOf(said, row.said), 1u) << row.what << '\n' << said;
    EXPECT_TRUE(Contains(said, "; rescanning every 100 ms instead\n")) << said;
  }
}

}  // namespace
}  // namespace linkloom
