#include "walk/name_pattern.h"

#include <gtest/gtest.h>

namespace linkloom {
namespace {

struct PatternCase {
  const char* pattern;
  const char* text;
  bool matches;
};

TEST(NamePatternTest, MatchesAsTheShellDoes) {
  const PatternCase cases[] = {
      // Plain characters, ASCII letters without case, other bytes as they are.
      {"Old.url", "Old.url", true},
      {"old.URL", "Old.url", true},
      {"Old.url", "Old.ur", false},
      {"Old", "Old.url", false},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", true},   // été
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", false},  // ÉTÉ: not an ASCII letter
      // "*": any run, none too; the last one takes what it must.
      {"*", "anything", true},
      {"*.url", ".url", true},
      {"*.url", "a.url.txt", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYcZ", false},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"**", "", true},
      // "?": one character, a whole UTF-8 sequence or a stray byte.
      {"?", "", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c",
       "a\xC3\xA9"
       "c",
       true},
      {"a?c",
       "a\xFF"
       "c",
       true},
      {"a??c",
       "a\xC3\xA9"
       "c",
       false},
      // Sets: characters, ranges, "!", a "]" first, letters without case.
      {"[abc]x", "bx", true},
      {"[abc]x", "dx", false},
      {"[a-c]", "B", true},
      {"[A-C]", "b", true},
      {"[!a-c]", "b", false},
      {"[!a-c]", "d", true},
      {"[]]", "]", true},
      {"[!]]", "]", false},
      {"[!]]", "a", true},
      {"[a-]", "-", true},
      {"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},  // à-ÿ holds é
      {"[*]", "*", true},
      {"[*]", "a", false},
      // A "[" without its "]" is itself.
      {"[ab", "[ab", true},
      {"[ab", "a", false},
      {"a[", "a[", true},
      // "/" only matches itself, and only a path of as many names.
      {"Work/Old", "Work/Old", true},
      {"work/old", "Work/Old", true},
      {"*/Old", "Work/Old", true},
      {"*/Old", "A/B/Old", false},
      {"*", "Work/Old", false},
      {"Work*", "Work/Old", false},
      {"W?rk?Old", "Work/Old", false},
      {"Work/*", "Work/Old", true},
      {"Work/*/*", "Work/Old", false},
  };
  for (const PatternCase& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.text), c.matches)
        << "pattern \"" << c.pattern << "\", text \"" << c.text << "\"";
  }
}

// An entry is left out by its path or by its name alone, wherever it lies.
TEST(NamePatternTest, AnEntryMatchesByItsPathOrItsName) {
  const std::vector<std::string> patterns = {"Work/Old", "*.tmp.url"};
  const std::pair<const char*, bool> cases[] = {
      {"Work/Old", true},         {"Old", false},  {"Home/Work/Old", false}, {"a.tmp.url", true},
      {"Deep/x/a.TMP.url", true}, {"Work", false}, {"Work/Older", false},
  };
  for (const auto& [path, matches] : cases) {
    EXPECT_EQ(MatchesAnyPattern(patterns, path), matches) << path;
  }
  EXPECT_FALSE(MatchesAnyPattern({}, "anything"));
}

// Stored patterns are one a line; empty lines, and a CR before an LF, are
// no patterns.
TEST(NamePatternTest, PatternsAreStoredOneALine) {
  const std::vector<std::string> patterns = {"Old", "a b,c;d", "*.tmp.url"};
  EXPECT_EQ(PatternLines(patterns), "Old\na b,c;d\n*.tmp.url");
  EXPECT_EQ(PatternsOfLines(PatternLines(patterns)), patterns);
  EXPECT_EQ(PatternsOfLines("\nOld\r\n\n*.tmp.url\n"),
            (std::vector<std::string>{"Old", "*.tmp.url"}));
  EXPECT_EQ(PatternLines({}), "");
  EXPECT_TRUE(PatternsOfLines("").empty());
}

}  // namespace
}  // namespace linkloom
