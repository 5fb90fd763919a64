#include "platform/encoding.h"

#include <gtest/gtest.h>

namespace linkloom {
namespace {

TEST(EncodingTest, RecognisesValidUtf8) {
  struct Case {
    const char* bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC 5", true},             // euro sign
      {"\xF0\x9F\x98\x80", true},           // four-byte sequence
      {"caf\xE9", false},                   // Windows-1252 e acute
      {"\xC3", false},                      // cut short
      {"\xC0\xAF", false},                  // overlong
      {"\xED\xA0\x80", false},              // surrogate
      {"\xF4\x90\x80\x80", false},          // past U+10FFFF
      {"\x80", false},                      // lone continuation byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
  }
}

// Runs of ASCII are passed over eight bytes at a time: a high byte must be
// seen wherever it stands, at the edges of those eight too.
TEST(EncodingTest, HighBytesAreSeenAtEveryPlaceInALongText) {
  const std::string ascii(21, 'a');
  for (std::size_t at = 0; at < ascii.size(); ++at) {
    std::string windows = ascii, utf8 = ascii;
    windows[at] = '\xE9';            // e acute in Windows-1252: not UTF-8
    utf8.replace(at, 1, "\xC3\xA9");  // e acute in UTF-8
    EXPECT_TRUE(IsAscii(ascii.substr(0, at))) << at;
    EXPECT_FALSE(IsAscii(windows)) << at;
    EXPECT_FALSE(IsAscii(utf8)) << at;
    EXPECT_FALSE(IsValidUtf8(windows)) << at;
    EXPECT_TRUE(IsValidUtf8(utf8)) << at;
    EXPECT_FALSE(IsValidUtf8(ascii.substr(0, at) + "\xC3")) << at;  // cut short at the end
  }
}

TEST(EncodingTest, ConvertsWindows1252) {
  EXPECT_EQ(Windows1252ToUtf8("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(Windows1252ToUtf8("\x80\x93\x96\x9F"), "\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x93\xC5\xB8");
  EXPECT_EQ(Windows1252ToUtf8("\x81"), "\xC2\x81");  // undefined in the code page
  EXPECT_EQ(Windows1252ToUtf8("a<b>"), "a<b>");
}

TEST(EncodingTest, NamesKeepValidUtf8AndConvertTheRest) {
  EXPECT_EQ(NameToUtf8("Caf\xC3\xA9"), "Caf\xC3\xA9");
  EXPECT_EQ(NameToUtf8("Caf\xE9"), "Caf\xC3\xA9");
}

TEST(EncodingTest, CountsCharactersNotBytes) {
  EXPECT_EQ(CountCharacters("caf\xC3\xA9"), 4u);
  EXPECT_EQ(ByteOffsetOfCharacter("caf\xC3\xA9!", 4), 5u);
  EXPECT_EQ(ByteOffsetOfCharacter("ab", 7), 2u);
}

}  // namespace
}  // namespace linkloom
