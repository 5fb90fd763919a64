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
      {"\xE2\x82\xAC 5", true},     // euro sign
      {"\xF0\x9F\x98\x80", true},   // four-byte sequence
      {"caf\xE9", false},           // Windows-1252 e acute
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\x80", false},              // lone continuation byte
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
    windows[at] = '\xE9';             // e acute in Windows-1252: not UTF-8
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

// The same UTF-16 text, whole and cut into pieces of every size, gives the
// same UTF-8: units and surrogate pairs cut between pieces are joined.
TEST(EncodingTest, DecodesUtf16InPiecesOfAnySize) {
  // "a", e acute, a surrogate pair (U+1F600), a lone low surrogate, "z", a
  // lone high surrogate; little-endian.
  const std::string bytes(
      "a\0\xE9\0\x3D\xD8\x00\xDE\x00\xDC"
      "z\0\x3D\xD8",
      14);
  const std::string expected = "a\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBDz\xEF\xBF\xBD";
  for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
    Utf16Decoder decoder(false);
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      decoder.Decode(std::string_view(bytes).substr(at, piece), out);
    }
    decoder.Finish(out);
    EXPECT_EQ(out, expected) << "pieces of " << piece;
  }
  Utf16Decoder big_endian(true);
  std::string out;
  big_endian.Decode(std::string_view("\x00"
                                     "a\x65\xE5\xD8",
                                     5),
                    out);
  big_endian.Finish(out);
  EXPECT_EQ(out, "a\xE6\x97\xA5\xEF\xBF\xBD");  // the lone byte at the end
}

TEST(EncodingTest, DecodesUtf7AsIconvDoes) {
  struct Case {
    const char* utf7;
    const char* utf8;  // nullptr: not UTF-7
  };
  const Case cases[] = {
      {"", ""},
      {"http://example.org/", "http://example.org/"},
      {"http://caf+AOk-.example/", "http://caf\xC3\xA9.example/"},
      {"caf+AOk.example", "caf\xC3\xA9.example"},  // a run may end without "-"
      {"+ZeVnLIqe-", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"+2D3eAA-", "\xF0\x9F\x98\x80"},  // a surrogate pair
      {"a+-b", "a+b"},
      {"a+", nullptr},      // cut short
      {"a+AOl-", nullptr},  // bits left over
      {"+2D0-", nullptr},   // an unpaired surrogate
      {"/~me/", nullptr},   // "~" is written encoded
      {"a\\b", nullptr},
      {"caf\xC3\xA9", nullptr},  // 8-bit bytes
  };
  for (const Case& c : cases) {
    const std::optional<std::string> utf8 = Utf7ToUtf8(c.utf7);
    if (c.utf8 == nullptr) {
      EXPECT_FALSE(utf8.has_value()) << c.utf7;
    } else {
      EXPECT_EQ(utf8.value_or("<none>"), c.utf8) << c.utf7;
    }
  }
}

TEST(EncodingTest, CountsCharactersNotBytes) { EXPECT_EQ(CountCharacters("caf\xC3\xA9"), 4u); }

}  // namespace
}  // namespace linkloom
