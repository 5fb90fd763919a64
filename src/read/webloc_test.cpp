/*
 * Checks the address taken from property lists at two levels: WeblocUrl on bytes in memory, then
 * ReadWebloc on files, where status and time count too. XML lists are put together as text,
 * ordinary binary ones are written by libplist, and one too deep for it is laid out by hand. Since
 * addresses are expected, the tests need the WeblocUrl that parses with libplist, not the one that
 * always returns nothing.
 */
#include "read/webloc.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <memory>

#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::TempDir;
using testing::WriteFile;

// The body goes in unescaped, so a caller writes "&amp;" itself and can also plant bytes that are
// not UTF-8.
std::string XmlList(std::string_view dict_body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n" +
         std::string(dict_body) + "</dict>\n</plist>\n";
}

// `node` as a binary property list, the form macOS writes today; takes `node`.
std::string BinaryList(plist_t node) {
  char* bytes = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(node, &bytes, &length);
  // Copied out here because the next call frees the buffer libplist allocated.
  std::string list(bytes, length);
  plist_to_bin_free(bytes);
  plist_free(node);
  return list;
}

// The dictionary takes ownership of `value`, and BinaryList frees both with it, so a caller must
// not free or reuse the node it passes.
std::string BinaryDict(const char* key, plist_t value) {
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, key, value);
  return BinaryList(dict);
}

// A binary list of `depth` arrays, each holding the next, written by hand:
// libplist would not write one this deep.
std::string NestedBinaryArrays(std::uint32_t depth) {
  std::string list = "bplist00";
  std::string offsets;
  const auto append_big_endian = [](std::string& to, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) to += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  // Object i is an array whose one reference is object i + 1. With a depth of 2, the objects start
  // at offsets 8, 13 and 18, just after the 8-byte header, and the offset table starts at 19.
  // References take four bytes because the depth used below, 150000, does not fit in two.
  for (std::uint32_t i = 0; i <= depth; ++i) {
    append_big_endian(offsets, list.size(), 4);
    list += i < depth ? '\xA1' : '\xA0';  // an array of one, the last one empty
    if (i < depth) append_big_endian(list, i + 1, 4);
  }
  const std::size_t table = list.size();
  list += offsets;
  // The trailer comes to 32 bytes: six zeros, two sizes, then the object count, the index of the
  // top object and the start of the offset table, eight bytes each. The count therefore sits at
  // byte 8, where the reader looks for it before parsing; 150001 is over its limit of 1024, so the
  // list is refused without recursion.
  std::string trailer(6, '\0');
  trailer += '\x04';  // offset size
  trailer += '\x04';  // object reference size
  append_big_endian(trailer, depth + 1, 8);
  append_big_endian(trailer, 0, 8);
  append_big_endian(trailer, table, 8);
  return list + trailer;
}

// An empty URL string gives an empty address, while a missing URL, one of another type or an
// unreadable list gives nothing; comparing optionals keeps the two apart.
TEST(WeblocTest, TheUrlStringOfTheTopDictionaryInEitherForm) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> url;
  };
  // Used whole and also cut by five bytes, which damages the trailer at the end that a binary list
  // is read from.
  const std::string binary = BinaryDict("URL", plist_new_string("https://bin.example/a?b=1&c=2"));
  const Case cases[] = {
      {"XML", XmlList("\t<key>URL</key>\n\t<string>https://xml.example/</string>\n"),
       "https://xml.example/"},
      {"XML with an entity and other keys",
       XmlList("<key>Title</key><string>t</string><key>URL</key>"
               "<string>http://a.example/?x=1&amp;y=2</string>"),
       "http://a.example/?x=1&y=2"},
      {"XML, spaces and line ends around the address",
       XmlList("<key>URL</key><string>\n  http://spaced.example/ \t\n</string>"),
       "http://spaced.example/"},
      {"XML after a UTF-8 byte-order mark",
       "\xEF\xBB\xBF" + XmlList("<key>URL</key><string>http://bom.example/</string>"),
       "http://bom.example/"},
      {"XML in UTF-16",
       testing::Utf16File(
           u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist version=\"1.0\"><dict><key>URL</key>"
           u"<string>http://caf\u00E9.example/</string></dict></plist>",
           false),
       "http://caf\xC3\xA9.example/"},
      {"XML, not UTF-8: Windows-1252", XmlList("<key>URL</key><string>http://caf\xE9/</string>"),
       "http://caf\xC3\xA9/"},
      {"binary", binary, "https://bin.example/a?b=1&c=2"},
      {"binary, non-ASCII (kept as UTF-16)",
       BinaryDict("URL", plist_new_string("http://\xE6\x97\xA5\xE6\x9C\xAC.example/")),
       "http://\xE6\x97\xA5\xE6\x9C\xAC.example/"},
      {"binary cut short", binary.substr(0, binary.size() - 5), std::nullopt},
      {"binary, nested too deep to parse", NestedBinaryArrays(150000), std::nullopt},
      {"binary, URL as data", BinaryDict("URL", plist_new_data("http://d/", 9)), std::nullopt},
      {"binary, no URL key", BinaryDict("Link", plist_new_string("http://l/")), std::nullopt},
      {"binary, an array at the top", BinaryList(plist_new_array()), std::nullopt},
      {"XML, url in lower case", XmlList("<key>url</key><string>http://x/</string>"), std::nullopt},
      {"XML, a number", XmlList("<key>URL</key><integer>5</integer>"), std::nullopt},
      {"an empty URL", XmlList("<key>URL</key><string></string>"), ""},
      {"a .url file's text", "[InternetShortcut]\r\nURL=http://x/\r\n", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(WeblocUrl(c.bytes), c.url) << c.what;
}

TEST(WeblocTest, FilesAreReadWholeWithTheirTimeAndNoScriptAddress) {
  TempDir dir;
  WriteFile(dir / "site.webloc", BinaryDict("URL", plist_new_string("https://site.example/")));
  WriteFile(dir / "script.webloc", XmlList("<key>URL</key><string>javascript:alert(1)</string>"));
  // A valid list padded with spaces past the limit, so its empty address comes from the size check
  // and not from a parsing failure.
  WriteFile(dir / "huge.webloc", XmlList("<key>URL</key><string>http://huge.example/</string>") +
                                     std::string(kMostWeblocBytes, ' '));
  WriteFile(dir / "text.webloc", "not a property list");
  struct Case {
    const char* name;
    const char* address;
    // Whether the read succeeded, not whether an address was found: text.webloc is no property
    // list and still reads without error.
    bool read;
  };
  const Case cases[] = {
      {"site.webloc", "https://site.example/", true},
      {"script.webloc", "", true},
      {"huge.webloc", "", false},
      {"text.webloc", "", true},
  };
  SystemFileSystem fs;
  std::unique_ptr<WalkFolder> folder;
  // Must stop the test on failure, since the loop dereferences `folder`.
  ASSERT_TRUE(fs.OpenFolder(dir.path(), nullptr, &folder).ok());
  for (const Case& c : cases) {
    const ShortcutText text = ReadWebloc(fs, dir / c.name, *folder);
    EXPECT_EQ(text.target, c.address) << c.name;
    EXPECT_EQ(text.status.ok(), c.read) << c.name << ": " << text.status.reason();
    EXPECT_TRUE(text.shortcut) << c.name;
    // Expected of huge.webloc as well, so the time has to be delivered even when the content is
    // refused.
    EXPECT_NE(text.modified, FileTime{}) << c.name;
  }
}

}  // namespace
}  // namespace linkloom
