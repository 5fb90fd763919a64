/*
 * Checks the decoding of escapes on its own, then whole entries written to a temporary folder and
 * read back through the real file system. The entries are read without an open folder, so the
 * modification time is not covered here.
 */
#include "read/desktop_entry.h"

#include <gtest/gtest.h>

#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(DesktopValueTest, EscapesAreDecoded) {
  struct Case {
    const char* value;
    const char* text;
  };
  // The doubled backslashes are C++ escapes: "\\\\s" is two backslashes and an s in the file. The
  // first two make one backslash and are consumed together, so the s is not taken for part of a
  // `\s` space.
  const Case cases[] = {
      {"http://a/", "http://a/"}, {"a\\sb", "a b"},
      {"\\n\\t\\r", "\n\t\r"},    {"back\\\\slash", "back\\slash"},
      {"\\\\s", "\\s"},    // an escaped backslash, then a plain s
      {"c:\\x", "c:\\x"},  // no escape: stands as it is
      {"end\\", "end\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeDesktopValue(c.value), c.text) << c.value;
}

TEST(DesktopEntryTest, OnlyALinkEntryIsAShortcutWithItsUnlocalisedUrl) {
  struct Case {
    const char* what;
    std::string content;
    bool link;
    const char* address;
  };
  // Each entry isolates one rule of the reader. In the second, the commented-out Type=Application
  // would win as the first Type if comments were read as keys, and the entry would be no link. A
  // link without a usable URL is still a shortcut, with an empty address.
  const Case cases[] = {
      {"a link", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://site.example/\n", true,
       "https://site.example/"},
      {"URL before Type, spaces around =, comments and blank lines",
       "# made by hand\n\n[Desktop Entry]\nURL = http://a.example/ \n# Type=Application\n"
       "Type = Link\n",
       true, "http://a.example/"},
      {"localised URLs are other keys",
       "[Desktop Entry]\nType=Link\nURL[fr]=http://fr.example/\nURL=http://plain.example/\n"
       "URL[de]=http://de.example/\n",
       true, "http://plain.example/"},
      {"a localised URL only", "[Desktop Entry]\nType=Link\nURL[fr]=http://fr.example/\n", true,
       ""},
      {"no URL", "[Desktop Entry]\nType=Link\nName=Nowhere\n", true, ""},
      {"escapes", "[Desktop Entry]\nType=Link\nURL=http://a.example/my\\spage\\\\x\n", true,
       "http://a.example/my page\\x"},
      {"the first of a key", "[Desktop Entry]\nType=Link\nURL=http://1/\nURL=http://2/\n", true,
       "http://1/"},
      {"keys of other groups do not count",
       "[Desktop Entry]\nType=Link\n[Desktop Action x]\nURL=http://action/\n", true, ""},
      {"a second [Desktop Entry] group does not count",
       "[Desktop Entry]\nType=Link\n[Other]\n[Desktop Entry]\nURL=http://second/\n", true, ""},
      {"CR LF line ends", "[Desktop Entry]\r\nType=Link\r\nURL=http://crlf/\r\n", true,
       "http://crlf/"},
      {"a script address", "[Desktop Entry]\nType=Link\nURL=javascript:alert(1)\n", true, ""},
      {"Windows-1252", "[Desktop Entry]\nType=Link\nURL=http://caf\xE9/\n", true,
       "http://caf\xC3\xA9/"},
      {"an application", "[Desktop Entry]\nType=Application\nExec=x\nURL=http://app/\n", false, ""},
      {"a directory", "[Desktop Entry]\nType=Directory\n", false, ""},
      {"no Type", "[Desktop Entry]\nURL=http://untyped/\n", false, ""},
      {"case counts", "[desktop entry]\nType=Link\nURL=http://x/\n", false, ""},
      {"case counts in the type", "[Desktop Entry]\nType=link\nURL=http://x/\n", false, ""},
      {"keys before any group", "Type=Link\nURL=http://loose/\n", false, ""},
      {"Type=Link in another group", "[Other]\nType=Link\nURL=http://other/\n", false, ""},
      {"an empty file", "", false, ""},
  };
  TempDir dir;
  SystemFileSystem fs;
  for (const Case& c : cases) {
    // Every case reuses one file name, so each must be read before the next is written.
    WriteFile(dir / "e.desktop", c.content);
    const ShortcutText text = ReadDesktopEntry(fs, dir / "e.desktop", nullptr);
    EXPECT_TRUE(text.status.ok()) << c.what;
    EXPECT_EQ(text.shortcut, c.link) << c.what;
    // For an entry that is no link the target stays empty even when it has a URL, because the
    // address is asked for only once link() is true.
    EXPECT_EQ(text.target, c.address) << c.what;
  }
}

// ShortcutText starts out with shortcut true. With no line delivered the reader's link() stays
// false, and that value must replace the default even though the read failed.
TEST(DesktopEntryTest, AFileThatCannotBeReadIsNoShortcut) {
  TempDir dir;
  SystemFileSystem fs;
  const ShortcutText text = ReadDesktopEntry(fs, dir / "missing.desktop", nullptr);
  EXPECT_FALSE(text.status.ok());
  EXPECT_FALSE(text.shortcut);
}

}  // namespace
}  // namespace linkloom
