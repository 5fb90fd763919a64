// The command line against real faults: an output folder and a settings
// store that the user may not write, a store that another process holds
// locked, and a store file cut short.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "testing/fault_support.h"
#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::BecomeNobodyIfRoot;
using testing::ChildProcess;
using testing::GiveToNobody;
using testing::MakeFolder;
using testing::ProgramResult;
using testing::ProgramRun;
using testing::ReadFile;
using testing::RunLinkloom;
using testing::TempDir;
using testing::WriteFile;

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A tree with two links, a home and a settings folder of nobody's, all of
// which anyone may read.
class CommandLineFaultTest : public ::testing::Test {
 protected:
  CommandLineFaultTest() {
    EXPECT_EQ(::chmod(root_.path().c_str(), 0755), 0);
    for (const std::string& folder : {home_, config_}) {
      MakeFolder(folder);
      GiveToNobody(folder);
    }
    WriteFile(tree_ + "/A.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n");
    WriteFile(tree_ + "/News/D.url", "[InternetShortcut]\r\nURL=ftp://d.example/\r\n");
  }

  // Runs the executable, as nobody when `as_nobody` (and we are root), with
  // the test's home and settings folder; gives its exit status and what it
  // printed.
  std::string Run(const std::vector<std::string>& args, bool as_nobody = false) {
    ProgramRun run{.environment = {{"HOME", home_}, {"XDG_CONFIG_HOME", config_}}};
    if (as_nobody) run.before_start = [] { return BecomeNobodyIfRoot(); };
    const ProgramResult result = RunLinkloom(args, run);
    return result.ending + "exit " + std::to_string(result.exit_code) + "\nout: " + result.out +
           "err: " + result.err;
  }

  // A folder of nobody's for pages.
  std::string OutputFolder(const std::string& name) {
    const std::string folder = root_ / name;
    MakeFolder(folder);
    GiveToNobody(folder);
    return folder;
  }

  TempDir root_;
  const std::string home_ = root_ / "home";
  const std::string config_ = root_ / "config";
  const std::string tree_ = root_ / "tree";
  const std::string store_ = config_ + "/linkloom/registry.db";
};

TEST_F(CommandLineFaultTest, AnOutputFolderThatMayNotBeWrittenGetsNoPageAndSaysWhy) {
  for (const bool old_page : {true, false}) {
    SCOPED_TRACE(old_page ? "with an old page" : "without an old page");
    const std::string out = root_ / (old_page ? "old" : "new");
    MakeFolder(out);
    if (old_page) WriteFile(out + "/page.htm", "<HTML>old page</HTML>\r\n");
    ASSERT_EQ(::chmod(out.c_str(), 0555), 0);
    const std::set<std::string> before = Entries(out);
    EXPECT_EQ(Run({"generate", tree_, "-o", out + "/page"}, true),
              "exit 1\nout: err: linkloom: cannot write " + out +
                  "/page.htm: " + std::strerror(EACCES) + "\n");
    EXPECT_EQ(Entries(out), before);
    if (old_page) {
      EXPECT_EQ(ReadFile(out + "/page.htm"), "<HTML>old page</HTML>\r\n");
    }
    ASSERT_EQ(::chmod(out.c_str(), 0755), 0);
  }
}

// The stored settings are used all the same; only saving fails, and says so.
TEST_F(CommandLineFaultTest, AStoreThatMayNotBeWrittenIsReadAndOnlySavingFails) {
  struct Row {
    const char* what;
    mode_t file_mode;
    mode_t folder_mode;
    std::string reason;  // why the store cannot be written
  };
  const std::string folder = config_ + "/linkloom";
  const Row rows[] = {
      {"a file that may not be written", 0444, 0755, std::strerror(EACCES)},
      {"in a folder that may not be written", 0644, 0555,
       "its folder " + folder + ": " + std::strerror(EACCES)},
      {"a file that may not be written in such a folder", 0444, 0555, std::strerror(EACCES)},
  };
  const std::string out = OutputFolder("out");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(Contains(
        Run({"generate", tree_, "-o", out + "/page", "--title", "Stored", "--no-subdirs", "--save"},
            true),
        "exit 0\n"));
    ASSERT_EQ(::chmod(store_.c_str(), row.file_mode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), row.folder_mode), 0);
    const std::string bytes = ReadFile(store_);
    const std::set<std::string> files = Entries(folder);
    const std::string notice = "linkloom: the settings store " + store_ + " cannot be written (" +
                               row.reason +
                               "); the stored settings are used, but they cannot be saved\n";
    const std::string wrote = "out: Wrote " + out + "/page.htm: 1 link in 0 sections\n";

    // Folders, file name, title and switches all come from the store.
    EXPECT_EQ(Run({"generate"}, true), "exit 0\n" + wrote + "err: " + notice);
    EXPECT_TRUE(Contains(ReadFile(out + "/page.htm"), "<h1>Stored</h1>"));

    EXPECT_EQ(Run({"generate", "--title", "New", "--save"}, true),
              "exit 3\n" + wrote + "err: " + notice +
                  "linkloom: the page was written, but the settings were not saved: the "
                  "settings store " +
                  store_ + " cannot be written: " + row.reason + "\n");
    EXPECT_TRUE(Contains(ReadFile(out + "/page.htm"), "<h1>New</h1>"));

    const std::string listed = Run({"settings"}, true);
    EXPECT_TRUE(Contains(listed, "\nTitle=Stored\n")) << listed;
    EXPECT_TRUE(listed.ends_with("\nerr: " + notice)) << listed;
    EXPECT_EQ(ReadFile(store_), bytes);
    EXPECT_EQ(Entries(folder), files);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  }
}

// Holds the store locked in a child until a byte comes on `release`: the
// fault a run must wait out.
ChildProcess HoldLockedUntilReleased(int release, const std::function<bool()>& lock,
                                     const std::function<void()>& unlock) {
  return ChildProcess([&, release](const std::function<void()>& ready) {
    if (!lock()) return "cannot lock";
    ready();
    char byte = 0;
    const bool released = ::read(release, &byte, 1) == 1;
    unlock();
    return released ? "" : "no release came";
  });
}

// Waits until something opens `name` in `folder` ("" for the folder itself),
// as inotify tells; false when nothing does within a minute.
bool AwaitOpening(int watch, std::string_view name) {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    pollfd ready{watch, POLLIN, 0};
    if (::poll(&ready, 1, 60000) != 1) return false;
    const ssize_t size = ::read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; size > 0 && at < size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & IN_OPEN) != 0 &&
          std::string_view(event->len > 0 ? event->name : "") == name) {
        return true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

// The run is let through once it has reached what is locked: it must wait
// for it, and then store everything.
TEST_F(CommandLineFaultTest, AStoreLockedByAnotherProcessIsWaitedForAndLosesNothing) {
  const std::string out = OutputFolder("out");
  ASSERT_TRUE(Contains(Run({"generate", tree_, "-o", out + "/page", "--title", "Before",
                            "--picture", "kept.png", "--save"}),
                       "exit 0\n"));
  sqlite3* db = nullptr;
  int folder_fd = -1;
  struct Row {
    const char* what;
    std::function<bool()> lock;
    std::function<void()> unlock;
    std::string_view reached;  // what the run opens when it meets the lock
  };
  const Row rows[] = {
      {"an exclusive SQLite transaction",
       [&] {
         return sqlite3_open(store_.c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
       },
       [&] {
         sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "registry.db"},
      {"an exclusive lock on the store's folder",
       [&] {
         folder_fd = ::open((config_ + "/linkloom").c_str(), O_RDONLY | O_DIRECTORY);
         return folder_fd >= 0 && ::flock(folder_fd, LOCK_EX) == 0;
       },
       [&] { ::close(folder_fd); }, ""},
  };
  int round = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string title = "Saved while locked " + std::to_string(++round);
    int release[2];
    ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
    ChildProcess locker = HoldLockedUntilReleased(release[0], row.lock, row.unlock);
    ASSERT_TRUE(locker.WaitUntilReady()) << locker.Wait();
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, (config_ + "/linkloom").c_str(), IN_OPEN), 0);
    testing::RunningProgram run({.command = {std::getenv("LINKLOOM"), "generate", tree_, "-o",
                                             out + "/page", "--title", title, "--save"},
                                 .environment = {{"HOME", home_}, {"XDG_CONFIG_HOME", config_}}});
    EXPECT_TRUE(AwaitOpening(watch, row.reached)) << "the run did not reach the store";
    EXPECT_FALSE(run.Ended()) << "the run went past the lock";
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    const ProgramResult result = run.Finish();
    ::close(watch);
    ::close(release[0]);
    ::close(release[1]);
    EXPECT_EQ(locker.Wait(), "");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Wrote " + out + "/page.htm: 2 links in 1 section\n");
    EXPECT_EQ(result.err, "");

    const std::string listed = Run({"settings"});
    EXPECT_TRUE(Contains(listed, "\nTitle=" + title + "\n")) << listed;
    EXPECT_TRUE(Contains(listed, "\nBackground Graphic=kept.png\n")) << listed;
    EXPECT_TRUE(Contains(listed, "\nerr: ") && listed.substr(listed.find("\nerr: ")) == "\nerr: ")
        << listed;
    EXPECT_EQ(Entries(config_ + "/linkloom"), std::set<std::string>{"registry.db"});
  }
}

TEST_F(CommandLineFaultTest, AStoreFileCutShortIsSetAsideWholeAndTheRunGoesOn) {
  const std::string out = OutputFolder("out");
  ASSERT_TRUE(Contains(Run({"generate", tree_, "-o", out + "/page", "--title", "Before", "--save"}),
                       "exit 0\n"));
  const std::string whole = ReadFile(store_);
  ASSERT_GT(whole.size(), 8192u);
  struct Row {
    std::size_t length;
    bool set_aside;  // an empty file holds nothing to keep
  };
  const Row rows[] = {{0, false},
                      {2, true},
                      {50, true},
                      {100, true},
                      {4096, true},
                      {whole.size() / 2, true},
                      {whole.size() - 1, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.length) + " bytes of " + std::to_string(whole.size()));
    std::filesystem::remove_all(config_ + "/linkloom");
    WriteFile(store_, whole.substr(0, row.length));
    const std::string run =
        Run({"generate", tree_, "-o", out + "/page", "--title", "After", "--save"});
    EXPECT_TRUE(Contains(run, "exit 0\nout: Wrote ")) << run;
    EXPECT_EQ(Contains(run, "was damaged or not Linkloom's"), row.set_aside) << run;
    std::vector<std::string> aside;
    for (const std::string& name : Entries(config_ + "/linkloom")) {
      if (name.rfind("registry.db.corrupt-", 0) == 0) aside.push_back(name);
    }
    EXPECT_EQ(aside.size(), row.set_aside ? 1u : 0u);
    if (row.set_aside && aside.size() == 1) {
      EXPECT_EQ(ReadFile(config_ + "/linkloom/" + aside[0]), whole.substr(0, row.length));
    }
    EXPECT_TRUE(Contains(Run({"settings"}), "\nTitle=After\n"));
  }
}

// A tree of everything awkward a shortcut folder can hold: files that may not
// be read, are no files, are links that lead nowhere or to a device, files
// larger than a read ahead takes, in UTF-16, of every kind, names of odd
// bytes, a folder that may not be entered, a link back up the tree, and
// folders of more files, and more folders, than the readers take at a time.
// The pages, the bookmarks and every message are the same however many
// readers read it.
TEST_F(CommandLineFaultTest, EveryNumberOfReadersGivesTheSamePagesAndMessages) {
  const std::string tree = tree_;
  const auto shortcut = [](const std::string& address) {
    return "[InternetShortcut]\r\nURL=" + address + "\r\n";
  };
  WriteFile(tree + "/secret.url", shortcut("http://secret.example/"));
  ASSERT_EQ(::chmod((tree + "/secret.url").c_str(), 0), 0);
  ASSERT_EQ(::mkfifo((tree + "/pipe.url").c_str(), 0644), 0);
  std::filesystem::create_symlink("missing.url", tree + "/dangling.url");
  std::filesystem::create_symlink("/dev/zero", tree + "/zero.url");
  std::filesystem::create_symlink("self.url", tree + "/self.url");
  WriteFile(tree + "/big.url", "[InternetShortcut]\r\nURL=http://big.example/" +
                                   std::string(200 * 1024, 'x') + "\r\n");
  WriteFile(tree + "/wide.url",
            testing::Utf16File(u"[InternetShortcut]\r\nURL=http://wide.example/\u00E9\r\n", false));
  WriteFile(tree + "/empty.url", "");
  WriteFile(tree + "/mac.webloc",
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>URL</key>"
            "<string>http://mac.example/</string></dict></plist>");
  WriteFile(tree + "/app.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
  WriteFile(tree + "/link.desktop", "[Desktop Entry]\nType=Link\nURL=http://desk.example/\n");
  WriteFile(tree + "/odd \x01\x7F\xE9.url", shortcut("http://odd.example/"));
  WriteFile(tree + "/locked/hidden.url", shortcut("http://hidden.example/"));
  ASSERT_EQ(::chmod((tree + "/locked").c_str(), 0), 0);
  std::filesystem::create_directory_symlink("..", tree + "/News/up");
  for (int i = 0; i < 50; ++i) {
    WriteFile(tree + "/many/" + std::to_string(i) + ".url",
              shortcut("http://many.example/" + std::to_string(i)));
    WriteFile(tree + "/folders/f" + std::to_string(i) + "/in.url",
              shortcut("http://folders.example/" + std::to_string(i)));
  }
  const std::string out = OutputFolder("out");
  ProgramRun run{.environment = {{"HOME", home_},
                                 {"XDG_CONFIG_HOME", config_},
                                 {"SOURCE_DATE_EPOCH", "1700000000"}},
                 .before_start = [] { return BecomeNobodyIfRoot(); }};
  // Each command's file and messages, with --jobs `jobs` (none: the default).
  const auto outputs = [&](const std::string& jobs) {
    std::string all;
    const std::vector<std::string> kinds = {"--subdirs", "--kinds", "url,webloc,desktop"};
    for (std::vector<std::string> command :
         {std::vector<std::string>{"generate", tree, "-o", out + "/page.htm", "--index"},
          {"generate", tree, "-o", out + "/page.htm", "--style", "modern"},
          {"export", tree, "-o", out + "/page.htm", "--format", "json"}}) {
      command.insert(command.end(), kinds.begin(), kinds.end());
      if (!jobs.empty()) command.insert(command.end(), {"--jobs", jobs});
      const ProgramResult result = RunLinkloom(command, run);
      all += command[0] + " exit " + std::to_string(result.exit_code) + "\nout: " + result.out +
             "err: " + result.err + "file:\n" + ReadFile(out + "/page.htm") + "\n";
    }
    return all;
  };
  const std::string one_by_one = outputs("1");
  // What the listing leaves out (the pipe, the links to nothing or to a
  // device) is nowhere; the rest is there.
  for (const char* expected :
       {"locked: ", "secret.url: Permission denied", "http://big.example/",
        "http://wide.example/\xC3\xA9", "http://mac.example/", "http://desk.example/",
        "http://many.example/49", "http://folders.example/49"}) {
    EXPECT_TRUE(Contains(one_by_one, expected)) << expected;
  }
  EXPECT_FALSE(Contains(one_by_one, "pipe.url") || Contains(one_by_one, "zero.url"));
  for (const std::string jobs : {"2", "8", ""}) {
    EXPECT_EQ(outputs(jobs), one_by_one) << "--jobs " << (jobs.empty() ? "as by default" : jobs);
  }
}

}  // namespace
}  // namespace linkloom
