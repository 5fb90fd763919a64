/*
 * Checks the path functions against real files, folders, pipes and links made in a temporary
 * folder. The same expectations hold on each run because the tests make what they look at, apart
 * from /dev/null. The last test changes TMPDIR and so hands its body to InChild, which gives back
 * a description of the first problem.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

TEST(PathsTest, TellsWhatIsAtAPath) {
  const testing::TempDir dir;
  std::ofstream(dir / "file") << "x";
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The target is relative to the link's own folder, where nothing is named "gone".
  ASSERT_EQ(::symlink("gone", (dir / "dangling").c_str()), 0);
  struct Row {
    std::string path;
    bool exists, missing, device_or_pipe;
  };
  // Existing and missing are not opposites: the last row is neither, since stat fails there with
  // ENOTDIR rather than ENOENT.
  const Row rows[] = {
      {dir / "file", true, false, false},
      {dir / "folder", true, false, false},
      {dir / "fifo", true, false, true},
      {"/dev/null", true, false, true},
      {dir / "gone", false, true, false},
      {dir / "dangling", false, true, false},     // a link is followed
      {dir / "file/below", false, false, false},  // not a folder: not told missing
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PathExists(row.path), row.exists) << row.path;
    EXPECT_EQ(PathIsMissing(row.path), row.missing) << row.path;
    EXPECT_EQ(IsDeviceOrPipe(row.path), row.device_or_pipe) << row.path;
  }
}

TEST(PathsTest, WritableOrTheSystemsReason) {
  const testing::TempDir dir;
  std::ofstream(dir / "file") << "x";
  EXPECT_TRUE(CheckWritable(dir / "file").ok());
  EXPECT_TRUE(CheckWritable(dir.path()).ok());
  const Status gone = CheckWritable(dir / "gone");
  EXPECT_FALSE(gone.ok());
  // Comparing with the text for ENOENT shows that the system's own error was passed on, not a
  // general failure.
  EXPECT_EQ(gone.reason(), Status::FromErrno(ENOENT).reason());
}

// Each folder is new, named after the prefix, in the temporary folder; with
// no temporary folder to make it in, none is made and the failure says why.
TEST(PathsTest, MakesANewTemporaryFolderEachTime) {
  // setenv acts on the whole process, so the new TMPDIR must not reach other tests. An empty
  // result means that all steps passed.
  EXPECT_EQ(testing::InChild([]() -> std::string {
              const testing::TempDir dir;
              if (::setenv("TMPDIR", dir.path().c_str(), 1) != 0) return "cannot set TMPDIR";
              std::string first, second;
              if (!MakeTemporaryFolder("linkloom-", &first).ok()) return "no first folder";
              if (!MakeTemporaryFolder("linkloom-", &second).ok()) return "no second folder";
              // Both calls use one prefix, so only the generated ending can tell the folders
              // apart.
              if (first == second) return "the same folder twice: " + first;
              for (const std::string& folder : {first, second}) {
                if (!folder.starts_with(dir / "linkloom-")) return "made elsewhere: " + folder;
                if (!std::filesystem::is_directory(folder)) return "no folder at " + folder;
              }
              if (::setenv("TMPDIR", (dir / "gone").c_str(), 1) != 0) return "cannot set TMPDIR";
              // Starts non-empty to show that a failed call clears the caller's string instead of
              // leaving an old path in it.
              std::string none = "unchanged";
              const Status failed = MakeTemporaryFolder("linkloom-", &none);
              if (failed.ok() || failed.reason().empty()) return "made without a temporary folder";
              if (!none.empty()) return "a path for a failure: " + none;
              return "";
            }),
            "");
}

}  // namespace
}  // namespace linkloom
