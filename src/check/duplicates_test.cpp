#include "check/duplicates.h"

#include <gtest/gtest.h>

#include "walk/catalog_builder.h"

namespace linkloom {
namespace {

struct PairRow {
  const char* reason;
  const char* first;
  const char* second;
  bool same;
};

TEST(NormalizedAddressTest, PairsAreTheSameOnlyWhenTheyOpenTheSamePage) {
  const PairRow rows[] = {
      {"scheme and host case", "HTTP://Example.COM/a", "http://example.com/a", true},
      {"path case counts", "http://example.com/A", "http://example.com/a", false},
      {"http default port", "http://example.com:80/a", "http://example.com/a", true},
      {"https default port", "https://example.com:443/a", "https://example.com/a", true},
      {"443 is not http's default", "http://example.com:443/", "http://example.com/", false},
      {"ftp default port", "ftp://example.com:21/f", "ftp://example.com/f", true},
      {"other port counts", "http://example.com:8080/", "http://example.com/", false},
      {"scheme counts", "http://example.com/", "https://example.com/", false},
      {"empty path", "http://example.com", "http://example.com/", true},
      {"fragment", "http://example.com/a#top", "http://example.com/a", true},
      {"tracking parameters", "http://e.com/a?utm_source=x&utm_medium=y&fbclid=1&gclid=2",
       "http://e.com/a", true},
      {"other parameters kept", "http://e.com/a?utm_campaign=z&id=3&fbclid=1&page=2",
       "http://e.com/a?id=3&page=2", true},
      {"parameter values count", "http://e.com/a?id=3", "http://e.com/a?id=4", false},
      {"parameter order counts", "http://e.com/a?b=2&a=1", "http://e.com/a?a=1&b=2", false},
      {"a name only ends with utm", "http://e.com/?xutm_source=1", "http://e.com/", false},
      {"trailing ? left empty", "http://e.com/a?", "http://e.com/a", true},
      {"fragment after query", "http://e.com/a?id=1#x", "http://e.com/a?id=1", true},
      {"IPv6 host and port", "http://[::1]:80/", "http://[::1]/", true},
      {"IPv6 host case", "http://[FE80::A]/", "http://[fe80::a]/", true},
      {"IPv6 hosts differ", "http://[::1]/", "http://[::2]/", false},
      {"user counts", "http://me:pw@e.com/", "http://e.com/", false},
      {"password counts", "http://me:pw@e.com/", "http://me:other@e.com/", false},
      {"mailto scheme case", "MAILTO:Someone@Example.com", "mailto:Someone@Example.com", true},
      {"mailto compared as written", "mailto:someone@example.com", "mailto:Someone@Example.com",
       false},
      {"surrounding blanks", "  http://e.com/a \t", "http://e.com/a", true},
      {"non-ASCII host",
       "http://B\xC3\xBC"
       "cher.example/",
       "http://b\xC3\xBC"
       "cher.example",
       true},
      {"non-ASCII hosts differ",
       "http://b\xC3\xBC"
       "cher.example/",
       "http://bucher.example/", false},
      {"unparsable: scheme case only", "HTTP://Exa mple.com", "http://Exa mple.com", true},
      {"unparsable: host case counts", "http://Exa mple.com/", "http://exa mple.com/", false},
  };
  for (const PairRow& row : rows) {
    EXPECT_EQ(NormalizedAddress(row.first) == NormalizedAddress(row.second), row.same)
        << row.reason << ": " << NormalizedAddress(row.first) << " vs "
        << NormalizedAddress(row.second);
  }
}

TEST(NormalizedAddressTest, WritesTheComparedForm) {
  const std::pair<const char*, const char*> rows[] = {
      {"HTTPS://Me:Pw@WWW.Example.com:443?utm_source=a&q=Big#frag",
       "https://Me:Pw@www.example.com/?q=Big"},
      {"http://[::1]:8080/x/../y", "http://[::1]:8080/x/../y"},
      {"Mailto:A@B.example", "mailto:A@B.example"},
      {"www.example.com/Path", "www.example.com/Path"},
  };
  for (const auto& [address, expected] : rows) {
    EXPECT_EQ(NormalizedAddress(address), expected) << address;
  }
}

TEST(FindDuplicatesTest, GroupsShortcutsAcrossNestedFoldersInPageOrder) {
  testing::CatalogBuilder tree;
  const std::size_t a = tree.Link(0, "A.url", "http://Example.com/page#one");  // 1
  const std::size_t mail = tree.Link(0, "Mail.url", "mailto:me@example.com");  // 2
  tree.Link(0, "Blank.url", "");                                               // 3
  const std::size_t news = tree.Folder(0, "News");                             // 4
  const std::size_t b = tree.Link(news, "B.url", "https://secret:pw@e.com/?gclid=9");
  const std::size_t deep = tree.Folder(news, "Deep");
  const std::size_t c = tree.Link(deep, "C.url", "http://example.com:80/page");
  const std::size_t d = tree.Link(deep, "D.url", "https://secret:pw@E.com");
  tree.Link(deep, "Blank too.url", "");
  tree.Link(deep, "Other.url", "http://example.com/other");
  const std::size_t mail_again = tree.Link(0, "Mail again.url", "MAILTO:me@example.com");

  const std::vector<DuplicateGroup> groups = FindDuplicates(tree.catalog());
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].address, "http://example.com/page");
  EXPECT_EQ(groups[0].entries, (std::vector<std::size_t>{a, c}));
  EXPECT_EQ(groups[1].address, "mailto:me@example.com");
  EXPECT_EQ(groups[1].entries, (std::vector<std::size_t>{mail, mail_again}));
  EXPECT_EQ(groups[2].address, "https://***@e.com/");
  EXPECT_EQ(groups[2].entries, (std::vector<std::size_t>{b, d}));
}

TEST(FindDuplicatesTest, AGroupsAddressHidesItsUserInformation) {
  const std::pair<const char*, const char*> rows[] = {
      {"https://me:pw@e.com/a", "https://***@e.com/a"},
      {"https://TOKEN@e.com/a", "https://***@e.com/a"},
      {"https://:pw@e.com/a", "https://***@e.com/a"},
      {"http://me:p@ss@exa mple.com/a@b", "http://***@exa mple.com/a@b"},
      {"mailto:me:pw@e.com", "mailto:me:pw@e.com"},
  };
  for (const auto& [address, shown] : rows) {
    testing::CatalogBuilder tree;
    tree.Link(0, "One.url", address);
    tree.Link(0, "Two.url", address);
    const std::vector<DuplicateGroup> groups = FindDuplicates(tree.catalog());
    ASSERT_EQ(groups.size(), 1u) << address;
    EXPECT_EQ(groups[0].address, shown) << address;
  }
}

TEST(FindDuplicatesTest, NoGroupsWithoutRepeatsAndNoneForFoldersOrBlankAddresses) {
  testing::CatalogBuilder tree;
  tree.Link(0, "One.url", "http://one.example/");
  tree.Link(0, "Blank.url", "");
  tree.Link(0, "Blank too.url", "");
  tree.Folder(0, "one.example");
  tree.Folder(0, "one.example");
  tree.Link(0, "Two.url", "http://two.example/");
  EXPECT_TRUE(FindDuplicates(tree.catalog()).empty());
  EXPECT_TRUE(FindDuplicates(Catalog{}).empty());
}

}  // namespace
}  // namespace linkloom
