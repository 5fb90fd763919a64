/*
 * Checks how control and bidirectional formatting characters are dropped from titles,
 * percent-encoded in addresses and passed over when looking for non-ASCII bytes. Most checks are
 * tables of input and expected result; Shown and Encoded give each row a fresh storage string. The
 * test for uncopied text calls the functions directly, because it compares pointers and a copied
 * result would hide where the view points.
 */
#include "render/readable_text.h"

#include <gtest/gtest.h>

namespace linkloom {
namespace {

constexpr const char* kRlo = "\xE2\x80\xAE";  // U+202E, right-to-left override
constexpr const char* kNel = "\xC2\x85";      // U+0085, next line

// Copies the result, because the view may point into storage, which is gone on return.
std::string Shown(const std::string& text) {
  std::string storage;
  return std::string(ReadableText(text, &storage));
}

std::string Encoded(const std::string& address) {
  std::string storage;
  return std::string(AddressWithFormattingEncoded(address, &storage));
}

TEST(ReadableTextTest, BreaksBetweenWordsBecomeASpaceAndTheRestIsDropped) {
  // Some literals are split because a hex escape takes in every hex digit after it: "\x0Cb" would
  // not be a form feed and "b". The row with a NUL states its length, 5, since the NUL would
  // otherwise end the string. Dropping that NUL alone would bring E2 80 AE together, which is
  // U+202E, so a space is expected there.
  const std::pair<std::string, std::string> rows[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"Caf\xC3\xA9 \xE2\x80\x93 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
       "Caf\xC3\xA9 \xE2\x80\x93 "
       "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
      {"a\tb", "a b"},
      {"two\r\nlines", "two lines"},
      {"a\n\n\nb", "a b"},
      {std::string("a") + kNel + "b", "a b"},
      {"a\x0B\x0C"
       "b",
       "a b"},
      {"a\x1B[31mred", "a[31mred"},
      {"a\x1B\tb", "a b"},  // one run, holding a break
      {"a \tb", "a b"},     // a space already separates them
      {"a\t b", "a b"},
      {"\tlead", "lead"},    // no word before
      {"trail\n", "trail"},  // none after
      {"\x01\x02\x7F", ""},
      {"del\x7F"
       "ete",
       "delete"},
      {"c1\xC2\x80\xC2\x9F"
       "c1",
       "c1c1"},
      {std::string("txt.") + kRlo + "exe", "txt.exe"},
      {std::string(kRlo) + "\xE2\x81\xA6"
                           "x\xE2\x81\xA9\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C",
       "x"},
      {"no\xC2\xA0"
       "break",
       "no\xC2\xA0"
       "break"},                           // U+00A0 is no control
      {"bad \xC2 byte", "bad \xC2 byte"},  // not UTF-8: left to the writer
      // A dropped character must not join the broken pieces around it into
      // one it would have dropped.
      {std::string("S\xE2\x80\x00\xAE", 5), "S\xE2\x80 \xAE"},
      {"\xE2\x01\x80\x02\xAE", "\xE2 \x80 \xAE"},
  };
  for (const auto& [text, shown] : rows) {
    EXPECT_EQ(Shown(text), shown) << ::testing::PrintToString(text);
  }
}

TEST(ReadableTextTest, AddressesKeepEveryCharacterWithFormattingPercentEncoded) {
  // Each encoded byte becomes three characters, so U+202E, three bytes long, gives "%E2%80%AE".
  // Spaces, angle brackets and other non-ASCII text pass unchanged.
  const std::pair<std::string, std::string> rows[] = {
      {"", ""},
      {"http://x.example/a b?c=1&d=<2>", "http://x.example/a b?c=1&d=<2>"},
      {"http://x.example/\x1B[0m", "http://x.example/%1B[0m"},
      {"http://x.example/\t\r\n\x7F", "http://x.example/%09%0D%0A%7F"},
      {std::string("http://x.example/") + kRlo + "fdp.exe", "http://x.example/%E2%80%AEfdp.exe"},
      {std::string("http://x.example/") + kNel, "http://x.example/%C2%85"},
      {"http://\xC3\xBC.example/\xE2\x80\x93", "http://\xC3\xBC.example/\xE2\x80\x93"},
  };
  for (const auto& [address, encoded] : rows) {
    EXPECT_EQ(Encoded(address), encoded) << ::testing::PrintToString(address);
  }
}

// A text left as it is comes back as a view of itself, without a copy.
TEST(ReadableTextTest, CleanTextIsNotCopied) {
  // The non-ASCII letter shows that a high byte alone causes no copy.
  const std::string text = "http://x.example/\xC3\xA9";
  std::string storage;
  EXPECT_EQ(ReadableText(text, &storage).data(), text.data());
  EXPECT_EQ(AddressWithFormattingEncoded(text, &storage).data(), text.data());
  EXPECT_TRUE(storage.empty());
}

TEST(ReadableTextTest, NonAsciiCountsOnlyWhereItIsKept) {
  // Formatting is skipped by whole characters, so the three high bytes of kRlo give false, while a
  // stray 0xFF is kept text and counts.
  const std::pair<std::string, bool> rows[] = {
      {"", false},
      {"plain\t\x1B", false},
      {kRlo, false},
      {std::string("a") + kNel + "b\xE2\x81\xA6", false},
      {"Caf\xC3\xA9", true},
      {std::string(kRlo) + "\xC3\xA9", true},
      {"\xE2\x80\x93", true},
      {"bad \xFF byte", true},
  };
  for (const auto& [text, non_ascii] : rows) {
    EXPECT_EQ(HasNonAsciiBesidesFormatting(text), non_ascii) << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace linkloom
