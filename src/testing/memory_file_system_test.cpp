#include "testing/memory_file_system.h"

#include <gtest/gtest.h>

#include <stdexcept>

// The memory file system's own rules for building and removing, which the
// contract it shares with the POSIX one (file_system_contract_test.cpp) does
// not cover.

namespace linkloom::testing {
namespace {

using Names = std::vector<std::string>;

TEST(MemoryFileSystemTest, BuildsThroughLinksAndRefusesPathsThatCannotTakeAnEntry) {
  MemoryFileSystem fs;
  fs.AddFile("/t/real/a.url", "a");
  fs.AddLink("/t/up/relative", "../real");
  fs.AddFile("/t/up/relative/b.url", "b");
  EXPECT_EQ(fs.Entries("/t/real"), (Names{"a.url", "b.url"}));
  EXPECT_EQ(fs.Contents("/t/up/relative/a.url"), "a");
  EXPECT_EQ(fs.Contents("/t/real"), std::nullopt);

  fs.AddLink("/t/dangling", "/nowhere");
  for (const char* path : {"relative.url", "/t/real/a.url/x", "/t/dangling/x", "/t/../x", "/"}) {
    EXPECT_THROW(fs.AddFile(path, ""), std::invalid_argument) << path;
  }
  EXPECT_THROW(fs.AddFile("/t/real", ""), std::invalid_argument);
  EXPECT_THROW(fs.FailReading("/t/real"), std::invalid_argument);
  EXPECT_THROW(fs.FailEntering("/t/missing"), std::invalid_argument);
}

// What is removed goes with everything below it; a link goes without its
// target; a folder a walk holds open then lists as empty, as on disk.
TEST(MemoryFileSystemTest, RemovedEntriesGoWithAllBelowThem) {
  MemoryFileSystem fs;
  fs.AddFile("/t/a/b/c.url", "c");
  fs.AddLink("/t/link", "/t/a");
  std::unique_ptr<WalkFolder> open;
  ASSERT_TRUE(fs.OpenFolder("/t/a/b", nullptr, &open).ok());
  FolderId a;
  ASSERT_TRUE(fs.EnterableFolder("/t/a", &a).ok());
  ASSERT_NE(fs.OpenParentAgain(*open, a), nullptr);
  fs.Remove("/t/link");
  EXPECT_EQ(fs.Entries("/t/a"), Names{"b"});
  fs.Remove("/t/a");
  EXPECT_EQ(fs.Entries("/t"), Names{});
  FolderListing listing{{"stale"}, {"stale"}};
  EXPECT_TRUE(fs.ListFolder(*open, "/t/a/b", {".url"}, &listing).ok());
  EXPECT_TRUE(listing.shortcut_files.empty());
  EXPECT_EQ(fs.OpenParentAgain(*open, a), nullptr);
  EXPECT_THROW(fs.Remove("/t/a"), std::invalid_argument);
}

}  // namespace
}  // namespace linkloom::testing
