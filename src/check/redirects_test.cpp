/*
 * Holds tables of input and expected output for ResolveReference, SchemeOf and ParseHttpDate. The
 * functions work on text alone, so the rows need no setup and do not depend on their order. A
 * failing row prints its input.
 */
#include "check/redirects.h"

#include <gtest/gtest.h>

namespace linkloom {
namespace {

// RFC 3986's own examples (section 5.4), and what a Location header holds
// in practice: spaces and non-ASCII bytes, which browsers encode.
TEST(ResolveReferenceTest, FollowsTheResolutionRules) {
  // The base has a path, a ";p" and a query, so the rows show which of them survive. ";p" is part
  // of the last segment and goes with it: "g" gives "/b/c/g".
  const char* base = "http://a/b/c/d;p?q";
  const struct {
    const char* reference;
    const char* resolved;
  } rows[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {"..g", "http://a/b/c/..g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"HTTPS://Other:8443/x/../y", "HTTPS://Other:8443/y"},
      {"/a b/\xC3\xA9?q=\"1\"", "http://a/a%20b/%C3%A9?q=%221%22"},
      {"/100%25", "http://a/100%25"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ResolveReference(base, row.reference), row.resolved) << row.reference;
  }
  // A base without a path still needs a "/" between the port and the merged name.
  EXPECT_EQ(ResolveReference("http://host:8080", "ok"), "http://host:8080/ok");
  // This base has no colon, hence no scheme, and nothing can be resolved against it.
  EXPECT_EQ(ResolveReference("no scheme/a", "b"), std::nullopt);
}

TEST(SchemeOfTest, NamesTheSchemeOfAnAbsoluteReferenceOnly) {
  const struct {
    const char* reference;
    const char* scheme;
  } rows[] = {
      {"FILE:///etc/passwd", "file"},
      {"javascript:alert(1)", "javascript"},
      {"git+ssh://h/", "git+ssh"},
      {"/a:b", ""},
      {"a/b:c", ""},
      {":x", ""},
      {"1ab:x", ""},
      {"", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(SchemeOf(row.reference), row.scheme) << row.reference;
}

TEST(ParseHttpDateTest, ReadsTheThreeFormsAndNothingElse) {
  // 9075 days of 86400 s, plus 31777 s for 08:49:37.
  const std::int64_t kNov6th1994 = 784111777;  // 08:49:37 UTC
  const struct {
    const char* text;
    // An optional keeps the valid time 0, the first second of 1970, apart from a text that is no
    // date.
    std::optional<std::int64_t> seconds;
  } rows[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", kNov6th1994},
      {"Sunday, 06-Nov-94 08:49:37 GMT", kNov6th1994},
      {"Sun Nov  6 08:49:37 1994", kNov6th1994},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Tue, 29 Feb 2028 23:59:59 GMT", 1835481599},
      {"Fri, 01-Jan-38 00:00:00 GMT", 2145916800},
      {"Sun, 06 Nov 1994 08:49:37 CET", std::nullopt},
      {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Sun, 06 Nov 94 08:49:37 GMT", std::nullopt},
      {"120", std::nullopt},
      {"", std::nullopt},
  };
  // The refused rows each break one rule: a zone other than GMT, an unknown month, hour 24, a
  // two-digit year in the six-word form, or a word count that fits no form.
  for (const auto& row : rows) EXPECT_EQ(ParseHttpDate(row.text), row.seconds) << row.text;
}

}  // namespace
}  // namespace linkloom
