#include "platform/folder_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/file_system.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using std::chrono::milliseconds;
using testing::NativePath;

// How long a change takes to be told at most.
constexpr milliseconds kTold{5000};

void Rename(const std::string& from, const std::string& to) {
  std::filesystem::rename(NativePath(from), NativePath(to));
}
void Remove(const std::string& path) { std::filesystem::remove(NativePath(path)); }
// Moves the file's time an hour on, as touch does.
void Touch(const std::string& path) {
  const std::filesystem::path native = NativePath(path);
  std::filesystem::last_write_time(
      native, std::filesystem::last_write_time(native) + std::chrono::hours(1));
}
void LinkFolder(const std::string& target, const std::string& path) {
  std::filesystem::create_directory_symlink(NativePath(target), NativePath(path));
}
void Link(const std::string& target, const std::string& path) {
  std::filesystem::create_symlink(NativePath(target), NativePath(path));
}

// Another path that leads to `folder`: a link to it; on Windows, whose
// names ignore letter case (and where Wine makes no links), its name in
// capitals.
std::string AnotherPathOf(const std::string& folder, const std::string& link) {
#ifdef _WIN32
  (void)link;
  std::string name(LastComponent(folder));
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return JoinPath(FolderOfPath(folder), name);
#else
  LinkFolder(folder, link);
  return link;
#endif
}

// A folder "tree" with a shortcut and a subfolder, watched alone. What a
// case says is not told is shown so without waiting for time to pass: a
// change in a folder of its own that a second watch waits for comes after
// every change made before it, so once that one is told, so is every
// change before it (inotify and Windows' changes, Wine's too, are told in
// the order they happen).
class FolderWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeFolder(folder_);
    testing::WriteFile(folder_ + "/old.url", "[InternetShortcut]\n");
    testing::MakeFolder(folder_ + "/sub");
    testing::MakeFolder(fence_);
    ASSERT_TRUE(OpenSystemFolderWatch({".url", ".webloc"}, &watch_).ok());
    ASSERT_TRUE(OpenSystemFolderWatch({".url"}, &fence_watch_).ok());
    ASSERT_TRUE(fence_watch_->Watch({fence_}, nullptr).ok());
    std::size_t added = 0;
    ASSERT_TRUE(watch_->Watch({folder_}, &added).ok());
    EXPECT_EQ(added, 1u);
  }

  // Waits until every change made so far has reached the watch.
  void Settle() {
    testing::WriteFile(fence_ + "/" + std::to_string(fences_++) + ".url", "x");
    ASSERT_EQ(fence_watch_->Wait(kTold, {}), WatchWait::kChange);
    while (fence_watch_->Wait(milliseconds(0), {}) == WatchWait::kChange) {
    }
  }

  // Whether the watch tells of a change: it waits for one that should be
  // told; one that should not is not told once every change has reached
  // it. What is left to tell is taken, for the next change.
  WatchWait Told(bool expected) {
    WatchWait told = expected ? watch_->Wait(kTold, {}) : WatchWait::kTimeout;
    Settle();
    if (!expected) told = watch_->Wait(milliseconds(0), {});
    while (watch_->Wait(milliseconds(0), {}) == WatchWait::kChange) {
    }
    return told;
  }

  struct Row {
    const char* what;
    std::function<void()> change;
    bool told;
  };
  void ExpectTold(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      row.change();
      EXPECT_EQ(Told(row.told), row.told ? WatchWait::kChange : WatchWait::kTimeout) << row.what;
    }
  }

  testing::TempDir root_;
  const std::string folder_ = root_ / "tree";
  const std::string fence_ = root_ / "fence";
  std::unique_ptr<FolderWatch> watch_, fence_watch_;
  int fences_ = 0;
};

TEST_F(FolderWatchTest, TellsOfShortcutsAndFoldersAlone) {
  const std::string in = folder_ + "/";
  ExpectTold({
      {"a shortcut added", [&] { testing::WriteFile(in + "new.url", "x"); }, true},
      {"another kind, in capitals", [&] { testing::WriteFile(in + "NEW.WEBLOC", "x"); }, true},
      {"a shortcut written", [&] { testing::WriteFile(in + "old.url", "y"); }, true},
      {"a shortcut touched", [&] { Touch(in + "old.url"); }, true},
      {"a shortcut renamed", [&] { Rename(in + "new.url", in + "b.url"); }, true},
      {"a shortcut removed", [&] { Remove(in + "b.url"); }, true},
      {"a folder added", [&] { testing::MakeFolder(in + "folder"); }, true},
      {"a folder renamed", [&] { Rename(in + "folder", in + "f2"); }, true},
      {"a folder removed", [&] { Remove(in + "f2"); }, true},
      {"another file", [&] { testing::WriteFile(in + "links.htm", "x"); }, false},
      {"an editor's temporary file", [&] { testing::WriteFile(in + "old.url~", "x"); }, false},
      {"a hidden shortcut", [&] { testing::WriteFile(in + ".hidden.url", "x"); }, false},
      {"a hidden folder", [&] { testing::MakeFolder(in + ".git"); }, false},
      {"a shortcut in an unwatched subfolder", [&] { testing::WriteFile(in + "sub/a.url", "x"); },
       false},
  });
}

// Told like folders: a link to a folder coming, and one going that the
// walk found or that came since; not a link to anything else.
TEST_F(FolderWatchTest, TellsOfLinksToFoldersComingAndGoing) {
  testing::MakeFolder(root_ / "target");
  const std::string in = folder_ + "/";
  const std::string found = in + "found";  // there before the watch, known from the walk
  LinkFolder(root_ / "target", found);
  (void)Told(true);
  watch_->KnowSubfolders({found, in + "sub"});
  ExpectTold({
      {"a link to a folder added", [&] { LinkFolder(root_ / "target", in + "linked"); }, true},
      {"that link removed", [&] { Remove(in + "linked"); }, true},
      {"a link the walk found removed", [&] { Remove(found); }, true},
      {"a link to a folder moved in",
       [&] {
         LinkFolder(root_ / "target", root_ / "outside");
         Rename(root_ / "outside", in + "moved");
       },
       true},
      {"that link renamed away", [&] { Rename(in + "moved", in + "m2"); }, true},
      {"a link to a file", [&] { Link(in + "old.url", in + "file-link"); }, false},
      {"that link removed", [&] { Remove(in + "file-link"); }, false},
      {"a link to nothing", [&] { Link(root_ / "missing", in + "dangling"); }, false},
      {"a hidden link to a folder", [&] { LinkFolder(root_ / "target", in + ".hidden"); }, false},
  });
}

// The files given to ignore, the program's own page and export, are never
// told of, written as the program writes them (a hidden temporary renamed
// over them) or left half-written, and whichever path names their folder.
TEST_F(FolderWatchTest, NeverTellsOfTheFilesItIgnores) {
  const std::string alias = AnotherPathOf(folder_, root_ / "alias");
  watch_->Ignore(
      {FindFileInFolder(folder_ + "/export.url"), FindFileInFolder(JoinPath(alias, "page.url"))});
  SystemFileSystem fs;
  const auto replace = [&fs](const std::string& path, bool commit) {
    std::unique_ptr<ReplacementFile> file;
    ASSERT_TRUE(fs.BeginReplace(path, &file).ok()) << path;
    file->Write("[InternetShortcut]\nURL=http://own.example/\n");
    if (commit) {
      ASSERT_TRUE(file->Commit().ok()) << path;
    }
  };
  ExpectTold({
      {"the export written", [&] { replace(folder_ + "/export.url", true); }, false},
      {"the export written again", [&] { replace(folder_ + "/export.url", true); }, false},
      {"the page, named through another path", [&] { replace(folder_ + "/page.url", true); },
       false},
      {"a write given up, leaving no temporary", [&] { replace(folder_ + "/other.url", false); },
       false},
      {"another shortcut beside them", [&] { replace(folder_ + "/other.url", true); }, true},
  });
}

TEST_F(FolderWatchTest, WatchesExactlyTheFoldersGivenAndWakes) {
  const std::string sub = folder_ + "/sub";
  std::size_t added = 0;
  ASSERT_TRUE(watch_->Watch({folder_, sub}, &added).ok());
  EXPECT_EQ(added, 1u);
  testing::WriteFile(sub + "/a.url", "x");
  EXPECT_EQ(Told(true), WatchWait::kChange);

  // Renamed, the subfolder is watched again under its new name, and the
  // old name is let go.
  const std::string moved = folder_ + "/moved";
  Rename(sub, moved);
  EXPECT_EQ(Told(true), WatchWait::kChange);
  ASSERT_TRUE(watch_->Watch({folder_, moved}, &added).ok());
  EXPECT_EQ(added, 1u);
  testing::WriteFile(moved + "/b.url", "x");
  EXPECT_EQ(Told(true), WatchWait::kChange);

  ASSERT_TRUE(watch_->Watch({folder_}, &added).ok());
  EXPECT_EQ(added, 0u);
  testing::WriteFile(moved + "/c.url", "x");
  EXPECT_EQ(Told(false), WatchWait::kTimeout);

  // A folder that is not there is left out without failing the others.
  ASSERT_TRUE(watch_->Watch({folder_, root_ / "missing"}, &added).ok());
  EXPECT_EQ(added, 0u);

  // Of the handles given, the one ready wakes it, and it says which.
  testing::TestWake stop, reload;
  const std::vector<WakeHandle> wake = {stop.handle(), -1, reload.handle()};
  std::size_t woken = 9;
  EXPECT_EQ(watch_->Wait(milliseconds(0), wake, &woken), WatchWait::kTimeout);
  reload.Set();
  EXPECT_EQ(watch_->Wait(kTold, wake, &woken), WatchWait::kWake);
  EXPECT_EQ(woken, 2u);
  stop.Set();
  EXPECT_EQ(watch_->Wait(kTold, wake, &woken), WatchWait::kWake);
  EXPECT_EQ(woken, 0u);
}

// Removed or moved away, the watched folder is a change; back at its path,
// it is a folder to watch anew.
TEST_F(FolderWatchTest, TellsOfTheWatchedFolderGoing) {
  const std::string aside = root_ / "aside";
  const struct Going {
    const char* what;
    std::function<void()> go;
  } ways[] = {
      {"moved away", [&] { Rename(folder_, aside); }},
      {"removed", [&] { std::filesystem::remove_all(NativePath(folder_)); }},
  };
  for (const Going& way : ways) {
    way.go();
    EXPECT_EQ(Told(true), WatchWait::kChange) << way.what;
    ASSERT_TRUE(watch_->Watch({}, nullptr).ok());
    testing::MakeFolder(folder_);
    std::size_t added = 0;
    ASSERT_TRUE(watch_->Watch({folder_}, &added).ok());
    EXPECT_EQ(added, 1u) << way.what;
    testing::WriteFile(folder_ + "/a.url", "x");
    EXPECT_EQ(Told(true), WatchWait::kChange) << way.what;
  }
}

}  // namespace
}  // namespace linkloom
