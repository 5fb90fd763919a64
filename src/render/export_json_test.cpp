#include "render/export_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "walk/catalog_builder.h"

namespace linkloom {
namespace {

using testing::CatalogBuilder;

constexpr FileTime kGenerated{1781359509, 0};  // 2026-06-13T14:05:09Z

// The writer hands over its output in several pieces, so the callback must append, not assign.
std::string Json(const Catalog& catalog) {
  std::string document;
  WriteJsonBookmarks(catalog, kGenerated, [&](std::string_view bytes) { document.append(bytes); });
  return document;
}

TEST(JsonBookmarksTest, TheExampleTree) {
  const std::string time = "\"modified\":\"2023-11-14T22:13:20Z\"";
  const std::string document = Json(testing::ExampleTree().catalog());
  EXPECT_EQ(
      document,
      "{\"folder\":\"/home/me/Favorites\",\"generated\":\"2026-06-13T14:05:09Z\","
      "\"children\":[\n"
      "{\"type\":\"link\",\"title\":\"Alpha\",\"url\":\"http://alpha.example/?a=1&b=2\","
      "\"file\":\"Alpha.url\"," +
          time +
          ",\"icon\":\"http://alpha.example/favicon.ico\",\"icon_data\":null},\n"
          "{\"type\":\"folder\",\"name\":\"News & <Views>\"," +
          time +
          ",\"children\":[\n"
          "{\"type\":\"link\",\"title\":\"Daily \\\"Quote\\\"\",\"url\":\"ftp://daily.example/\","
          "\"file\":\"Daily \\\"Quote\\\".url\"," +
          time +
          ",\"icon\":\"C:\\\\icons\\\\daily.ico\",\"icon_data\":null},\n"
          "{\"type\":\"folder\",\"name\":\"Empty\"," +
          time +
          ",\"children\":[]}\n"
          "]},\n"
          "{\"type\":\"folder\",\"name\":\"Z\",\"modified\":null,\"children\":[]}\n"
          "]}\n");
  EXPECT_TRUE(nlohmann::json::accept(document));
  EXPECT_EQ(Json(CatalogBuilder().catalog()),
            "{\"folder\":\"/home/me/Favorites\",\"generated\":\"2026-06-13T14:05:09Z\","
            "\"children\":[]}\n");
}

// Whatever bytes a name holds, the document parses and gives the text back.
TEST(JsonBookmarksTest, TextOfAnyKindComesBackWhole) {
  // `address` has no separate expected value: it must come back byte for byte, whereas a name may
  // change encoding on the way.
  struct Row {
    const char* what;
    std::string name;  // the shortcut file's name
    std::string address;
    std::string title, file;  // as the parsed document must give them
  };
  const Row rows[] = {
      {"quotes and backslashes", "say \"hi\" \\ there.url", "http://q.example/\"\\",
       "say \"hi\" \\ there", "say \"hi\" \\ there.url"},
      {"control characters", "a\x01\tb\nc.url", "http://c.example/\x7F", "a\x01\tb\nc",
       "a\x01\tb\nc.url"},
      {"UTF-8", "Caf\xC3\xA9 \xF0\x9F\x94\x97.url", "http://\xE4\xBE\x8B.example/",
       "Caf\xC3\xA9 \xF0\x9F\x94\x97", "Caf\xC3\xA9 \xF0\x9F\x94\x97.url"},
      {"a Windows-1252 name", "Caf\xE9 \x93q\x94.url", "http://w.example/",
       "Caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D", "Caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D.url"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Byte E9 alone is not valid UTF-8, so the scanned path and the subfolder's name go through
    // the Windows-1252 reading as well as the shortcut's.
    CatalogBuilder tree("/home/Caf\xE9");
    tree.Link(tree.Folder(0, "f\xE9"), row.name, row.address);
    // With exceptions turned off, a syntax error gives a discarded value. The assertion below must
    // stop the test then, before the value is indexed.
    const nlohmann::json document = nlohmann::json::parse(Json(tree.catalog()), nullptr, false);
    ASSERT_FALSE(document.is_discarded());
    EXPECT_EQ(document["folder"], "/home/Caf\xC3\xA9");
    EXPECT_EQ(document["children"][0]["name"], "f\xC3\xA9");
    const nlohmann::json& link = document["children"][0]["children"][0];
    EXPECT_EQ(link["title"], row.title);
    EXPECT_EQ(link["url"], row.address);
    EXPECT_EQ(link["file"], row.file);
    // No icon was given to the builder, and an empty one is written as null, not as "".
    EXPECT_EQ(link["icon"], nullptr);
  }

  // The scanner gives only text, but a byte that is not UTF-8 still cannot
  // make the document invalid.
  Catalog raw;
  raw.Start("/r");
  // The title is passed in directly, with FF, a byte that cannot occur in UTF-8. The writer must
  // replace it with U+FFFD, which is EF BF BD in the search below.
  raw.AddShortcut(0, "x.url", "bad \xFF byte", "http://x.example/", "", {});
  const std::string document = Json(raw);
  EXPECT_TRUE(nlohmann::json::accept(document)) << document;
  EXPECT_NE(document.find("bad \xEF\xBF\xBD byte"), std::string::npos) << document;
}

TEST(JsonBookmarksTest, ALinksEmbeddedIconIsItsIconData) {
  CatalogBuilder tree;
  const std::size_t alpha = tree.Link(0, "Alpha.url", "http://alpha.example/");
  tree.Link(0, "Beta.url", "http://beta.example/");
  LinkMarks marks;
  marks.SetIcon(alpha, "data:image/gif;base64,R0lGODlh");
  std::string document;
  WriteJsonBookmarks(
      tree.catalog(), kGenerated, [&](std::string_view bytes) { document.append(bytes); }, &marks);
  const nlohmann::json children = nlohmann::json::parse(document)["children"];
  ASSERT_EQ(children.size(), 2u) << document;
  EXPECT_EQ(children[0]["icon_data"], "data:image/gif;base64,R0lGODlh");
  EXPECT_TRUE(children[1]["icon_data"].is_null());
}

// The rows sit on both sides of each limit: -62135596800 is the first second of year 1 and one
// less gives null. Second -1 must round down to the day before 1970, leaving 23:59:59, and
// nanoseconds are dropped, not rounded.
TEST(JsonBookmarksTest, TimesAreUtcToTheSecondOrNull) {
  struct Row {
    FileTime time;
    const char* text;
  };
  const Row rows[] = {
      {FileTime{}, "null"},  // not known
      {{0, 0}, "\"1970-01-01T00:00:00Z\""},
      {{0, 1}, "\"1970-01-01T00:00:00Z\""},
      {{-1, 0}, "\"1969-12-31T23:59:59Z\""},
      {{951782400, 999999999}, "\"2000-02-29T00:00:00Z\""},
      {{-62135596800, 0}, "\"0001-01-01T00:00:00Z\""},
      {{-62135596801, 0}, "null"},
      {{253402300799, 0}, "\"9999-12-31T23:59:59Z\""},
      {{253402300800, 0}, "null"},
      {{INT64_MAX, 0}, "null"},
      {{INT64_MIN, 0}, "null"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.time.seconds);
    CatalogBuilder tree;
    tree.Link(0, "t.url", "http://t.example/", "", row.time);
    const std::string document = Json(tree.catalog());
    // The comma after the value makes the match cover all of it, and the key keeps the document's
    // "generated" time from matching.
    EXPECT_NE(document.find(std::string("\"modified\":") + row.text + ","), std::string::npos)
        << document;
  }
}

}  // namespace
}  // namespace linkloom
