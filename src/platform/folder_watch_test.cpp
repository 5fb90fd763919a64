#include "platform/folder_watch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/file_descriptor.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using std::chrono::milliseconds;

// How long a change takes to be told at most, and how long a test waits to
// be sure that nothing is told.
constexpr milliseconds kTold{5000};
constexpr milliseconds kQuiet{150};

class FolderWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeFolder(folder_);
    testing::WriteFile(folder_ + "/old.url", "[InternetShortcut]\n");
    testing::MakeFolder(folder_ + "/sub");
    ASSERT_TRUE(OpenInotifyFolderWatch({".url", ".webloc"}, &watch_).ok());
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
    EXPECT_EQ(watch_->Wait(row.told ? kTold : kQuiet, -1),
              row.told ? WatchWait::kChange : WatchWait::kTimeout)
        << row.what;
    while (watch_->Wait(milliseconds(0), -1) == WatchWait::kChange) {
    }
  }
}

TEST_F(FolderWatchTest, WatchesExactlyTheFoldersGivenAndWakes) {
  const std::string sub = folder_ + "/sub";
  std::size_t added = 0;
  ASSERT_TRUE(watch_->Watch({folder_, sub}, &added).ok());
  EXPECT_EQ(added, 1u);
  testing::WriteFile(sub + "/a.url", "x");
  EXPECT_EQ(watch_->Wait(kTold, -1), WatchWait::kChange);

  // Renamed, the subfolder is watched again under its new name, and the
  // old name is let go.
  const std::string moved = folder_ + "/moved";
  ASSERT_EQ(std::rename(sub.c_str(), moved.c_str()), 0);
  EXPECT_EQ(watch_->Wait(kTold, -1), WatchWait::kChange);
  ASSERT_TRUE(watch_->Watch({folder_, moved}, &added).ok());
  EXPECT_EQ(added, 1u);
  testing::WriteFile(moved + "/b.url", "x");
  EXPECT_EQ(watch_->Wait(kTold, -1), WatchWait::kChange);

  ASSERT_TRUE(watch_->Watch({folder_}, &added).ok());
  EXPECT_EQ(added, 0u);
  testing::WriteFile(moved + "/c.url", "x");
  EXPECT_EQ(watch_->Wait(kQuiet, -1), WatchWait::kTimeout);

  // A folder that is not there is left out without failing the others.
  ASSERT_TRUE(watch_->Watch({folder_, root_ / "missing"}, &added).ok());
  EXPECT_EQ(added, 0u);

  int wake[2];
  ASSERT_EQ(::pipe(wake), 0);
  const FileDescriptor read_end(wake[0]), write_end(wake[1]);
  EXPECT_EQ(watch_->Wait(kQuiet, read_end.get()), WatchWait::kTimeout);
  ASSERT_EQ(::write(write_end.get(), "x", 1), 1);
  EXPECT_EQ(watch_->Wait(kTold, read_end.get()), WatchWait::kWake);
}

TEST_F(FolderWatchTest, TellsOfTheWatchedFolderGoing) {
  std::filesystem::remove_all(folder_);
  EXPECT_EQ(watch_->Wait(kTold, -1), WatchWait::kChange);
  while (watch_->Wait(milliseconds(0), -1) == WatchWait::kChange) {
  }
  // Back again at the same path, it is a new folder to watch.
  testing::MakeFolder(folder_);
  std::size_t added = 0;
  ASSERT_TRUE(watch_->Watch({folder_}, &added).ok());
  EXPECT_EQ(added, 1u);
  testing::WriteFile(folder_ + "/a.url", "x");
  EXPECT_EQ(watch_->Wait(kTold, -1), WatchWait::kChange);
}

}  // namespace
}  // namespace linkloom
