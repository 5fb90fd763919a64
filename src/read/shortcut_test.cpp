/*
 * Checks how a shortcut's address, title and icon are drawn from its text. The first three tests
 * call FindTarget, IsScriptAddress and TitleFromFileName directly on strings. The file tests
 * instead write bytes to a temporary s.url and read them back through ReadShortcutTarget, so
 * decoding, section lookup, the keyword rule and the script check run together there, and a wrong
 * address may come from any of them. Nearly all tests loop over a table of cases, and each
 * expectation in a loop prints its case's input or description, since the loop alone would not
 * tell which row failed.
 */
#include "read/shortcut.h"

#include <gtest/gtest.h>

#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::TempDir;
using testing::WriteFile;
using namespace std::string_view_literals;

TEST(KeywordTest, TargetRunsFromTheEarliestKeyword) {
  struct Case {
    const char* line;
    const char* target;  // nullptr: no keyword
  };
  const Case cases[] = {
      {"URL=http://example.com/", "http://example.com/"},
      {"URL=https://example.com/", "https://example.com/"},
      {"URL=  http://example.com/  ", "http://example.com/"},
      {"URL=http://example.com/\t", "http://example.com/\t"},  // only spaces are trimmed
      {"see http://a.example/ or ftp://b.example/", "http://a.example/ or ftp://b.example/"},
      {"http://a.example/go?to=https://b.example/", "http://a.example/go?to=https://b.example/"},
      {"https://a.example/go?to=http://b.example/", "https://a.example/go?to=http://b.example/"},
      {"ftp://a.example/?u=http://b.example/", "ftp://a.example/?u=http://b.example/"},
      {"URL=gopher://hole.example/", "gopher://hole.example/"},
      {"URL=httpexample.com", "httpexample.com"},
      {"URL=HTTP://EXAMPLE.COM/", nullptr},  // case counts
      {"BASEURL=Ftp://x", nullptr},
      {"IconIndex=0", nullptr},
      {"", nullptr},
      {"ftp", nullptr},
      {"xhttp", "http"},
      {"gopher://a.example/ ftp://b.example/", "gopher://a.example/ ftp://b.example/"},
      {"sftp://a.example/", "ftp://a.example/"},  // wherever the keyword stands
      {"p ttps tp: opher: ttp", nullptr},         // pieces of keywords are not keywords
      {"pp https", "https"},
      {"htftp:tp", "ftp:tp"},
  };
  for (const Case& c : cases) {
    const auto target = FindTarget(c.line);
    if (c.target == nullptr) {
      EXPECT_FALSE(target.has_value()) << c.line;
    } else {
      EXPECT_EQ(target.value_or("<none>"), c.target) << c.line;
    }
  }
}

// Addresses a browser would run as script, however they are dressed, and
// addresses it would not.
TEST(ScriptAddressTest, IsSeenThroughItsDisguises) {
  // References have to be decoded before tabs and line ends are dropped, because a reference can
  // produce one: "java&Tab;script&#58;x" first becomes "java", a tab, "script:x", and only then
  // "javascript:x". Decoding happens once, so "&amp;#106;avascript:x" stops at
  // "&#106;avascript:x", which is no script address. The scheme must match whole and end in a
  // colon, which is why "data", "datax:" and "javascripts:x" are expected to be false.
  struct Case {
    const char* address;
    bool script;
  };
  const Case cases[] = {
      {"javascript:alert(1)", true},
      {"JavaScript:alert(1)", true},
      {"JAVASCRIPT:", true},
      {"vbscript:msgbox(1)", true},
      {"VBScript:msgbox(1)", true},
      {"data:text/html,<b>x</b>", true},
      {"DATA:,", true},
      {"\x01\x1F javascript:x", true},  // controls and spaces in front
      {"java\tscript:x", true},         // tabs and line ends anywhere
      {"java\nscr\ript:x", true},
      {"java&#115;cript:x", true},  // character references
      {"&#x6A;avascript:x", true},
      {"&#X6a;avascript:x", true},
      {"&#0000106avascript:x", true},  // no semicolon, leading zeros
      {"javascript&colon;x", true},
      {"java&Tab;script&#58;x", true},
      {"&NewLine;&#32;data:,", true},
      {"&#9;vbscript:x", true},
      {"http://example.com/javascript:x", false},
      {"https://example.com/", false},
      {"javascripts:x", false},
      {"java script:x", false},  // a space inside ends the scheme
      {"data", false},
      {"datax:", false},
      {"", false},
      {"&amp;#106;avascript:x", false},  // only one round of references
      {"&#x6Aavascript:x", false},       // the hex digits run on: U+06AA
      {"java&COLON;x", false},           // references are case-sensitive
      {"&#;javascript:x", false},
      {"&#0;javascript:x", false},  // U+FFFD in front
      {"j\xC3\xA1vascript:x", false},
      {"mailto:a@b.example", false},
      {"steam://rungameid/1", false},
  };
  for (const Case& c : cases) {
    // PrintToString shows control characters as escapes, so a failing row with a tab or \x01 in it
    // can be recognised in the log.
    EXPECT_EQ(IsScriptAddress(c.address), c.script) << ::testing::PrintToString(c.address);
  }
}

// The extension goes first, in any letter case, and the spaces at both ends after it. From "  two
// words .url" the cut leaves a trailing space, which is trimmed with the two leading ones, while
// the pair between the words stays. Tabs are kept, just the last extension is cut ("a.b.url" gives
// "a.b"), and a name that is all extension gives an empty title.
TEST(TitleTest, FileNameWithoutExtensionTrimmedOfSpaces) {
  struct Case {
    const char* name;
    const char* title;
    // The .url rows leave this at its default; rows with another extension must name their kind,
    // which is passed on to TitleFromFileName.
    ShortcutKind kind = ShortcutKind::kInternetShortcut;
  };
  const Case cases[] = {
      {"Alpha.url", "Alpha"},
      {"Alpha .Website", "Alpha", ShortcutKind::kWebsite},
      {"Beta.webloc", "Beta", ShortcutKind::kWebloc},
      {" Gamma .DESKTOP", "Gamma", ShortcutKind::kDesktopLink},
      {".webloc", "", ShortcutKind::kWebloc},
      {"Alpha .URL", "Alpha"},
      {"  two  words .url", "two  words"},
      {"tab\t.url", "tab\t"},
      {".url", ""},
      {"a.b.url", "a.b"},
      {"Caf\xE9.url", "Caf\xC3\xA9"},  // not UTF-8: read as Windows-1252
      {"Caf\xC3\xA9.url", "Caf\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(TitleFromFileName(c.name, c.kind), c.title) << c.name;
}

// The lines of a file as Windows writes them, each ended by CR LF.
std::string CrLf(std::initializer_list<std::string_view> lines) {
  std::string text;
  // Appending a view copies its full length, so a NUL inside an "sv" literal survives. A plain
  // literal would be cut at its first NUL when it is turned into a view.
  for (const std::string_view line : lines) text.append(line).append("\r\n");
  return text;
}

// Placed ahead of [InternetShortcut] in two cases, so that the reader has to pass over another
// section and its keys to reach the address.
constexpr std::string_view kPropertySection = "[{000214A0-0000-0000-C000-000000000046}]";

// The cases fix an order of precedence. A non-empty URL in the first [InternetShortcut.W] that
// decodes as UTF-7 beats the URL of the first [InternetShortcut], whichever section comes first.
// An empty or undecodable copy falls back to the plain one, but a script address in the copy gives
// no address at all. The keyword rule is for files without a URL key in these sections, and there
// a later keyword line beats an earlier one, as the loose.example favicon shows. An empty plain
// URL= still counts as a key and gives an empty address.
TEST(ShortcutFileTest, TheAddressIsWhereWindowsWouldGo) {
  struct Case {
    const char* what;
    std::string content;
    // Empty when the file yields no address, which is still a successful read.
    std::string address;
  };
  // In UTF-7, "+AOk-" holds three base64 digits, 0, 14 and 36, or 18 bits: the first 16 are U+00E9
  // and the two left over are zero. "+AOl-" ends in digit 37, which leaves a set bit over, so that
  // copy is invalid and the plain address is expected. The "binary bytes" content is built with an
  // explicit length because it starts with a NUL; made from the literal alone, the string would be
  // empty.
  const Case cases[] = {
      {"the site's icon after URL=",
       CrLf({kPropertySection, "Prop3=19,11", "[InternetShortcut]",
             "IDList=", "URL=https://www.example.org/news/",
             "IconFile=https://www.example.org/favicon.ico", "IconIndex=1", "HotKey=0"}),
       "https://www.example.org/news/"},
      {"[DEFAULT] with BASEURL before the section",
       CrLf({"[DEFAULT]", "BASEURL=http://base.example/", "[InternetShortcut]",
             "URL=http://main.example/", "IconIndex=0"}),
       "http://main.example/"},
      {"the UTF-7 copy in [InternetShortcut.W]",
       CrLf({"[InternetShortcut]", "URL=https://example.org/caf?.html",
             "IconFile=https://example.org/favicon.ico", "[InternetShortcut.W]",
             "URL=https://example.org/caf+AOk-.html"}),
       "https://example.org/caf\xC3\xA9.html"},
      {"a UTF-7 copy that is not UTF-7",
       CrLf({"[InternetShortcut]", "URL=https://example.org/caf%C3%A9.html", "[InternetShortcut.W]",
             "URL=https://example.org/caf+AOl-.html"}),
       "https://example.org/caf%C3%A9.html"},
      {"a UTF-7 copy holding a character UTF-7 writes encoded",
       CrLf({"[InternetShortcut]", "URL=http://example.org/~me/", "[InternetShortcut.W]",
             "URL=http://example.org/~me/"}),
       "http://example.org/~me/"},
      {"an empty UTF-7 copy",
       CrLf({"[InternetShortcut]", "URL=http://plain.example/", "[InternetShortcut.W]", "URL="}),
       "http://plain.example/"},
      {"the UTF-7 copy before the plain section",
       CrLf({"[InternetShortcut.W]", "URL=http://+ZeVnLIqe-.example/", "[InternetShortcut]",
             "URL=http://???.example/"}),
       "http://\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.example/"},
      {"the UTF-7 copy alone", CrLf({"[InternetShortcut.W]", "URL=http://caf+AOk-.example/"}),
       "http://caf\xC3\xA9.example/"},
      {"the UTF-7 copy in a file that is Windows-1252: decoded once",
       CrLf({"[InternetShortcut]", "URL=http://caf\xE9.example/", "[InternetShortcut.W]",
             "URL=http://caf+AOk-.example/"}),
       "http://caf\xC3\xA9.example/"},
      {"section and key in lower case, spaces around",
       CrLf({"[internetshortcut]", "url = http://lower.example/ ",
             "iconfile = http://lower.example/favicon.ico"}),
       "http://lower.example/"},
      {"spaces and tabs around the section line and the key",
       CrLf({" \t[InternetShortcut]\t", "\tURL\t=\thttp://tab.example/\t",
             "IconFile=http://tab.example/favicon.ico"}),
       "http://tab.example/"},
      {"the value runs from the first =", CrLf({"[InternetShortcut]", "URL=http://q.example/?a=b"}),
       "http://q.example/?a=b"},
      {"two URL keys: the first",
       CrLf({"[InternetShortcut]", "URL=http://first.example/", "URL=http://second.example/"}),
       "http://first.example/"},
      {"a second [InternetShortcut] section does not count",
       CrLf({"[InternetShortcut]", "URL=http://first.example/", "[Other]", "[InternetShortcut]",
             "URL=http://second.example/"}),
       "http://first.example/"},
      {"only the first section of each name counts, and a URL in a later one ends the keyword rule",
       CrLf({"[InternetShortcut]", "IconFile=http://first.example/favicon.ico",
             "[InternetShortcut.W]", "IconIndex=0", "[InternetShortcut]",
             "URL=http://second.example/", "[InternetShortcut.W]", "URL=http://caf+AOk-.example/"}),
       ""},
      {"URL outside any section: the keyword rule",
       CrLf({"URL=http://loose.example/", "IconFile=http://loose.example/favicon.ico"}),
       "http://loose.example/favicon.ico"},
      {"URL outside any section, then the section's",
       CrLf({"URL=http://loose.example/", "[InternetShortcut]", "URL=http://inside.example/"}),
       "http://inside.example/"},
      {"URL in another section only: the keyword rule",
       CrLf({"[Other]", "URL=http://other.example/", "Note=none"}), "http://other.example/"},
      {"the section without URL: the keyword rule",
       CrLf({"[InternetShortcut]", "IconFile=http://icon.example/favicon.ico", "IconIndex=0"}),
       "http://icon.example/favicon.ico"},
      {"a keyword line only, from its earliest keyword",
       CrLf({"Go to http://a.example/?u=https://b.example/ now"}),
       "http://a.example/?u=https://b.example/ now"},
      {"javascript:",
       CrLf({"[InternetShortcut]", "URL=javascript:alert(1)",
             "IconFile=http://script.example/favicon.ico"}),
       ""},
      {"JavaScript: in mixed case", CrLf({"[InternetShortcut]", "URL=JaVaScRiPt:alert(1)"}), ""},
      {"vbscript:", CrLf({"[InternetShortcut]", "URL=VBScript:MsgBox(1)"}), ""},
      {"data:", CrLf({"[InternetShortcut]", "URL=data:text/html,<script>alert(1)</script>"}), ""},
      {"a script address in the UTF-7 copy",
       CrLf({"[InternetShortcut]", "URL=http://plain.example/", "[InternetShortcut.W]",
             "URL=javascript:alert(1)"}),
       ""},
      {"steam://",
       CrLf({kPropertySection, "Prop3=19,0", "[InternetShortcut]", "IDList=", "IconIndex=0",
             "URL=steam://rungameid/1", "IconFile=C:\\Program Files (x86)\\Steam\\games\\1.ico"}),
       "steam://rungameid/1"},
      {"mailto:", CrLf({"[InternetShortcut]", "URL=mailto:a@b.example"}), "mailto:a@b.example"},
      {"file:", CrLf({"[InternetShortcut]", "URL=file:///c:/x"}), "file:///c:/x"},
      {"an empty URL=",
       CrLf({"[InternetShortcut]", "URL=", "IconFile=https://empty.example/favicon.ico"}), ""},
      {"UTF-16, little-endian",
       testing::Utf16File(u"[InternetShortcut]\r\nURL=http://caf\u00E9.example/\r\nIconIndex=0\r\n",
                          false),
       "http://caf\xC3\xA9.example/"},
      {"UTF-16, big-endian",
       testing::Utf16File(u"[InternetShortcut]\r\nURL=http://\u65E5.example/\r\nIconIndex=0\r\n",
                          true),
       "http://\xE6\x97\xA5.example/"},
      {"a NUL inside a line", CrLf({"[InternetShortcut]", "URL=http://nul\0.example/"sv}),
       "http://nul.example/"},
      {"LF line ends", "[InternetShortcut]\nURL=http://lf.example/\nIconIndex=0\n",
       "http://lf.example/"},
      {"CR line ends", "[InternetShortcut]\rURL=http://cr.example/\rIconIndex=0\r",
       "http://cr.example/"},
      {"an empty file", "", ""},
      {"a UTF-8 byte-order mark before the section",
       "\xEF\xBB\xBF" + CrLf({"[InternetShortcut]", "URL=http://bom.example/",
                              "IconFile=http://bom.example/favicon.ico"}),
       "http://bom.example/"},
      {"UTF-8", CrLf({"URL=http://caf\xC3\xA9.example/"}), "http://caf\xC3\xA9.example/"},
      // One byte that is not UTF-8 anywhere in the file: the whole file is Windows-1252.
      {"Windows-1252",
       CrLf({"[InternetShortcut]", "URL=http://caf\xE9.example/", "Note=\x93quoted\x94"}),
       "http://caf\xC3\xA9.example/"},
      {"binary bytes", std::string("\x00\x01\xFF\xFEURL=http://binary.example/\x00\r\n", 31),
       "http://binary.example/"},
  };
  // The cases share one folder and one file name, so the loop relies on WriteFile replacing the
  // previous content entirely.
  TempDir dir;
  SystemFileSystem fs;
  for (const Case& c : cases) {
    WriteFile(dir / "s.url", c.content);
    const ShortcutText text = ReadShortcutTarget(fs, dir / "s.url");
    // Expected for every row, including the empty file and the script addresses: having no address
    // is a result, not an error.
    EXPECT_TRUE(text.status.ok()) << c.what;
    EXPECT_EQ(text.target, c.address) << c.what;
  }
}

// The icon is looked up without regard to the address: the row with two IconFile keys has no URL
// and still gives its first icon. Keys in another section or in a repeated [InternetShortcut] are
// passed over, so the third row expects nothing although it holds two icons. The value is trimmed
// and decoded to UTF-8 as addresses are.
TEST(ShortcutFileTest, TheIconIsTheFirstIconFileOfTheFirstSection) {
  struct Case {
    const char* what;
    std::string content;
    std::string icon_file;
  };
  const Case cases[] = {
      {"after the address", CrLf({"[InternetShortcut]", "URL=http://a/", "IconFile=C:\\a.ico"}),
       "C:\\a.ico"},
      {"first of two, spaced, any case",
       CrLf({"[InternetShortcut]", " iconfile = http://a/1.ico ", "IconFile=http://a/2.ico"}),
       "http://a/1.ico"},
      {"only in a later section",
       CrLf({"[InternetShortcut]", "URL=http://a/", "[Other]", "IconFile=http://a/o.ico",
             "[InternetShortcut]", "IconFile=http://a/later.ico"}),
       ""},
      {"Windows-1252", CrLf({"[InternetShortcut]", "URL=http://a/", "IconFile=C:\\caf\xE9.ico"}),
       "C:\\caf\xC3\xA9.ico"},
  };
  TempDir dir;
  SystemFileSystem fs;
  for (const Case& c : cases) {
    WriteFile(dir / "s.url", c.content);
    EXPECT_EQ(ReadShortcutTarget(fs, dir / "s.url").icon_file, c.icon_file) << c.what;
  }
}

// The status is what separates this from an empty file, which also has an empty target but reads
// successfully.
TEST(ShortcutFileTest, AFileThatCannotBeOpenedHasNoTarget) {
  TempDir dir;
  SystemFileSystem fs;
  const ShortcutText text = ReadShortcutTarget(fs, dir / "missing.url");
  EXPECT_FALSE(text.status.ok());
  EXPECT_EQ(text.target, "");
}

}  // namespace
}  // namespace linkloom
