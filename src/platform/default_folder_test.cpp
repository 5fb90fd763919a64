/*
 * Points HOME at a temporary folder and asks again as Favorites is missing, a file, then a folder.
 */
#include "platform/default_folder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "testing/test_support.h"

namespace linkloom {
namespace {

TEST(DefaultFolderTest, FavoritesWhenItIsAFolderElseHome) {
  testing::TempDir home;
  const testing::ScopedEnvironment environment({{"HOME", home.path()}});
  EXPECT_EQ(DefaultFolder(), home.path());
  testing::WriteFile(home / "Favorites", "a file, not a folder");
  EXPECT_EQ(DefaultFolder(), home.path());
  // The file has to go first: no folder can be made under a name in use.
  std::remove((home / "Favorites").c_str());
  testing::MakeFolder(home / "Favorites");
  EXPECT_EQ(DefaultFolder(), home / "Favorites");
}

}  // namespace
}  // namespace linkloom
