#include "check/address_parts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace linkloom {
namespace {

TEST(SplitAddressTest, GivesEachPart) {
  const struct {
    const char* address;
    AddressParts parts;
  } rows[] = {
      {"HTTPS://Me:Pw@WWW.Example.com:0443/a/b?q=1&r#frag?x",
       {"https", "Me", "Pw", "WWW.Example.com", "", "443", "/a/b", "q=1&r", "frag?x"}},
      {"imaps://u;AUTH=X:pw@[FE80:0:0:0:0:0:0:1%25eth0]:993",
       {"imaps", "u", "pw", "[fe80::1]", "eth0", "993", "/", "", ""}},
      {"ftp://u:p;x@[::FFFF:1.2.3.4]",
       {"ftp", "u", "p;x", "[::FFFF:1.2.3.4]", "", "", "/", "", ""}},
      {"file://LocalHost/etc/hosts#x", {"file", "", "", "", "", "", "/etc/hosts", "", "x"}},
      {"git+ssh:/%41b.Example?", {"git+ssh", "", "", "Ab.Example", "", "", "/", "", ""}},
  };
  for (const auto& row : rows) {
    const std::optional<AddressParts> parts = SplitAddress(row.address);
    ASSERT_TRUE(parts.has_value()) << row.address;
    const auto fields = [](const AddressParts& p) {
      return std::vector<std::string>{p.scheme, p.user, p.password, p.host,    p.zone,
                                      p.port,   p.path, p.query,    p.fragment};
    };
    EXPECT_EQ(fields(*parts), fields(row.parts)) << row.address;
  }
}

TEST(SplitAddressTest, AnAddressOfOver8000000BytesOrWithANulDoesNotSplit) {
  std::string longest = "http://e.com/";
  longest.resize(8'000'000, 'a');
  EXPECT_TRUE(SplitAddress(longest).has_value());
  EXPECT_FALSE(SplitAddress(longest + "a").has_value());
  // A NUL is a control character: nothing after it may be lost by splitting up to it.
  EXPECT_FALSE(SplitAddress(std::string("http://e.com/\0a", 15)).has_value());
}

TEST(HideCredentialsTest, HidesTheWholeUserInformationAndKeepsTheRest) {
  const struct {
    const char* address;
    const char* shown;
  } rows[] = {
      {"https://user:secret@example.com/a", "https://***@example.com/a"},
      {"http://TOKEN@example.com/", "http://***@example.com/"},
      {"http://:secret@example.com/", "http://***@example.com/"},
      {"http://a:b:c@example.com?x=@", "http://***@example.com?x=@"},
      {"http://a@b@example.com#@", "http://***@example.com#@"},
      {"http://u:p@[::1]:8080/", "http://***@[::1]:8080/"},
      {"ftp://u:p@host/", "ftp://***@host/"},
      {"http://example.com/a@b:c", "http://example.com/a@b:c"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(HideCredentials(row.address), row.shown) << row.address;
  }
}

}  // namespace
}  // namespace linkloom
