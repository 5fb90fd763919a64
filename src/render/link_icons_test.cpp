#include "render/link_icons.h"

#include <gtest/gtest.h>

#include "platform/path_text.h"
#include "render/icon_cache.h"
#include "testing/test_support.h"
#include "walk/catalog_builder.h"

namespace linkloom {
namespace {

bool PosixPaths() { return PathSeparator() == '/'; }

// A folder that is absolute on this system.
std::string Home() { return PosixPaths() ? "/home/me" : "C:\\Users\\me"; }

TEST(LinkIconsTest, OnlyALocalIcoPngOrGifFileIsEmbeddedFromAShortcut) {
  const std::string shortcut = NormalPath(Home() + "/Favorites/News/Paper.url");
  const std::string news = NormalPath(Home() + "/Favorites/News");
  const std::string file_address_root = PosixPaths() ? "file://" : "file:///C:";
  const std::string home_in_address = PosixPaths() ? "/home/me" : "/Users/me";
  const struct {
    std::string icon_file;
    std::string path;  // empty: not embedded
  } rows[] = {
      {"", ""},
      {"http://paper.example/favicon.ico", ""},
      {"HTTPS://paper.example/a.png", ""},
      {NormalPath(Home() + "/icons/a.ico"), NormalPath(Home() + "/icons/a.ico")},
      {"paper.PNG", NormalPath(news + "/paper.PNG")},
      {"../../icons/b.gif", NormalPath(Home() + "/icons/b.gif")},
      {"a.bmp", ""},
      {"C:\\Windows\\System32\\shell32.dll", ""},
      // A Windows drive's icon names no file where paths do not start at drives.
      {"C:\\icons\\a.ico", PosixPaths() ? "" : "C:\\icons\\a.ico"},
      {"d:a.ico", ""},  // relative to a drive's working folder: none to go by
      {"paper.ico.exe", ""},
      {file_address_root + home_in_address + "/icons/c.gif", NormalPath(Home() + "/icons/c.gif")},
      {"FILE://localhost" + std::string(PosixPaths() ? "" : "/C:") + home_in_address + "/x%20y.ico",
       NormalPath(Home() + "/x y.ico")},
      {"file://server/share/a.ico", ""},
      {file_address_root + home_in_address + "/a%00.ico", ""},
      {file_address_root + home_in_address + "/a%2.ico", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(LocalIconPath(row.icon_file, shortcut), row.path) << row.icon_file;
  }
  if (!PosixPaths()) {
    EXPECT_EQ(LocalIconPath("\\\\server\\share\\a.ico", shortcut), "") << "a network share";
  }
}

TEST(LinkIconsTest, AShortcutsOwnIconComesFirstThenTheCacheForItsSite) {
  const testing::TempDir home;
  SystemFileSystem fs;
  const std::string favorites = home / "Favorites";
  const std::string icons = home / "icons";
  const std::string cache = IconCacheFolder(home / "cache");
  for (const std::string& folder : {favorites, icons, home / "cache", cache}) {
    testing::MakeFolder(folder);
  }
  const std::string ico = std::string("\0\0\1\0\1\0", 6) + "own";
  testing::WriteFile(JoinPath(icons, "own.ico"), ico);
  testing::WriteFile(JoinPath(icons, "page.png"), "<html>not an icon</html>");
  testing::WriteFile(JoinPath(cache, "https_cached.example_443"), "GIF89a-cached");
  testing::WriteFile(JoinPath(cache, "https_none.example_443"), "");

  testing::CatalogBuilder tree(favorites);
  const std::size_t own = tree.Link(0, "Own.url", "https://own.example/", "../icons/own.ico");
  const std::size_t again =
      tree.Link(0, "Again.url", "https://other.example/", JoinPath(icons, "own.ico"));
  const std::size_t bad =
      tree.Link(0, "Bad.url", "https://cached.example/a", JoinPath(icons, "page.png"));
  const std::size_t cached = tree.Link(0, "Cached.url", "https://CACHED.example/b");
  const std::size_t missing =
      tree.Link(0, "Missing.url", "https://none.example/", JoinPath(icons, "gone.ico"));
  const std::size_t plain = tree.Link(0, "Plain.url", "http://unknown.example/");
  tree.Link(0, "Blank.url", "", JoinPath(icons, "own.ico"));

  LinkMarks marks;
  EXPECT_EQ(FindLinkIcons(tree.catalog(), fs, cache, marks), 4u);
  const std::string own_icon = "data:image/x-icon;base64,AAABAAEAb3du";
  EXPECT_EQ(marks.IconOf(own), own_icon);
  EXPECT_EQ(marks.IconOf(again), own_icon);
  EXPECT_EQ(marks.IconOf(bad), marks.IconOf(cached)) << "not an image: the site's icon instead";
  EXPECT_EQ(marks.IconOf(cached), "data:image/gif;base64,R0lGODlhLWNhY2hlZA==");
  EXPECT_EQ(marks.IconOf(missing), "") << "no file, and the site has no icon";
  EXPECT_EQ(marks.IconOf(plain), "");
  EXPECT_EQ(marks.icon_count(), 2u);

  LinkMarks without_cache;
  EXPECT_EQ(FindLinkIcons(tree.catalog(), fs, "", without_cache), 2u);
  EXPECT_EQ(without_cache.IconOf(cached), "");
}

}  // namespace
}  // namespace linkloom
