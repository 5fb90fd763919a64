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

}  // namespace
}  // namespace linkloom
