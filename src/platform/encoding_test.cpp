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

// The characters that must not reach output raw, and their neighbours that may.
TEST(EncodingTest, FindsControlAndBidiFormattingCharactersAndNothingElse) {
  struct Row {
    const char* text;  // UTF-8, starting with the character in question
    std::size_t length;
  };
  const Row rows[] = {
      {"\x01x", 1},
      {"\tx", 1},
      {"\nx", 1},
      {"\x1B[31m", 1},
      {"\x1Fx", 1},
      {" x", 0},
      {"~x", 0},
      {"\x7Fx", 1},
      {"\xC2\x80x", 2},      // U+0080
      {"\xC2\x85x", 2},      // U+0085, next line
      {"\xC2\x9Fx", 2},      // U+009F
      {"\xC2\xA0x", 0},      // U+00A0, no-break space
      {"\xD8\x9Cx", 2},      // U+061C, Arabic letter mark
      {"\xD8\x9Bx", 0},      // U+061B, Arabic semicolon
      {"\xE2\x80\x8Dx", 0},  // U+200D, zero-width joiner
      {"\xE2\x80\x8Ex", 3},  // U+200E
      {"\xE2\x80\x8Fx", 3},  // U+200F
      {"\xE2\x80\xA9x", 0},  // U+2029
      {"\xE2\x80\xAAx", 3},  // U+202A
      {"\xE2\x80\xAEx", 3},  // U+202E, right-to-left override
      {"\xE2\x80\xAFx", 0},  // U+202F
      {"\xE2\x81\xA5x", 0},  // U+2065
      {"\xE2\x81\xA6x", 3},  // U+2066
      {"\xE2\x81\xA9x", 3},  // U+2069
      {"\xE2\x81\xAAx", 0},  // U+206A
      {"\xE2\x80\x93x", 0},  // U+2013, en dash
      {"\xE2\x80", 0},       // cut short
      {"\xC2", 0},           // cut short
      {"\xC2\xC2\x85", 0},   // not UTF-8
      {"\xE0\x82\x85", 0},   // U+0085 in an overlong form
      {"", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ControlOrBidiFormattingLength(row.text), row.length)
        << testing::PrintToString(row.text);
  }
  EXPECT_TRUE(IsControlOrBidiFormatting(0));
  EXPECT_FALSE(IsControlOrBidiFormatting(0x20));
  EXPECT_FALSE(IsControlOrBidiFormatting(0xFFFD));
}

}  // namespace
}  // namespace linkloom
