#include <gtest/gtest.h>

#include "platform/path_text.h"

namespace linkloom {
namespace {

TEST(PathTextTest, PosixPathsStartAtSlashAndJoinWithIt) {
  struct Case {
    const char* path;
    std::size_t root;
    const char* last;
    const char* folder;
    const char* normal;
  };
  const Case cases[] = {
      {"/", 1, "/", "/", "/"},
      {"/a", 1, "a", "/", "/a"},
      {"/a/b", 1, "b", "/a", "/a/b"},
      {"/a/./b/../c", 1, "c", "/a/./b/..", "/a/c"},
      {"/a//b/", 1, "", "/a//b", "/a/b"},
      {"a/b", 0, "b", "a", "a/b"},
      {"b", 0, "b", "", "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RootLength(c.path), c.root) << c.path;
    EXPECT_EQ(IsAbsolutePath(c.path), c.root > 0) << c.path;
    EXPECT_EQ(LastComponent(c.path), c.last) << c.path;
    EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
    EXPECT_EQ(NormalPath(c.path), c.normal) << c.path;
  }
  EXPECT_EQ(JoinPath("/", "a"), "/a");
  EXPECT_EQ(JoinPath("/x", "a"), "/x/a");
  EXPECT_EQ(JoinPath("/x/", "a"), "/x/a");
  EXPECT_FALSE(IsPathSeparator('\\'));  // a backslash is a character of a name
}

}  // namespace
}  // namespace linkloom
