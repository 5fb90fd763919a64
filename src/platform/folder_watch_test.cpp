#include "platform/folder_watch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/file_descriptor_posix.h"
#include "platform/file_system.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using std::chrono::milliseconds;

// How long a change takes to be told at most. inotify queues an event
// before the call that caused it returns, so nothing waiting at once is
// nothing told.
constexpr milliseconds kTold{5000};
constexpr milliseconds kQuiet{0};

class FolderWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeFolder(folder_);
    testing::WriteFile(folder_ + "/old.url", "[InternetShortcut]\n");
    testing::MakeFolder(folder_ + "/sub");
    ASSERT_TRUE(OpenSystemFolderWatch({".url", ".webloc"}, &watch_).ok());
    std::size_t added = 0;
    ASSERT_TRUE(watch_->Watch({folder_}, &added).ok());
    EXPECT_EQ(added, 1u);
  }

  testing::TempDir root_;
  const std::string folder_ = root_ / "tree";
  std::unique_ptr<FolderWatch> watch_;
};

TEST_F(FolderWatchTest, TellsOfShortcutsAndFoldersAlone) {
  const std::string in = folder_ + "/";
  const struct Row {
    const char* what;
    std::function<void()> change;
    bool told;
  } rows[] = {
      {"a shortcut added", [&] { testing::WriteFile(in + "new.url", "x"); }, true},
      {"another kind, in capitals", [&] { testing::WriteFile(in + "NEW.WEBLOC", "x"); }, true},
      {"a shortcut written", [&] { testing::WriteFile(in + "old.url", "y"); }, true},
      {"a shortcut touched", [&] { ::utimes((in + "old.url").c_str(), nullptr); }, true},
      {"a shortcut renamed", [&] { std::rename((in + "new.url").c_str(), (in + "b.url").c_str()); },
       true},
      {"a shortcut removed", [&] { ::unlink((in + "b.url").c_str()); }, true},
      {"a folder added", [&] { testing::MakeFolder(in + "folder"); }, true},
      {"a folder renamed", [&] { std::rename((in + "folder").c_str(), (in + "f2").c_str()); },
       true},
      {"a folder removed", [&] { ::rmdir((in + "f2").c_str()); }, true},
      {"another file", [&] { testing::WriteFile(in + "links.htm", "x"); }, false},
      {"an editor's temporary file", [&] { testing::WriteFile(in + "old.url~", "x"); }, false},
      {"a hidden shortcut", [&] { testing::WriteFile(in + ".hidden.url", "x"); }, false},
      {"a hidden folder", [&] { testing::MakeFolder(in + ".git"); }, false},
      {"a shortcut in an unwatched subfolder", [&] { testing::WriteFile(in + "sub/a.url", "x"); },
       false},
  };
  for (const Row& row : rows) {
    row.change();
    EXPECT_EQ(watch_->Wait(row.told ? kTold : kQuiet, {}),
              row.told ? WatchWait::kChange : WatchWait::kTimeout)
        << row.what;
    while (watch_->Wait(milliseconds(0), {}) == WatchWait::kChange) {
    }
  }
}

// Told like folders: a link to a folder coming, and one going that the
// walk found or that came since; not a link to anything else.
TEST_F(FolderWatchTest, TellsOfLinksToFoldersComingAndGoing) {
  testing::MakeFolder(root_ / "target");
  const std::string in = folder_ + "/";
  const std::string found = in + "found";  // there before the watch, known from the walk
  std::filesystem::create_directory_symlink(root_ / "target", found);
  while (watch_->Wait(kQuiet, {}) == WatchWait::kChange) {
  }
  watch_->KnowSubfolders({found, in + "sub"});
  const auto link = [](const std::string& target, const std::string& path) {
    std::filesystem::create_symlink(target, path);
  };
  const struct Row {
    const char* what;
    std::function<void()> change;
    bool told;
  } rows[] = {
      {"a link to a folder added", [&] { link(root_ / "target", in + "linked"); }, true},
      {"that link removed", [&] { ::unlink((in + "linked").c_str()); }, true},
      {"a link the walk found removed", [&] { ::unlink(found.c_str()); }, true},
      {"a link to a folder moved in",
       [&] {
         link(root_ / "target", root_ / "outside");
         std::rename((root_ / "outside").c_str(), (in + "moved").c_str());
       },
       true},
      {"that link renamed away", [&] { std::rename((in + "moved").c_str(), (in + "m2").c_str()); },
       true},
      {"a link to a file", [&] { link(in + "old.url", in + "file-link"); }, false},
      {"that link removed", [&] { ::unlink((in + "file-link").c_str()); }, false},
      {"a link to nothing", [&] { link(root_ / "missing", in + "dangling"); }, false},
      {"a hidden link to a folder", [&] { link(root_ / "target", in + ".hidden"); }, false},
  };
  for (const Row& row : rows) {
    row.change();
    EXPECT_EQ(watch_->Wait(row.told ? kTold : kQuiet, {}),
              row.told ? WatchWait::kChange : WatchWait::kTimeout)
        << row.what;
    while (watch_->Wait(milliseconds(0), {}) == WatchWait::kChange) {
    }
  }
}

// The files given to ignore, the program's own page and export, are never
// told of, written as the program writes them (a hidden temporary renamed
// over them) or left half-written, and whichever path names their folder.
TEST_F(FolderWatchTest, NeverTellsOfTheFilesItIgnores) {
  std::filesystem::create_directory_symlink(folder_, root_ / "alias");
  watch_->Ignore(
      {FindFileInFolder(folder_ + "/export.url"), FindFileInFolder(root_ / "alias/page.url")});
  PosixFileSystem fs;
  const auto replace = [&fs](const std::string& path, bool commit) {
    std::unique_ptr<ReplacementFile> file;
    ASSERT_TRUE(fs.BeginReplace(path, &file).ok()) << path;
    file->Write("[InternetShortcut]\nURL=http://own.example/\n");
    if (commit) {
      ASSERT_TRUE(file->Commit().ok()) << path;
    }
  };
  const struct Row {
    const char* what;
    std::function<void()> change;
    bool told;
  } rows[] = {
      {"the export written", [&] { replace(folder_ + "/export.url", true); }, false},
      {"the export written again", [&] { replace(folder_ + "/export.url", true); }, false},
      {"the page, named through another path", [&] { replace(folder_ + "/page.url", true); },
       false},
      {"a write given up, leaving no temporary", [&] { replace(folder_ + "/other.url", false); },
       false},
      {"another shortcut beside them", [&] { replace(folder_ + "/other.url", true); }, true},
  };
  for (const Row& row : rows) {
    row.change();
    EXPECT_EQ(watch_->Wait(row.told ? kTold : kQuiet, {}),
              row.told ? WatchWait::kChange : WatchWait::kTimeout)
        << row.what;
    while (watch_->Wait(milliseconds(0), {}) == WatchWait::kChange) {
    }
  }
}

TEST_F(FolderWatchTest, WatchesExactlyTheFoldersGivenAndWakes) {
  const std::string sub = folder_ + "/sub";
  std::size_t added = 0;
  ASSERT_TRUE(watch_->Watch({folder_, sub}, &added).ok());
  EXPECT_EQ(added, 1u);
  testing::WriteFile(sub + "/a.url", "x");
  EXPECT_EQ(watch_->Wait(kTold, {}), WatchWait::kChange);

  // Renamed, the subfolder is watched again under its new name, and the
  // old name is let go.
  const std::string moved = folder_ + "/moved";
  ASSERT_EQ(std::rename(sub.c_str(), moved.c_str()), 0);
  EXPECT_EQ(watch_->Wait(kTold, {}), WatchWait::kChange);
  ASSERT_TRUE(watch_->Watch({folder_, moved}, &added).ok());
  EXPECT_EQ(added, 1u);
  testing::WriteFile(moved + "/b.url", "x");
  EXPECT_EQ(watch_->Wait(kTold, {}), WatchWait::kChange);

  ASSERT_TRUE(watch_->Watch({folder_}, &added).ok());
  EXPECT_EQ(added, 0u);
  testing::WriteFile(moved + "/c.url", "x");
  EXPECT_EQ(watch_->Wait(kQuiet, {}), WatchWait::kTimeout);

  // A folder that is not there is left out without failing the others.
  ASSERT_TRUE(watch_->Watch({folder_, root_ / "missing"}, &added).ok());
  EXPECT_EQ(added, 0u);

  // Of the descriptors given, the one readable wakes it, and it says which.
  int stop[2], reload[2];
  ASSERT_EQ(::pipe(stop), 0);
  ASSERT_EQ(::pipe(reload), 0);
  const FileDescriptor stop_read(stop[0]), stop_write(stop[1]);
  const FileDescriptor reload_read(reload[0]), reload_write(reload[1]);
  const std::vector<WakeHandle> wake_fds = {stop_read.get(), -1, reload_read.get()};
  std::size_t woken = 9;
  EXPECT_EQ(watch_->Wait(kQuiet, wake_fds, &woken), WatchWait::kTimeout);
  ASSERT_EQ(::write(reload_write.get(), "x", 1), 1);
  EXPECT_EQ(watch_->Wait(kTold, wake_fds, &woken), WatchWait::kWake);
  EXPECT_EQ(woken, 2u);
  ASSERT_EQ(::write(stop_write.get(), "x", 1), 1);
  EXPECT_EQ(watch_->Wait(kTold, wake_fds, &woken), WatchWait::kWake);
  EXPECT_EQ(woken, 0u);
}

TEST_F(FolderWatchTest, TellsOfTheWatchedFolderGoing) {
  std::filesystem::remove_all(folder_);
  EXPECT_EQ(watch_->Wait(kTold, {}), WatchWait::kChange);
  while (watch_->Wait(milliseconds(0), {}) == WatchWait::kChange) {
  }
  // Back again at the same path, it is a new folder to watch.
  testing::MakeFolder(folder_);
  std::size_t added = 0;
  ASSERT_TRUE(watch_->Watch({folder_}, &added).ok());
  EXPECT_EQ(added, 1u);
  testing::WriteFile(folder_ + "/a.url", "x");
  EXPECT_EQ(watch_->Wait(kTold, {}), WatchWait::kChange);
}

}  // namespace
}  // namespace linkloom
