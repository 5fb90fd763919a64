// The icon fetcher against link_server.py on 127.0.0.1, each of whose ports
// is a site with a /favicon.ico of its own kind (FAVICONS there): what is
// written to a real cache folder, and what the server was asked.

#include "check/icon_fetch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/paths.h"
#include "render/icon_cache.h"
#include "testing/link_server.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using std::chrono::milliseconds;

// The places of the favicon kinds among link_server.py's ports; the kinds
// come round again from the ninth port on.
enum Favicon { kPng, kMissing, kHuge, kHtml, kSvgScript, kSlow, kRedirect, kSvg, kKinds };

std::string Png(std::string_view tag) {
  return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(tag);
}
const std::string kSvgIcon = R"(<svg xmlns="http://www.w3.org/2000/svg"><circle r="4"/></svg>)";

FileTime Now() {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return FileTime{seconds.count(), 0};
}

class IconFetchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server_.ports().size(), 2u * kKinds) << server_.Log(); }

  // The address of `path` on the site whose favicon is `kind` (`round` 0 or 1).
  std::string Site(Favicon kind, std::string_view path, int round = 0) const {
    return server_.Address(path, static_cast<std::size_t>(kind + round * kKinds));
  }
  int Port(Favicon kind, int round = 0) const { return server_.ports()[kind + round * kKinds]; }

  void AddLink(const std::string& address, const std::string& icon_file = "") {
    catalog_.AddShortcut(0, "link.url", "link", address, icon_file, FileTime{});
  }

  std::vector<SiteIcon> Fetch(std::function<bool()> stop = {}) {
    IconFetchRequest request;
    request.cache_folder = cache_;
    request.now = Now();
    request.limits.timeout = milliseconds(1500);  // the slow favicon takes 3 s
    SystemFileSystem fs;
    return FetchSiteIcons(catalog_, request, fs, {}, stop);
  }

  // The cache's entry for `address`; nothing when there is none.
  std::optional<std::string> Entry(const std::string& address) const {
    const std::string path = JoinPath(cache_, IconCacheName(address).value());
    if (!PathExists(path)) return std::nullopt;
    return testing::ReadFile(path);
  }

  // The requests the server has had on `port`.
  std::vector<std::string> Hits(int port) const {
    return server_.LogLines("hit " + std::to_string(port) + " ");
  }

  testing::TempDir root_;
  const std::string cache_ = root_ / "cache/linkloom/icons";
  testing::LinkServer server_{root_ / "server.log", 2 * kKinds};
  Catalog catalog_ = [this] {
    Catalog catalog;
    catalog.Start(root_.path());
    return catalog;
  }();
};

TEST_F(IconFetchTest, EachSiteGetsTheFirstIconItCanGive) {
  const struct {
    const char* name;
    std::string address;
    std::string icon_file;
    SiteIconOutcome outcome;
    std::optional<std::string> entry;  // nothing: none written
  } rows[] = {
      {"favicon", Site(kPng, "/ok"), "", SiteIconOutcome::kFetched, Png("favicon")},
      {"relative link", Site(kPng, "/page-relative", 1), "", SiteIconOutcome::kFetched,
       Png("relative")},
      {"absolute link", Site(kMissing, "/page-absolute"), "", SiteIconOutcome::kFetched,
       Png("absolute")},
      {"page redirected", Site(kRedirect, "/to-page", 1), "", SiteIconOutcome::kFetched,
       Png("dir")},
      {"favicon redirected", Site(kRedirect, "/ok"), "", SiteIconOutcome::kFetched,
       Png("relative")},
      {"link past the head", Site(kSvg, "/page-late-icon", 1), "", SiteIconOutcome::kFetched,
       kSvgIcon},
      {"svg", Site(kSvg, "/ok"), "", SiteIconOutcome::kFetched, kSvgIcon},
      {"icon file first", Site(kHuge, "/page-relative", 1), Site(kPng, "/pics/absolute.png"),
       SiteIconOutcome::kFetched, Png("absolute")},
      {"404", Site(kMissing, "/ok", 1), "", SiteIconOutcome::kNone, ""},
      {"10 MB", Site(kHuge, "/ok"), "", SiteIconOutcome::kNone, ""},
      {"html", Site(kHtml, "/ok"), "", SiteIconOutcome::kNone, ""},
      {"svg with a script", Site(kSvgScript, "/ok"), "", SiteIconOutcome::kNone, ""},
      {"slow", Site(kSlow, "/ok"), "", SiteIconOutcome::kUnreachable, std::nullopt},
      {"closed port", "http://127.0.0.1:" + std::to_string(testing::ClosedLoopbackPort()) + "/", "",
       SiteIconOutcome::kUnreachable, std::nullopt},
  };
  for (const auto& row : rows) AddLink(row.address, row.icon_file);
  const std::vector<SiteIcon> sites = Fetch();
  ASSERT_EQ(sites.size(), std::size(rows));
  for (std::size_t i = 0; i < sites.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(sites[i].site, rows[i].address);
    EXPECT_EQ(sites[i].outcome, rows[i].outcome) << sites[i].detail;
    EXPECT_EQ(Entry(rows[i].address), rows[i].entry);
  }
  // The 10 MB favicon was read no further than an icon may be long: its
  // site was done with one request to it, the page's, before.
  EXPECT_EQ(Hits(Port(kHuge)).size(), 2u);
}

TEST_F(IconFetchTest, OnlyWhatIsMissingOrOldIsAskedAgain) {
  AddLink(Site(kPng, "/ok"));
  AddLink(Site(kSlow, "/ok"));
  AddLink(Site(kSvg, "/ok"));                 // fresh in the cache
  AddLink(Site(kMissing, "/page-relative"));  // old in the cache
  ASSERT_TRUE(MakePrivateFolders(cache_).ok());
  testing::WriteFile(JoinPath(cache_, IconCacheName(Site(kSvg, "/")).value()), "kept");
  const std::string old = JoinPath(cache_, IconCacheName(Site(kMissing, "/")).value());
  testing::WriteFile(old, "old");
  std::filesystem::last_write_time(
      old, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 31));

  const std::vector<SiteIcon> first = Fetch();
  EXPECT_EQ(first[0].outcome, SiteIconOutcome::kFetched);
  EXPECT_EQ(first[1].outcome, SiteIconOutcome::kUnreachable);
  EXPECT_EQ(first[2].outcome, SiteIconOutcome::kFresh);
  EXPECT_EQ(first[3].outcome, SiteIconOutcome::kFetched);
  EXPECT_EQ(Entry(Site(kSvg, "/")), "kept");
  EXPECT_EQ(Entry(Site(kMissing, "/")), Png("relative"));
  EXPECT_TRUE(Hits(Port(kSvg)).empty());

  const std::size_t png_hits = Hits(Port(kPng)).size();
  const std::size_t slow_hits = Hits(Port(kSlow)).size();
  const std::vector<SiteIcon> second = Fetch();
  EXPECT_EQ(second[0].outcome, SiteIconOutcome::kFresh);
  EXPECT_EQ(second[1].outcome, SiteIconOutcome::kUnreachable);
  EXPECT_EQ(second[3].outcome, SiteIconOutcome::kFresh);
  EXPECT_EQ(Hits(Port(kPng)).size(), png_hits);
  EXPECT_GT(Hits(Port(kSlow)).size(), slow_hits);
}

TEST_F(IconFetchTest, CredentialsAreNeverSentNorShown) {
  const std::string site = Site(kHtml, "/page-credentials");
  const std::string with_user = "http://me:secret@" + site.substr(7);
  // The IconFile's answer is a 404; the page's icon names a user too.
  AddLink(with_user, "http://token@" + Site(kMissing, "/pics/none.png").substr(7));
  const std::vector<SiteIcon> sites = Fetch();
  ASSERT_EQ(sites.size(), 1u);
  EXPECT_EQ(sites[0].outcome, SiteIconOutcome::kFetched);
  EXPECT_EQ(sites[0].site, "http://***@" + site.substr(7));
  EXPECT_EQ(Entry(site), Png("relative"));
  EXPECT_EQ(Hits(Port(kMissing)).size(), 1u);  // the IconFile, asked first
  const std::string log = server_.Log();
  EXPECT_EQ(log.find(" auth "), std::string::npos) << log;
  EXPECT_EQ(log.find("secret"), std::string::npos);
}

TEST_F(IconFetchTest, StoppedFetchAsksNothingAndWritesNothing) {
  AddLink(Site(kPng, "/ok"));
  AddLink(Site(kSvg, "/ok"));
  int asked = 0;
  const std::vector<SiteIcon> sites = Fetch([&asked] { return ++asked > 0; });
  for (const SiteIcon& site : sites) EXPECT_EQ(site.outcome, SiteIconOutcome::kNotTried);
  EXPECT_TRUE(server_.LogLines("hit ").empty());
  EXPECT_FALSE(PathExists(cache_));
}

TEST_F(IconFetchTest, TheCacheFoldersAreTheUsersAlone) {
  AddLink(Site(kPng, "/ok"));
  ASSERT_EQ(Fetch()[0].outcome, SiteIconOutcome::kFetched);
  // Windows gives the rights of the folder above; POSIX modes say who may enter.
  if (testing::UnderWine()) return;
  for (const std::string& folder : {root_ / "cache", root_ / "cache/linkloom", cache_}) {
    const auto permissions = std::filesystem::status(folder).permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all)
        << folder;
  }
}

}  // namespace
}  // namespace linkloom
