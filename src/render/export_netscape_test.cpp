#include "render/export_netscape.h"

#include <gtest/gtest.h>

#include "walk/catalog_builder.h"

namespace linkloom {
namespace {

using testing::CatalogBuilder;

std::string Netscape(const Catalog& catalog) {
  std::string file;
  WriteNetscapeBookmarks(catalog, [&](std::string_view bytes) { file.append(bytes); });
  return file;
}

constexpr std::string_view kHeader =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
    "<!-- This is an automatically generated file.\n"
    "     It will be read and overwritten.\n"
    "     DO NOT EDIT! -->\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; "
    "script-src 'none'; img-src data: *; object-src 'none'\"></meta>\n"
    "<TITLE>Bookmarks</TITLE>\n"
    "<H1>Bookmarks</H1>\n"
    "<DL><p>\n";

TEST(NetscapeBookmarksTest, TheExampleTree) {
  const std::string dates = " ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000000\"";
  EXPECT_EQ(Netscape(testing::ExampleTree().catalog()),
            std::string(kHeader) + "    <DT><A HREF=\"http://alpha.example/?a=1&amp;b=2\"" + dates +
                " ICON_URI=\"http://alpha.example/favicon.ico\">Alpha</A>\n"
                "    <DT><H3" +
                dates +
                ">News &amp; &lt;Views&gt;</H3>\n"
                "    <DL><p>\n"
                "        <DT><A HREF=\"ftp://daily.example/\"" +
                dates +
                ">Daily &quot;Quote&quot;</A>\n"
                "        <DT><H3" +
                dates +
                ">Empty</H3>\n"
                "        <DL><p>\n"
                "        </DL><p>\n"
                "    </DL><p>\n"
                "    <DT><H3>Z</H3>\n"
                "    <DL><p>\n"
                "    </DL><p>\n"
                "</DL><p>\n");
  EXPECT_EQ(Netscape(CatalogBuilder().catalog()), std::string(kHeader) + "</DL><p>\n");
}

// Text from outside can neither end an attribute or element nor, for the
// importers that read line by line, a line.
TEST(NetscapeBookmarksTest, TitlesAddressesAndIconsAreEscapedAndOnlyWebIconsGiven) {
  struct Row {
    const char* name;  // the shortcut file's name
    const char* address;
    const char* icon;
    const char* line;  // what follows the indentation
  };
  const Row rows[] = {
      {"<img src=x onerror=alert(1)>.url", "http://a.example/\"><b>",
       "https://a.example/i.ico?x=\"&y",
       "<DT><A HREF=\"http://a.example/&quot;&gt;&lt;b&gt;\" ICON_URI=\"https://a.example/"
       "i.ico?x=&quot;&amp;y\">&lt;img src=x onerror=alert(1)&gt;</A>"},
      {"Tom & Jerry &amp; co.url", "http://t.example/?a&amp;b", "HTTP://T.EXAMPLE/I.ICO",
       "<DT><A HREF=\"http://t.example/?a&amp;amp;b\" ICON_URI=\"HTTP://T.EXAMPLE/I.ICO\">"
       "Tom &amp; Jerry &amp;amp; co</A>"},
      // Controls and bidirectional marks never reach the file raw: left out
      // of titles (a break between words as a space), percent-encoded in
      // addresses.
      {"two\nlines\r.url", "mailto:a@b.example", "file:///c/icon.ico",
       "<DT><A HREF=\"mailto:a@b.example\">two lines</A>"},
      {"red\x1B[31m \xE2\x80\xAE"
       "exe.txt.url",
       "http://x.example/\x1B\xE2\x80\xAE\n", "http://x.example/\xE2\x81\xA6i.ico",
       "<DT><A HREF=\"http://x.example/%1B%E2%80%AE%0A\" "
       "ICON_URI=\"http://x.example/%E2%81%A6i.ico\">red[31m exe.txt</A>"},
      {"Caf\xC3\xA9 \xE2\x80\x93 'single'.url", "http://\xE4\xBE\x8B.example/", "httpx://i",
       "<DT><A HREF=\"http://\xE4\xBE\x8B.example/\">Caf\xC3\xA9 \xE2\x80\x93 'single'</A>"},
      {"Caf\xE9.url", "steam://rungameid/1", "http:/one-slash",
       "<DT><A HREF=\"steam://rungameid/1\">Caf\xC3\xA9</A>"},  // a Windows-1252 name
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CatalogBuilder tree;
    tree.Link(0, row.name, row.address, row.icon, FileTime{});
    const std::string file = Netscape(tree.catalog());
    EXPECT_EQ(file.substr(kHeader.size()), "    " + std::string(row.line) + "\n</DL><p>\n");
  }
}

TEST(NetscapeBookmarksTest, DatesAreLeftOutOnlyWhenNotKnown) {
  struct Row {
    FileTime time;
    const char* dates;
  };
  const Row rows[] = {
      {FileTime{}, ""},
      {{0, 0}, " ADD_DATE=\"0\" LAST_MODIFIED=\"0\""},  // 1970-01-01T00:00:00Z
      {{-1, 5}, " ADD_DATE=\"-1\" LAST_MODIFIED=\"-1\""},
      {{1700000000, 999999999}, " ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000000\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.time.seconds);
    CatalogBuilder tree;
    const std::size_t folder = tree.Folder(0, "f", row.time);
    tree.Link(folder, "l.url", "http://l.example/", "", row.time);
    EXPECT_EQ(Netscape(tree.catalog()).substr(kHeader.size()),
              "    <DT><H3" + std::string(row.dates) + ">f</H3>\n    <DL><p>\n" +
                  "        <DT><A HREF=\"http://l.example/\"" + row.dates + ">l</A>\n" +
                  "    </DL><p>\n</DL><p>\n");
  }
}

TEST(NetscapeBookmarksTest, IndentationStopsGrowingInDeepTrees) {
  CatalogBuilder tree;
  std::size_t folder = 0;
  for (int level = 0; level < 40; ++level) folder = tree.Folder(folder, "f");
  tree.Link(folder, "deep.url", "http://deep.example/");
  const std::string file = Netscape(tree.catalog());
  EXPECT_NE(file.find("\n" + std::string(64, ' ') + "<DT><A HREF=\"http://deep.example/\""),
            std::string::npos);
  EXPECT_EQ(file.find(std::string(65, ' ')), std::string::npos);
}

TEST(NetscapeBookmarksTest, ALinksEmbeddedIconGoesBesideItsIconUri) {
  CatalogBuilder tree;
  const std::size_t alpha =
      tree.Link(0, "Alpha.url", "http://alpha.example/", "http://alpha.example/favicon.ico");
  const std::size_t beta = tree.Link(0, "Beta.url", "http://beta.example/");
  tree.Link(0, "Gamma.url", "http://gamma.example/");
  LinkMarks marks;
  marks.SetIcon(alpha, "data:image/gif;base64,R0lGODlh");
  marks.SetIcon(beta, "data:image/png;base64,iVBO+/==");
  std::string file;
  WriteNetscapeBookmarks(
      tree.catalog(), [&](std::string_view bytes) { file.append(bytes); }, &marks);
  EXPECT_NE(file.find("<DT><A HREF=\"http://alpha.example/\" ADD_DATE=\"1700000000\" "
                      "LAST_MODIFIED=\"1700000000\" ICON_URI=\"http://alpha.example/favicon.ico\" "
                      "ICON=\"data:image/gif;base64,R0lGODlh\">Alpha</A>\n"),
            std::string::npos)
      << file;
  EXPECT_NE(file.find(" ICON=\"data:image/png;base64,iVBO+/==\">Beta</A>"), std::string::npos);
  EXPECT_NE(file.find("LAST_MODIFIED=\"1700000000\">Gamma</A>"), std::string::npos) << "no icon";
}

}  // namespace
}  // namespace linkloom
