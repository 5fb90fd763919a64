/*
 * Checks the icon lookup against real files in temporary folders: which icon paths a shortcut may
 * name, which source wins, and what entries read during a scan change. The tests on files write
 * icons and cache entries to disk, get a catalog from a builder or a scan, let FindLinkIcons fill
 * a LinkMarks and compare the data: addresses in it. The last test runs one catalog through two
 * passes, with and without prefetched entries, and needs equal icons while a counting file system
 * sees no file read in the prefetched pass.
 */
#include "render/link_icons.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/path_text.h"
#include "render/icon_cache.h"
#include "render/icon_image.h"
#include "render/icon_prefetch.h"
#include "testing/test_support.h"
#include "walk/catalog_builder.h"
#include "walk/scan.h"

namespace linkloom {
namespace {

bool PosixPaths() { return PathSeparator() == '/'; }

// A folder that is absolute on this system.
std::string Home() { return PosixPaths() ? "/home/me" : "C:\\Users\\me"; }

// The rows share one shortcut in Favorites/News, so "../../icons/b.gif" climbs two folders and
// lands in Home()'s icons. Of the malformed escapes, "%00" decodes to NUL and "%2." fails because
// the dot is no hex digit; either one voids the whole path.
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
  // The length is given because the bytes start with NUL: built from the bare literal, the string
  // would be empty. Six header bytes and "own" make nine, which encode to the twelve base64
  // characters expected below, without padding.
  const std::string ico = std::string("\0\0\1\0\1\0", 6) + "own";
  testing::WriteFile(JoinPath(icons, "own.ico"), ico);
  // The ending passes the path check, so only the file's bytes can turn it down and send the link
  // on to its site's entry.
  testing::WriteFile(JoinPath(icons, "page.png"), "<html>not an icon</html>");
  testing::WriteFile(JoinPath(cache, "https_cached.example_443"), "GIF89a-cached");
  testing::WriteFile(JoinPath(cache, "https_none.example_443"), "");

  testing::CatalogBuilder tree(favorites);
  // This relative path and the absolute one of the next link come to the same file, so both links
  // share one read and one icon number.
  const std::size_t own = tree.Link(0, "Own.url", "https://own.example/", "../icons/own.ico");
  const std::size_t again =
      tree.Link(0, "Again.url", "https://other.example/", JoinPath(icons, "own.ico"));
  const std::size_t bad =
      tree.Link(0, "Bad.url", "https://cached.example/a", JoinPath(icons, "page.png"));
  // The host's capitals make this address start differ from that of Bad.url, yet both must lead to
  // the same cache entry.
  const std::size_t cached = tree.Link(0, "Cached.url", "https://CACHED.example/b");
  const std::size_t missing =
      tree.Link(0, "Missing.url", "https://none.example/", JoinPath(icons, "gone.ico"));
  const std::size_t plain = tree.Link(0, "Plain.url", "http://unknown.example/");
  // A link without an address is skipped before its icon file is looked at, so this valid icon
  // must not raise the count.
  tree.Link(0, "Blank.url", "", JoinPath(icons, "own.ico"));

  LinkMarks marks;
  // Own, Again, Bad and Cached get icons. They share two distinct images, hence the icon_count()
  // of 2 below.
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
  // An empty cache folder ends the site lookup before any folder is opened, which leaves the two
  // links that name own.ico.
  EXPECT_EQ(FindLinkIcons(tree.catalog(), fs, "", without_cache), 2u);
  EXPECT_EQ(without_cache.IconOf(cached), "");
}

// The real file system, counting the files read, whether in batches or one
// at a time.
class FileCountingFileSystem : public SystemFileSystem {
 public:
  class Batch : public FileBatchReader {
   public:
    Batch(std::unique_ptr<FileBatchReader> inner, std::atomic<std::size_t>& count)
        : inner_(std::move(inner)), count_(count) {}
    void Read(const WalkFolder& folder, std::vector<BatchFile>& files) override {
      // Counts files asked for, not files read: one the batch declines and ReadFileIn then tries
      // counts twice. That is strict enough for a test that expects zero.
      count_ += files.size();
      inner_->Read(folder, files);
    }

   private:
    std::unique_ptr<FileBatchReader> inner_;
    std::atomic<std::size_t>& count_;
  };

  std::unique_ptr<FileBatchReader> NewBatchReader(unsigned in_flight) override {
    // The base class is named explicitly, since an unqualified call would come back here without
    // end. The batch refers to files_read, so it must not outlive this file system.
    return std::make_unique<Batch>(SystemFileSystem::NewBatchReader(in_flight), files_read);
  }
  Status ReadFileIn(const WalkFolder& folder, const std::string& path, std::size_t most_bytes,
                    std::string* bytes, FileTime* modified) override {
    ++files_read;
    return SystemFileSystem::ReadFileIn(folder, path, most_bytes, bytes, modified);
  }

  std::atomic<std::size_t> files_read{0};
};

// The cache's entries read by the scan's readers as they read the
// shortcuts give the links the icons reading after the scan would, and
// none is read again.
TEST(LinkIconsTest, EntriesReadAlongTheScanAreTheIconsAndAreNotReadAgain) {
  const testing::TempDir home;
  const std::string favorites = home / "Favorites";
  const std::string cache = IconCacheFolder(home / "cache");
  for (const std::string& folder : {favorites, home / "cache", cache}) testing::MakeFolder(folder);
  constexpr std::size_t kSites = 12;
  for (std::size_t site = 0; site < kSites; ++site) {
    const std::string host = "site" + std::to_string(site) + ".example";
    if (site == 0) {
      testing::WriteFile(JoinPath(cache, "https_" + host + "_443"), "<html>not an icon</html>");
    } else if (site == 2) {  // an entry no reader can take: a folder in its place
      testing::MakeFolder(JoinPath(cache, "https_" + host + "_443"));
    } else if (site != 1) {  // the cache has nothing for site 1
      testing::WriteFile(JoinPath(cache, "https_" + host + "_443"), "GIF89a" + host);
    }
    // Twelve sites over three folders put four in each, so MakeFolder must accept a folder that
    // exists already.
    const std::string folder = JoinPath(favorites, "Folder " + std::to_string(site % 3));
    testing::MakeFolder(folder);
    // Twenty shortcuts a site make the same entry come up again and again, from several readers,
    // though it is queued once.
    for (std::size_t page = 0; page < 20; ++page) {
      testing::WriteFile(
          JoinPath(folder, host + " " + std::to_string(page) + ".url"),
          "[InternetShortcut]\r\nURL=https://" + host + "/" + std::to_string(page) + "\r\n");
    }
  }
  SystemFileSystem fs;
  IconPrefetch prefetch(fs, cache);
  ScanRequest request;
  request.folder = favorites;
  request.jobs = 3;
  request.read_along = &prefetch;
  const ScanResult scan = Scan(request, fs);
  ASSERT_EQ(scan.links, kSites * 20);

  // A null result means the entry was not read, while a pointer to an empty optional means it was
  // read and gave no icon. Find takes no lock, so it is called only after Scan has returned.
  ASSERT_NE(prefetch.Find("https_site3.example_443"), nullptr);
  EXPECT_EQ(*prefetch.Find("https_site3.example_443"), IconDataAddress("GIF89asite3.example"));
  ASSERT_NE(prefetch.Find("https_site0.example_443"), nullptr) << "read, and not an icon";
  EXPECT_EQ(*prefetch.Find("https_site0.example_443"), std::nullopt);
  for (const std::string name : {"https_site1.example_443", "https_site2.example_443"}) {
    ASSERT_NE(prefetch.Find(name), nullptr) << name << ": missing, or not a file";
    EXPECT_EQ(*prefetch.Find(name), std::nullopt) << name;
  }
  EXPECT_EQ(prefetch.Find("https_other.example_443"), nullptr) << "no shortcut's site";

  LinkMarks after;
  SystemFileSystem plain;
  const std::size_t given = FindLinkIcons(scan.catalog, plain, cache, after);
  // Sites 0, 1 and 2 have no usable entry, so 9 sites of 20 links give 180.
  EXPECT_EQ(given, (kSites - 3) * 20);
  LinkMarks along;
  FileCountingFileSystem counting;
  // This pass moves the icons out of the prefetch, so the checks through Find have to come before
  // it.
  EXPECT_EQ(FindLinkIcons(scan.catalog, counting, cache, along, &prefetch), given);
  for (std::size_t entry = 1; entry < scan.catalog.size(); ++entry) {
    EXPECT_EQ(along.IconOf(entry), after.IconOf(entry)) << scan.catalog.PathOf(entry);
  }
  EXPECT_EQ(along.icon_count(), kSites - 3);
  // Zero also covers the three sites without an icon: their failed reads are remembered and not
  // tried again.
  EXPECT_EQ(counting.files_read, 0u);
}

}  // namespace
}  // namespace linkloom
