/*
 * Runs the folder lookups under replaced environment variables, so that the expected paths do not
 * depend on the settings of the user running the tests.
 */
#include "platform/default_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "testing/test_support.h"

namespace linkloom {
namespace {

TEST(DefaultFolderTest, FavoritesWhenItIsAFolderElseHome) {
  testing::TempDir home;
  const testing::ScopedEnvironment environment({{"HOME", home.path()}});
  EXPECT_EQ(DefaultFolder(), home.path());
  // The name now exists, so a check for existence alone would wrongly pick it over the home
  // folder.
  testing::WriteFile(home / "Favorites", "a file, not a folder");
  EXPECT_EQ(DefaultFolder(), home.path());
  // The file has to go before a folder can take its name.
  std::remove((home / "Favorites").c_str());
  testing::MakeFolder(home / "Favorites");
  EXPECT_EQ(DefaultFolder(), home / "Favorites");
}

TEST(DefaultFolderTest, TheCacheFolderFollowsXdgCacheHomeWhenItIsAbsolute) {
  const struct {
    std::optional<std::string> xdg_cache_home;
    const char* folder;
  } rows[] = {
      {"/srv/cache", "/srv/cache/linkloom"},
      {std::nullopt, "/home/tester/.cache/linkloom"},
      {"", "/home/tester/.cache/linkloom"},
      {"relative/cache", "/home/tester/.cache/linkloom"},
  };
  for (const auto& row : rows) {
    // CacheFolder only joins text, so the paths in the rows need not exist.
    const testing::ScopedEnvironment environment(
        {{"HOME", "/home/tester"}, {"XDG_CACHE_HOME", row.xdg_cache_home}});
    EXPECT_EQ(CacheFolder(), row.folder) << row.xdg_cache_home.value_or("unset");
  }
}

}  // namespace
}  // namespace linkloom
