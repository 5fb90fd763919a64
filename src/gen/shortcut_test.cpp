#include "gen/shortcut.h"

#include <gtest/gtest.h>

#include "gen/link_list.h"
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
    if (c.target == nullptr) {
      EXPECT_FALSE(target.has_value()) << c.line;
    } else {
      EXPECT_EQ(target.value_or("<none>"), c.target) << c.line;
    }
  }
}

TEST(KeywordTest, LinkPrefixesDecideTheKindOfEntry) {
  struct Case {
    const char* target;
    bool link;
  };
  const Case cases[] = {
      {"http://x", true},   {"https://x", true}, {"httpsx", true},    {"ftp://x", true},
      {"gopher://x", true}, {"http//x", false},  {"httpx", false},    {"", false},
      {"News", false},      {"HTTP://x", false}, {"mailto:a@b", false}, {"ftp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLinkTarget(c.target), c.link) << c.target;
}

TEST(TitleTest, FileNameWithoutExtensionTrimmedOfSpaces) {
  struct Case {
    const char* name;
    const char* title;
  };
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
  EXPECT_FALSE(text.status.ok());
  EXPECT_EQ(text.target, "");
}

TEST(LinkListTest, IsOneBasedAndEmptiedByClear) {
  LinkList links;
  EXPECT_EQ(links.iURLCount(), 0u);
  const std::size_t first = links.Append();
  links.SetTarget(first, "http://x");
  links.SetTitle(first, "X");
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(links.Append(), 2u);
  EXPECT_EQ(links.strURLList(2), "");
  EXPECT_TRUE(links.IsLinkEntry(1));
  EXPECT_FALSE(links.IsLinkEntry(2));
  links.Clear();
  EXPECT_EQ(links.iURLCount(), 0u);
  EXPECT_EQ(links.Append(), 1u);
  EXPECT_EQ(links.strNameList(1), "");
}

// The texts are packed into shared blocks: each must stay as it was set
// while the list grows past a block, takes a text longer than a block, has an
// entry set again, and is moved.
TEST(LinkListTest, TextsStayAsTheyWereSetAsTheListGrows) {
  constexpr int kEntries = 5000;
  const std::string huge(100 * 1024, 'h');
  auto title = [&](int i) { return i == 2500 ? huge : "Site " + std::to_string(i); };
  LinkList links;
  for (int i = 1; i <= kEntries; ++i) {
    const std::size_t index = links.Append();
    links.SetTarget(index, "http://site" + std::to_string(i) + ".example/");
    links.SetTitle(index, i == 7 ? "first" : title(i));
  }
  links.SetTitle(7, title(7));
  const LinkList moved = std::move(links);
  ASSERT_EQ(moved.iURLCount(), std::size_t{kEntries});
  int wrong = 0;
  for (int i = 1; i <= kEntries; ++i) {
    const std::size_t index = static_cast<std::size_t>(i);
    if (moved.strURLList(index) != "http://site" + std::to_string(i) + ".example/" ||
        moved.strNameList(index) != title(i)) {
      ADD_FAILURE() << "entry " << i;
      if (++wrong == 5) break;
    }
  }
}

}  // namespace
}  // namespace linkloom
