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
      // An IPv6 host in its shortest form where that is shorter than the written one.
      {"HTTP://[0:0:0:0:0:0:0:1]:0080/a", "http://[::1]/a"},
      {"http://[1:0:0:0:2:0:0:3]/", "http://[1::2:0:0:3]/"},
      {"http://[::ffff:0102:0304]/", "http://[::ffff:1.2.3.4]/"},
      {"http://[::ffff:102:304]/", "http://[::ffff:102:304]/"},
      {"http://[0:0:0:0:0:0:1:0]/", "http://[::0.1.0.0]/"},
      {"http://[FE80::1%eth0]/", "http://[fe80::1%25eth0]/"},
      {"http://[fe80::1%25EthX]:8080/a", "http://[fe80::1%25EthX]:8080/a"},
      // A numeric IPv4 host in any of its forms, as four decimal numbers.
      {"HTTP://0x7F.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://0177.0.0.1:80/", "http://127.0.0.1/"},
      {"http://1.2.65535/", "http://1.2.255.255/"},
      {"HTTP://256.1.1.1/", "http://256.1.1.1/"},
      {"HTTP://08.1.1.1/", "http://08.1.1.1/"},
      // Escapes in a host name are decoded (after the numeric forms are looked for).
      {"HTTP://%4a%4B.Example/", "http://jk.example/"},
      {"http://%C3%BC.example/", "http://\xC3\xBC.example/"},
      {"HTTP://%31%32%37.1/", "http://127.1/"},
      {"HTTP://A%zz.Example/", "http://a%zz.example/"},
      // Ports: digits only, without leading zeros; an empty one is none.
      {"HTTP://E.com:/", "http://e.com/"},
      {"FTP://E.com:021", "ftp://e.com/"},
      {"http://e.com:00/", "http://e.com:0/"},
      {"http://E.com:65535/", "http://e.com:65535/"},
      // User information ends at the first "@"; the mail schemes' login options are dropped.
      {"HTTP://@E.com/", "http://e.com/"},
      {"http://me:@E.com/", "http://me@e.com/"},
      {"http://u:p:q@E.com/", "http://u:p:q@e.com/"},
      {"IMAP://u;AUTH=PLAIN@Mail.example/INBOX", "imap://u@mail.example/INBOX"},
      {"HTTP://u;AUTH=PLAIN@E.com/", "http://u;AUTH=PLAIN@e.com/"},
      // One to three slashes; the query ends at the first "#", the path at "?" or "#".
      {"HTTP:///E.com/a", "http://e.com/a"},
      {"HTTP:/E.com/a://b", "http://e.com/a://b"},
      {"HTTP://E.com?x#y", "http://e.com/?x"},
      {"HTTP://E.com/a?q=1#f?x", "http://e.com/a?q=1"},
      {"HTTP://E.com/a#f?x", "http://e.com/a"},
      {"HTTP://E.com/%7e?%7E", "http://e.com/%7e?%7E"},
      // Any scheme of up to 40 characters; a file address names no host.
      {"Git+SSH://Git@Host.example/repo", "git+ssh://Git@host.example/repo"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn://E.com/",
       "abcdefghijklmnopqrstuvwxyzabcdefghijklmn://e.com/"},
      {"FILE://LocalHost/Home/A?utm_source=x#f", "file:///Home/A"},
      {"file:///", "file:///"},
  };
  for (const auto& [address, expected] : rows) {
    EXPECT_EQ(NormalizedAddress(address), expected) << address;
  }
}

TEST(NormalizedAddressTest, AnAddressThatDoesNotSplitIsComparedAsWritten) {
  const char* const rows[] = {
      // Ports out of range or not numbers.
      "http://E.com:65536/",
      "http://E.com:8a/",
      "http://E.com:-1/",
      "http://E.com:80:90/",
      // IPv6 hosts that are not addresses, zones over 15 characters, more after "]" than a port.
      "http://[::1]x/",
      "http://[::1",
      "http://[1::2::3]/",
      "http://[1:2:3:4:5:6:7::8]/",
      "http://[::1.2.3.04]/",
      "http://[v1.x]/",
      "http://[fe80::1%251234567890123456]/",
      "http://[fe80::1%]/",
      // Host names that hold, or decode to, a character no name may hold.
      "http://%20.Example/",
      "http://%2F.Example/",
      "http://%01.Example/",
      "http://A+B.Example/",
      "http://E.com\\x/",
      // No host, too many slashes, none at all.
      "http://u@/",
      "http://:80/",
      "http:////E.com/",
      "http:E.com/x://y",
      "http:/E.com/a",
      // Spaces and control characters anywhere.
      "http://E.com/#a b",
      "http://E.com/?\x7f",
      // Schemes too long or with other characters.
      "abcdefghijklmnopqrstuvwxyzabcdefghijklmno://E.com/",
      "a_b://E.com/",
      // File addresses with a host of their own, or a drive letter.
      "file://Server/Share",
      "file:///C:/x",
      "file://C|/x",
      "file://LocalHost",
  };
  for (const char* address : rows) {
    EXPECT_EQ(NormalizedAddress(address), address);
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
