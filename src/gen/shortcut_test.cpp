/*
 * Checks the steps from shortcut file to entry: finding the target in one line, making a title
 * from a file name, and reading a whole file, where the last line with a keyword decides. The
 * first two run on plain strings; the file tests write real files and read them through
 * PosixFileSystem. Most cases stand in tables, and a failure prints the input it came from.
 */
#include "gen/shortcut.h"

#include <gtest/gtest.h>

#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(KeywordTest, TargetRunsFromTheFirstKeywordFoundInKeywordOrder) {
  struct Case {
    const char* line;
    const char* target;  // nullptr: no keyword
  };
  // Keywords are tried one after another over the whole line. In the line with "go?to=", "https"
  // is looked for first and found at position 23, so the "http" at position 0 is never tried.
  // "ftp" alone gives nothing because that keyword includes its colon, while "http" needs none, so
  // "httpexample.com" counts.
  const Case cases[] = {
      {"URL=http://example.com/", "http://example.com/"},
      {"URL=https://example.com/", "https://example.com/"},
      {"URL=  http://example.com/  ", "http://example.com/"},
      {"URL=http://example.com/\t", "http://example.com/\t"},       // only spaces are trimmed
      {"see http://a.example/ or ftp://b.example/", "ftp://b.example/"},  // keyword order wins
      {"http://a.example/go?to=https://b.example/", "https://b.example/"},
      {"URL=gopher://hole.example/", "gopher://hole.example/"},
      {"URL=httpexample.com", "httpexample.com"},
      {"URL=HTTP://EXAMPLE.COM/", nullptr},  // case counts
      {"BASEURL=Ftp://x", nullptr},
      {"IconIndex=0", nullptr},
      {"", nullptr},
      {"ftp", nullptr},
      {"xhttp", "http"},
      {"gopher://a.example/ ftp://b.example/", "ftp://b.example/"},
      {"ftp://a.example/ gopher://b.example/", "ftp://a.example/ gopher://b.example/"},
      {"sftp://a.example/", "ftp://a.example/"},  // wherever the keyword stands
      {"p ttps tp: opher: ttp", nullptr},          // pieces of keywords are not keywords
      {"pp https", "https"},
  };
  for (const Case& c : cases) {
    const auto target = FindTarget(c.line);
    // The null pointer has to be handled first, since comparing a string view with it would read
    // through it.
    if (c.target == nullptr) {
      EXPECT_FALSE(target.has_value()) << c.line;
    } else {
      // value_or turns a missing target into an ordinary failed comparison; reading an empty
      // optional directly would be undefined.
      EXPECT_EQ(target.value_or("<none>"), c.target) << c.line;
    }
  }
}

TEST(TitleTest, FileNameWithoutExtensionTrimmedOfSpaces) {
  struct Case {
    const char* name;
    const char* title;
  };
  // Four bytes are cut off whatever they are, so ".URL" works like ".url", and ".url" itself
  // leaves an empty title. Trimming comes after the cut, which is why the space before the
  // extension goes too. Inner spaces and tabs stay.
  const Case cases[] = {
      {"Alpha.url", "Alpha"},
      {"Alpha .URL", "Alpha"},
      {"  two  words .url", "two  words"},
      {"tab\t.url", "tab\t"},
      {".url", ""},
      {"a.b.url", "a.b"},
      {"Caf\xE9.url", "Caf\xC3\xA9"},  // not UTF-8: read as Windows-1252
      {"Caf\xC3\xA9.url", "Caf\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(TitleFromFileName(c.name), c.title) << c.name;
}

TEST(ShortcutFileTest, TheLastLineWithAKeywordWins) {
  TempDir dir;
  PosixFileSystem fs;
  struct Case {
    std::string content;
    std::string target;
  };
  // IconFile wins over URL when it comes later, because each line with a keyword replaces the
  // target. "file:" is no keyword, so that file has none. The binary case needs its lengths, as a
  // plain literal would end at the first NUL: 31 is 4 leading bytes, "URL=", the 22-byte address
  // and its NUL, and 23 is the address with that NUL.
  const Case cases[] = {
      {"[DEFAULT]\r\nBASEURL=http://base.example/\r\n[InternetShortcut]\r\n"
       "URL=http://main.example/\r\nIconIndex=0\r\n",
       "http://main.example/"},
      {"[InternetShortcut]\r\nURL=http://main.example/\r\nIconFile=http://main.example/f.ico\r\n",
       "http://main.example/f.ico"},
      {"[InternetShortcut]\nURL=http://lf.example/\nIconIndex=0\n", "http://lf.example/"},
      {"[InternetShortcut]\rURL=http://cr.example/\rIconIndex=0\r", "http://cr.example/"},
      {"[InternetShortcut]\r\nURL=file:///c:/x\r\n", ""},
      {"", ""},
      {"\xEF\xBB\xBFURL=http://bom.example/\r\n", "http://bom.example/"},
      {"URL=http://caf\xC3\xA9.example/\r\n", "http://caf\xC3\xA9.example/"},
      // One byte that is not UTF-8 anywhere in the file: the whole file is Windows-1252.
      {"URL=http://caf\xE9.example/\r\nNote=\x93quoted\x94\r\n", "http://caf\xC3\xA9.example/"},
      {std::string("\x00\x01\xFF\xFEURL=http://binary.example/\x00\r\n", 31),
       std::string("http://binary.example/\0", 23)},
  };
  for (const Case& c : cases) {
    // Every case writes over the same file, so it must be read before the next one begins.
    WriteFile(dir / "s.url", c.content);
    const ShortcutText text = ReadShortcutTarget(fs, dir / "s.url");
    EXPECT_TRUE(text.status.ok());
    EXPECT_EQ(text.target, c.target) << ::testing::PrintToString(c.content);
  }
}

TEST(ShortcutFileTest, AFileThatCannotBeOpenedHasNoTarget) {
  TempDir dir;
  PosixFileSystem fs;
  const ShortcutText text = ReadShortcutTarget(fs, dir / "missing.url");
  // The failure shows only in the status: no line is delivered, so the target keeps its initial
  // empty value.
  EXPECT_FALSE(text.status.ok());
  EXPECT_EQ(text.target, "");
}

}  // namespace
}  // namespace linkloom
