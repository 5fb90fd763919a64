#include <gtest/gtest.h>

#include "platform/path_text.h"

namespace linkloom {
namespace {

TEST(PathTextTest, WindowsPathsStartAtADriveOrAShareAndJoinWithBackslashes) {
  struct Case {
    const char* path;
    std::size_t root;
    const char* last;
    const char* folder;
    const char* normal;
  };
  const Case cases[] = {
      {"C:\\", 3, "C:\\", "C:\\", "C:\\"},
      {"C:\\a", 3, "a", "C:\\", "C:\\a"},
      {"c:/a/b", 3, "b", "c:/a", "c:\\a\\b"},
      {"C:\\a\\.\\b\\..\\c", 3, "c", "C:\\a\\.\\b\\..", "C:\\a\\c"},
      {"C:\\a\\\\b\\", 3, "", "C:\\a\\\\b", "C:\\a\\b"},
      {"C:\\..", 3, "..", "C:\\", "C:\\"},
      {"\\\\server\\share\\a", 15, "a", "\\\\server\\share\\", "\\\\server\\share\\a"},
      {"\\\\server\\share\\", 15, "\\\\server\\share\\", "\\\\server\\share\\",
       "\\\\server\\share\\"},
      {"C:a", 0, "C:a", "", "C:a"},  // relative to drive C's current folder
      {"a\\b", 0, "b", "a", "a\\b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RootLength(c.path), c.root) << c.path;
    EXPECT_EQ(IsAbsolutePath(c.path), c.root > 0) << c.path;
    EXPECT_EQ(LastComponent(c.path), c.last) << c.path;
    EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
    EXPECT_EQ(NormalPath(c.path), c.normal) << c.path;
  }
  EXPECT_EQ(JoinPath("C:\\", "a"), "C:\\a");
  EXPECT_EQ(JoinPath("C:\\x", "a"), "C:\\x\\a");
  EXPECT_EQ(JoinPath("C:/x/", "a"), "C:/x/a");
  EXPECT_TRUE(IsPathSeparator('/'));
}

}  // namespace
}  // namespace linkloom
