// The file system's services on paths longer than the system lets one path
// be (PATH_MAX), as a deep tree of shortcuts gives.

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/fields.h"
#include "platform/file_system.h"
#include "testing/fault_support.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using Names = std::vector<std::string>;

// Names of folders that put the deepest of them at exactly `length` bytes
// below `base`: 200-byte names, the last one shorter.
Names NamesForLength(const std::string& base, std::size_t length) {
  Names names;
  std::size_t total = base.size();
  while (total < length) {
    const std::size_t room = length - total - 1;  // after the "/"
    const std::size_t size = room > 255 ? std::min<std::size_t>(200, room - 1) : room;
    names.push_back(std::string(size, static_cast<char>('a' + names.size() % 26)));
    total += 1 + size;
  }
  return names;
}

TEST(LongPathTest, FoldersAndFilesBeyondThePathLimitAreEnteredListedAndRead) {
  const std::size_t lengths[] = {PATH_MAX - 1, PATH_MAX,         PATH_MAX + 1,     2 * PATH_MAX - 1,
                                 2 * PATH_MAX, 2 * PATH_MAX + 1, 3 * PATH_MAX + 77};
  for (const std::size_t length : lengths) {
    SCOPED_TRACE("a folder path of " + std::to_string(length) + " bytes");
    testing::DeepTempDir dir;
    const Names names = NamesForLength(dir.path(), length);
    testing::MakeFolderChain(dir.path(), names, "a.url",
                             [](int) { return std::string("URL=http://deep.example/\r\n"); });
    std::string folder = dir.path();
    for (const std::string& name : names) folder = JoinPath(folder, name);
    ASSERT_EQ(folder.size(), length);
    PosixFileSystem fs;
    FolderId id;
    EXPECT_TRUE(fs.EnterableFolder(folder, &id).ok());
    EXPECT_NE(id.inode, 0u);
    for (const std::string& shown : {folder, folder + "/"}) {
      Status status;
      const std::unique_ptr<WalkFolder> open = fs.OpenFolder(shown, nullptr, &status);
      ASSERT_NE(open, nullptr) << status.reason();
      EXPECT_EQ(open->id(), id);
      FolderListing listing;
      status = fs.ListFolder(*open, shown, &listing);
      EXPECT_TRUE(status.ok()) << status.reason();
      EXPECT_EQ(listing.shortcut_files, Names{"a.url"});
    }
    Names listed;
    Status status = fs.ListSubfolders(JoinPath(folder, ".."), &listed);
    EXPECT_TRUE(status.ok()) << status.reason();
    EXPECT_EQ(listed, Names{names.back()});
    Names lines;
    status = fs.ReadLines(JoinPath(folder, "a.url"),
                          [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_TRUE(status.ok()) << status.reason();
    EXPECT_EQ(lines, Names{"URL=http://deep.example/"});

    DriveTable drives({}, dir.path());
    FolderList list(fs, drives);
    const std::string parent = folder.substr(0, folder.rfind('/'));
    status = list.SetPath(parent);
    EXPECT_TRUE(status.ok()) << status.reason();
    EXPECT_EQ(list.Path(), parent);
    ASSERT_EQ(list.ListCount(), 1u);
    EXPECT_EQ(list.List(0), folder);
  }
}

}  // namespace
}  // namespace linkloom
