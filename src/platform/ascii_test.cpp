#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace linkloom {
namespace {

// Only A-Z fold: the bytes just outside them ('@', '[', '`', '{'), UTF-8
// letters and Latin-1 capitals stay as they are.
TEST(AsciiTest, OnlyAsciiCapitalsAreLowered) {
  EXPECT_EQ(AsciiLowered("AZaz09@[`{ Ä \xC4 ÉCOLE"), "azaz09@[`{ Ä \xC4 École");
  EXPECT_EQ(AsciiLowered(""), "");
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool capital = byte >= 'A' && byte <= 'Z';
    EXPECT_EQ(AsciiLower(c), capital ? static_cast<char>(byte + 32) : c) << byte;
  }
}

TEST(AsciiTest, ComparesWithoutAsciiCase) {
  struct Case {
    std::string_view text, other;
    bool equal, starts, ends;
  };
  const Case cases[] = {
      {"HTTP://a.example/", "http://", false, true, false},
      {"page.HTML", ".html", false, false, true},
      {"page.htm", "PAGE.HTM", true, true, true},
      {"url", "URL", true, true, true},
      {"ur", "url", false, false, false},  // shorter than what it is compared with
      {"", "", true, true, true},
      {"anything", "", false, true, true},
      {"[", "{", false, false, false},        // 0x5B and 0x7B differ by 32 but are no letters
      {"\xC4", "\xE4", false, false, false},  // Latin-1 Ä and ä
      {"DATA:", "data:", true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.text, c.other), c.equal) << c.text << " / " << c.other;
    EXPECT_EQ(StartsWithIgnoringAsciiCase(c.text, c.other), c.starts) << c.text << " / " << c.other;
    EXPECT_EQ(EndsWithIgnoringAsciiCase(c.text, c.other), c.ends) << c.text << " / " << c.other;
  }
}

TEST(AsciiTest, TrimsSpacesOnly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  two words  ", "two words"},
      {"\tkept\t", "\tkept\t"},
      {"   ", ""},
      {"", ""},
      {"a", "a"},
      {" \r\n ", "\r\n"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(TrimSpaces(text), trimmed) << text;
}

}  // namespace
}  // namespace linkloom
