#include "platform/default_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/test_support.h"

namespace linkloom {
namespace {

TEST(DefaultFolderTest, FavoritesWhenItIsAFolderElseHome) {
  testing::TempDir home;
  const char* saved = std::getenv("HOME");
  const std::string saved_home = saved == nullptr ? "" : saved;
  ::setenv("HOME", home.path().c_str(), 1);
  EXPECT_EQ(DefaultFolder(), home.path());
  testing::WriteFile(home / "Favorites", "a file, not a folder");
  EXPECT_EQ(DefaultFolder(), home.path());
  std::remove((home / "Favorites").c_str());
  testing::MakeFolder(home / "Favorites");
  EXPECT_EQ(DefaultFolder(), home / "Favorites");
  ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace linkloom
