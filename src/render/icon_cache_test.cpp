/*
 * Checks the cache's file names, its reads through an in-memory file system, and the age limit.
 * The name rows fix which addresses share a file and which have none. The read test stores files
 * under names written out by hand and looks them up by address, so it also ties the readers to the
 * naming. Times are passed in as plain values, so no test depends on the real clock.
 */
#include "render/icon_cache.h"

#include <gtest/gtest.h>

#include "render/icon_image.h"
#include "testing/memory_file_system.h"

namespace linkloom {
namespace {

TEST(IconCacheTest, EachSiteHasOneFileNamedBySchemeHostAndPort) {
  const struct {
    const char* address;
    std::optional<std::string> name;
  } rows[] = {
      {"https://Example.COM/a/b?c#d", "https_example.com_443"},
      {"HTTP://example.com", "http_example.com_80"},
      {"http://example.com:8080/", "http_example.com_8080"},
      {"http://example.com:080/", "http_example.com_80"},
      {"http://example.com:/", "http_example.com_80"},
      {"http://user:pw@example.com:81/", "http_example.com_81"},
      {"http://[::1]:9000/x", "http_%5B%3A%3A1%5D_9000"},
      {"http://[::1]/x", "http_%5B%3A%3A1%5D_80"},
      {"http://b\xC3\xBC"
       "cher.example/",
       "http_b%C3%BCcher.example_80"},
      {"http://a_b.example/", "http_a%5Fb.example_80"},
      {"http://../", "http_.._80"},
      {"http://example.com:99999/", std::nullopt},
      {"http://example.com:8x/", std::nullopt},
      {"http://[::1/", std::nullopt},
      {"http:///path", std::nullopt},
      {"ftp://example.com/", std::nullopt},
      {"mailto:me@example.com", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(IconCacheName(row.address), row.name) << row.address;
}

TEST(IconCacheTest, AnEntryIsReadWithTheTimeItWasFetched) {
  testing::MemoryFileSystem fs;
  const std::string folder = IconCacheFolder("/home/me/.cache/linkloom");
  EXPECT_EQ(ReadCachedIcon(fs, folder, "https://example.com/"), std::nullopt) << "no folder yet";

  fs.AddFolder(folder);
  fs.AddFile(folder + "/https_example.com_443", "GIF89a", FileTime{1000, 0});
  fs.AddFile(folder + "/http_none.example_80", "", FileTime{2000, 0});
  // One byte more than the limit given to the file system's read, so the lookup below finds
  // nothing, just as for a site without a file.
  fs.AddFile(folder + "/http_big.example_80", std::string(kMostIconBytes + 1, 'x'));

  // Neither the capitals nor the path matter: this address also leads to "https_example.com_443".
  const std::optional<CachedIcon> icon = ReadCachedIcon(fs, folder, "https://EXAMPLE.com/page");
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->bytes, "GIF89a");
  EXPECT_EQ(icon->fetched, (FileTime{1000, 0}));

  const std::optional<CachedIcon> none = ReadCachedIcon(fs, folder, "http://none.example/");
  ASSERT_TRUE(none.has_value()) << "a site found to have no icon";
  EXPECT_EQ(none->bytes, "");

  EXPECT_EQ(ReadCachedIcon(fs, folder, "http://big.example/"), std::nullopt);
  EXPECT_EQ(ReadCachedIcon(fs, folder, "http://other.example/"), std::nullopt);
}

TEST(IconCacheTest, AnEntryIsKeptForThirtyDays) {
  // The limit is 30 * 24 * 60 * 60 = 2,592,000 seconds, so this icon is fresh up to second
  // 3,591,999 and stale from 3,592,000 on.
  const CachedIcon icon{"GIF89a", FileTime{1'000'000, 0}};
  const struct {
    std::int64_t now;
    bool fresh;
  } rows[] = {
      {1'000'000, true},
      {1'000'000 + kIconKeptSeconds - 1, true},
      {1'000'000 + kIconKeptSeconds, false},
      {999'999, false},  // fetched in the future: the clock was changed since
  };
  for (const auto& row : rows) EXPECT_EQ(IsFresh(icon, FileTime{row.now, 0}), row.fresh) << row.now;
  // Taken as second 0, the fetch would be 1,000,000 seconds old and within the limit; it is the
  // unknown time that makes this icon stale.
  EXPECT_FALSE(IsFresh(CachedIcon{"GIF89a", FileTime{}}, FileTime{1'000'000, 0}));
}

}  // namespace
}  // namespace linkloom
