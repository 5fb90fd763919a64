#include "check/link_check.h"

#include <gtest/gtest.h>

namespace linkloom {
namespace {

TEST(LinkCheckTest, HidesPasswordsAndKeepsTheRest) {
  const struct {
    const char* address;
    const char* shown;
  } rows[] = {
      {"https://user:secret@example.com/a", "https://user:***@example.com/a"},
      {"http://user@example.com/", "http://user@example.com/"},
      {"http://example.com/a@b:c", "http://example.com/a@b:c"},
      {"http://a:b:c@example.com?x=@", "http://a:***@example.com?x=@"},
      {"ftp://u:p@host/", "ftp://u:***@host/"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(HidePassword(row.address), row.shown) << row.address;
  }
}

TEST(LinkCheckTest, HostKeyIsSchemeNameAndPort) {
  const struct {
    const char* address;
    const char* key;
  } rows[] = {
      {"http://Example.COM/a", "http://example.com:80"},
      {"HTTPS://example.com/", "https://example.com:443"},
      {"http://example.com:8080/x", "http://example.com:8080"},
      {"https://example.com:80/", "https://example.com:80"},
      {"http://user:pw@127.0.0.1:5/", "http://127.0.0.1:5"},
      {"http://", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(HostKey(row.address), row.key) << row.address;
  }
}

TEST(LinkCheckTest, OnlyHttpAndHttpsAreChecked) {
  const struct {
    const char* address;
    bool checked;
  } rows[] = {
      {"http://a/", true},     {"HTTPS://a/", true}, {"ftp://a/", false},   {"file:///etc", false},
      {"javascript:x", false}, {"httpx://a", false}, {"mailto:a@b", false}, {"", false}};
  for (const auto& row : rows) {
    EXPECT_EQ(IsCheckable(row.address), row.checked) << row.address;
  }
}

TEST(LinkCheckTest, AddressesNotCheckedNeedNoServer) {
  std::size_t reported = 0;
  const std::vector<LinkResult> results = CheckLinks(
      {"ftp://example.com/", "mailto:a@example.com"}, CheckLimits{},
      [&](const LinkResult&) { ++reported; }, [] { return false; });
  ASSERT_EQ(results.size(), 2u);
  for (const LinkResult& result : results) {
    EXPECT_EQ(result.verdict, Verdict::kNotChecked);
    EXPECT_EQ(result.status, 0);
  }
  EXPECT_EQ(reported, 2u);
}

}  // namespace
}  // namespace linkloom
