#include "render/modern_page.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/sha256.h"
#include "read/shortcut.h"
#include "testing/test_support.h"
#include "walk/catalog_builder.h"

namespace linkloom {
namespace {

using testing::Between;
using testing::CatalogBuilder;
using testing::Count;

std::string Page(const PageOptions& options, const Catalog& catalog) {
  std::string page;
  WriteModernPage(options, catalog, "12/13/26 14:05:09",
                  [&](std::string_view bytes) { page.append(bytes); });
  return page;
}

// Every value of the attribute `name` in the page, in order, as written.
std::vector<std::string> AttributeValues(const std::string& page, const std::string& name) {
  std::vector<std::string> values;
  const std::regex attribute(" " + name + "=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), attribute);
       it != std::sregex_iterator(); ++it) {
    values.push_back((*it)[1]);
  }
  return values;
}

// Reverses the page's own escaping of an attribute value.
std::string Unescape(std::string text) {
  for (const auto& [reference, character] :
       {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}}) {
    for (std::size_t at = text.find(reference); at != std::string::npos;
         at = text.find(reference, at + 1)) {
      text.replace(at, std::string_view(reference).size(), character);
    }
  }
  return text;
}

TEST(ModernPageTest, TheExampleTreeAsNestedSectionsOfLinkLists) {
  PageOptions options;
  options.title = "My links";
  const std::string page = Page(options, testing::ExampleTree().catalog());
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                       "&#39;none&#39;; style-src &#39;sha256-",
                       0),
            0u);
  EXPECT_EQ(Between(page, "<title>", "</title>"), "My links");
  EXPECT_EQ(Between(page, "<h1>", "</h1>"), "My links");
  EXPECT_NE(page.find("<p class=\"stamp\">This document created: 12/13/26 14:05:09 &middot; HTML "
                      "created by <a href=\"ftp://ftp.orrisdale.example/pub/linkloom/"
                      "linkloom20.zip\" rel=\"noopener\">Linkloom</a> / Ver. 2.0 / <a "
                      "href=\"mailto:marbeck@orrisdale.example\" rel=\"noopener\">Marbeck</a></p>"),
            std::string::npos);
  EXPECT_NE(page.find("<div class=\"filter\" hidden><input type=\"search\" id=\"filter\" "
                      "aria-label=\"Filter links\""),
            std::string::npos);
  EXPECT_NE(page.find("<output id=\"filter-count\" for=\"filter\""), std::string::npos);
  EXPECT_EQ(page.find("<nav"), std::string::npos);
  EXPECT_EQ(
      Between(page, "<main>\n", "</main>\n"),
      "<ul class=\"links\">\n"
      "<li class=h0><a href=\"http://alpha.example/?a=1&amp;b=2\">Alpha</a>\n"
      "<li class=h1><span>Blank</span>\n"
      "</ul>\n"
      "<details open class=\"section\" id=\"News &amp; &lt;Views&gt;\"><summary><h2>News &amp; "
      "&lt;Views&gt;</h2></summary>\n"
      "<ul class=\"links\">\n"
      "<li class=h2><a href=\"ftp://daily.example/\">Daily &quot;Quote&quot;</a>\n"
      "</ul>\n"
      "<details open class=\"section\" id=\"Empty\"><summary><h3>Empty</h3></summary>\n"
      "</details>\n"
      "</details>\n"
      "<details open class=\"section\" id=\"Z\"><summary><h2>Z</h2></summary>\n"
      "</details>\n");
  // Each host is written once, in the style, with its tile's letter.
  const std::string style = Between(page, "<style>", "</style>");
  EXPECT_NE(style.find(".h0{--h:\"alpha.example\";--l:\"A\"}\n.h1{--h:\"no address\";--l:\"N\"}\n"
                       ".h2{--h:\"daily.example\";--l:\"D\"}\n"),
            std::string::npos)
      << style;
  EXPECT_EQ(page.substr(page.size() - 26), "</script>\n</body>\n</html>\n");
  EXPECT_EQ(page.find('\r'), std::string::npos);
  EXPECT_NE(page.substr(0, 3), "\xEF\xBB\xBF");
}

// Hostile titles, addresses and folder names never become markup: the page
// holds its own elements only, and no address that names a script is a link.
TEST(ModernPageTest, OutsideTextStaysText) {
  CatalogBuilder tree;
  const char* const kHostile[] = {"</script><script>alert(1)</script>",
                                  "\"><img src=x onerror=alert(2)>",
                                  "' onfocus='alert(3)",
                                  "</summary></details><h1>x",
                                  "<!-- --> &amp; &lt;",
                                  "</style><style>*{}",
                                  "</title></head><body onload=alert(4)>"};
  std::size_t parent = 0;
  for (const char* text : kHostile) {
    tree.Link(parent, std::string(text) + ".url", std::string("http://h.example/") + text);
    parent = tree.Folder(parent, text);
  }
  const char* const kScriptAddresses[] = {"javascript:alert(1)",
                                          "  JaVaScRiPt:alert(1)",
                                          "\x01\x1f java\tscr\nipt:alert(1)",
                                          "vbscript:msgbox",
                                          "data:text/html,<script>x</script>",
                                          "DATA:,x"};
  for (const char* address : kScriptAddresses) tree.Link(parent, "Script.url", address);
  PageOptions options;
  options.title = "</title><script>alert(5)</script>";
  options.index = true;
  const std::string page = Page(options, tree.catalog());

  EXPECT_EQ(Count(page, "<script"), 1u);
  EXPECT_EQ(Count(page, "</script"), 1u);
  EXPECT_EQ(Count(page, "<style"), 1u);
  EXPECT_EQ(Count(page, "</style"), 1u);
  EXPECT_EQ(Count(page, "<title"), 1u);
  EXPECT_EQ(Count(page, "<h1"), 1u);
  EXPECT_EQ(Count(page, "<img"), 0u);
  EXPECT_EQ(Count(page, "<!-- -->"), 0u);
  EXPECT_EQ(Count(page, "<body"), 1u);
  for (const char* text : kHostile) {
    std::string escaped;
    for (const char c : std::string_view(text)) {
      escaped += c == '<'    ? "&lt;"
                 : c == '>'  ? "&gt;"
                 : c == '"'  ? "&quot;"
                 : c == '\'' ? "&#39;"
                 : c == '&'  ? "&amp;"
                             : std::string(1, c);
    }
    EXPECT_NE(page.find("\">" + escaped + "</a>\n"), std::string::npos) << text;
    EXPECT_NE(page.find(">" + escaped + "</h"), std::string::npos) << text;
  }
  // Each attribute value holds no quote, so no attribute ends early.
  for (const std::string& href : AttributeValues(page, "href")) {
    EXPECT_FALSE(IsScriptAddress(Unescape(href))) << href;
    EXPECT_EQ(href.find('\''), std::string::npos) << href;
  }
  // Script addresses are shown as none to follow: no link, and a host text
  // saying why, written once for all of them.
  EXPECT_EQ(Count(page, "script address, not a link"), 1u);
  EXPECT_EQ(Count(page, "><span>Script</span>\n"), std::size(kScriptAddresses));
}

// The modern and the classic page give each section the same anchor, and
// the index links to it; names used twice, and "top", get numbers.
TEST(ModernPageTest, SectionsHaveTheClassicPagesAnchors) {
  CatalogBuilder tree;
  const std::size_t home = tree.Folder(0, "Home");
  tree.Folder(home, "Linux");
  const std::size_t work = tree.Folder(0, "Work");
  tree.Link(work, "w.url", "http://w.example/");
  tree.Folder(work, "Linux");
  tree.Folder(work, "Linux-2");
  tree.Folder(0, "top");
  tree.Folder(0, "a \"b\" <c> & d");
  PageOptions options;
  options.index = true;

  LinkList links;
  ListLinks(tree.catalog(), &links);
  std::string classic;
  WritePageLines(options, links, "now", [&](std::string_view bytes) { classic.append(bytes); });
  std::vector<std::string> classic_anchors;
  const std::regex name("<a name=\"([^\"]*)\"><B>");
  for (auto it = std::sregex_iterator(classic.begin(), classic.end(), name);
       it != std::sregex_iterator(); ++it) {
    classic_anchors.push_back((*it)[1]);
  }
  const std::vector<std::string> expected = {"Home",
                                             "Linux",
                                             "Work",
                                             "Linux-2",
                                             "Linux-2-2",
                                             "top-2",
                                             "a &quot;b&quot; &lt;c&gt; &amp; d"};
  EXPECT_EQ(classic_anchors, expected);

  const std::string page = Page(options, tree.catalog());
  EXPECT_EQ(AttributeValues(page, "id"),
            (std::vector<std::string>{"filter", "filter-count", "Home", "Linux", "Work", "Linux-2",
                                      "Linux-2-2", "top-2", "a &quot;b&quot; &lt;c&gt; &amp; d"}));
  EXPECT_EQ(
      Between(page,
              "<nav class=\"toc\" aria-label=\"Sections\"><details><summary>Contents</summary>\n",
              "</details></nav>\n"),
      "<ul>\n"
      "<li><a href=\"#Home\">Home</a>\n<ul>\n"
      "<li><a href=\"#Linux\">Linux</a></li>\n"
      "</ul></li>\n"
      "<li><a href=\"#Work\">Work</a>\n<ul>\n"
      "<li><a href=\"#Linux-2\">Linux</a></li>\n"
      "<li><a href=\"#Linux-2-2\">Linux-2</a></li>\n"
      "</ul></li>\n"
      "<li><a href=\"#top-2\">top</a></li>\n"
      "<li><a href=\"#a &quot;b&quot; &lt;c&gt; &amp; d\">a &quot;b&quot; &lt;c&gt; &amp; "
      "d</a></li>\n"
      "</ul>\n");
}

// Every id the page gives its own elements is one of kPageOwnIds, and a
// folder named after any of them gets a number, so that no id is used twice.
TEST(ModernPageTest, FoldersNamedAfterThePagesOwnIdsGetNumbers) {
  PageOptions options;
  options.index = true;
  const std::vector<std::string> own =
      AttributeValues(Page(options, CatalogBuilder().catalog()), "id");
  ASSERT_FALSE(own.empty());
  for (const std::string& id : own) {
    EXPECT_NE(std::find(kPageOwnIds.begin(), kPageOwnIds.end(), id), kPageOwnIds.end())
        << "the page writes id \"" << id << "\", which kPageOwnIds lacks";
  }

  CatalogBuilder tree;
  std::vector<std::string> expected = own;
  for (const char* number : {"-2", "-3"}) {
    for (const std::string_view id : kPageOwnIds) {
      tree.Folder(0, id);
      expected.push_back(std::string(id) + number);
    }
  }
  const std::string page = Page(options, tree.catalog());
  EXPECT_EQ(AttributeValues(page, "id"), expected);
  for (const std::string_view id : kPageOwnIds) {
    EXPECT_EQ(Count(page, "<li><a href=\"#" + std::string(id) + "-2\">" + std::string(id) + "</a>"),
              1u)
        << id;
  }
}

// A link's tile shows the first letter of its host, past a "www." that
// would give most tiles the same letter.
TEST(ModernPageTest, ATilesLetterIsTheHostsFirstPastWww) {
  const std::pair<const char*, const char*> rows[] = {
      {"https://www.python.org/", "P"},
      {"http://WWW.Example.com/", "E"},
      {"http://www/", "W"},
      {"http://wwwx.example/", "W"},
      {"http://\xC3\xA9t\xC3\xA9.example/", "\xC3\xA9"},
      {"http://4chan.example/", "4"},
  };
  for (const auto& [address, letter] : rows) {
    CatalogBuilder tree;
    tree.Link(0, "A.url", address);
    const std::string page = Page(PageOptions(), tree.catalog());
    EXPECT_NE(page.find(std::string(";--l:\"") + letter + "\"}"), std::string::npos) << address;
  }
}

// No control character or bidirectional formatting character of a name or
// an address reaches the page: names show without them (a break between
// words as a space), addresses keep them percent-encoded.
TEST(ModernPageTest, ControlAndBidiCharactersNeverReachThePage) {
  CatalogBuilder tree;
  tree.Link(0,
            "red\x1B[31m \xE2\x80\xAE"
            "exe.txt.url",
            "http://h\xE2\x80\xAE.example/\x1B\x7F");
  tree.Folder(0, "two\r\nlines\xC2\x85\xE2\x81\xA6");
  PageOptions options;
  options.index = true;
  const std::string page = Page(options, tree.catalog());
  EXPECT_NE(
      page.find("<li class=h0><a href=\"http://h%E2%80%AE.example/%1B%7F\">red[31m exe.txt</a>"),
      std::string::npos)
      << page;
  EXPECT_NE(page.find(".h0{--h:\"h.example\";--l:\"H\"}"), std::string::npos);
  EXPECT_NE(page.find("<li><a href=\"#two lines\">two lines</a></li>"), std::string::npos);
  EXPECT_NE(page.find("id=\"two lines\"><summary><h2>two lines</h2>"), std::string::npos);
  for (const char* raw : {"\x1B", "\x7F", "\r", "\t", "\xC2\x85", "\xE2\x80\xAE", "\xE2\x81\xA6"}) {
    EXPECT_EQ(page.find(raw), std::string::npos) << ::testing::PrintToString(raw);
  }
}

TEST(ModernPageTest, LayoutOptions) {
  CatalogBuilder flat;  // as a scan without subfolders gives it
  flat.Link(0, "One.url", "https://user:secret@one.example:8080/path?q#f");
  flat.Link(0, "Two.url", "mailto:someone@two.example");
  flat.Link(0, "Three.url", "www.three.example/page");
  struct Case {
    const char* name;
    bool table, target, index;
  };
  const Case cases[] = {{"plain", false, false, false},
                        {"table", true, false, false},
                        {"target", false, true, false},
                        {"index without sections", false, false, true}};
  for (const Case& c : cases) {
    PageOptions options;
    options.table = c.table;
    options.target = c.target;
    options.index = c.index;
    const std::string page = Page(options, flat.catalog());
    EXPECT_EQ(Count(page, c.table ? "<main class=\"columns-2\">" : "<main>"), 1u) << c.name;
    EXPECT_EQ(Count(page, "<details"), 0u) << c.name;
    EXPECT_EQ(Count(page, "<nav"), 0u) << c.name;
    EXPECT_EQ(Count(page, "<ul class=\"links\">"), 1u) << c.name;
    EXPECT_EQ(Count(page, "><a href="), 3u) << c.name;
    EXPECT_EQ(Count(page, "\" target=\"_top\">"), c.target ? 3u : 0u) << c.name;
    EXPECT_EQ(Count(page, "target="), c.target ? 3u : 0u) << c.name;
    for (const char* host : {"\"one.example:8080\"", "\"mailto\"", "\"www.three.example\""}) {
      EXPECT_EQ(Count(page, host), 1u) << c.name << " " << host;
    }
    EXPECT_EQ(Count(page, "secret"), 1u) << c.name;  // in the address alone, not its host
  }
}

TEST(ModernPageTest, ColoursArePlainTokensOrLeftOut) {
  struct Case {
    const char* text;
    const char* css;  // null: left out
  };
  const Case cases[] = {
      {"#fff", "#fff"},
      {"#FFCC00", "#FFCC00"},
      {"#ffcc0080", "#ffcc0080"},
      {"ffcc00", "#ffcc00"},
      {"abc", "#abc"},
      {"navy", "navy"},
      {"DarkSlateGray", "DarkSlateGray"},
      {"", nullptr},
      {"#ff", nullptr},
      {"#ggg", nullptr},
      {"ffcc0", nullptr},
      {"red;}", nullptr},
      {"red}</style><script>", nullptr},
      {"url(x)", nullptr},
      {"var(--x)", nullptr},
      {"#fff;x:y", nullptr},
      {"r\xC3\xA9"
       "d",
       nullptr},
      {"red blue", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> css = CssColour(c.text);
    EXPECT_EQ(css.has_value(), c.css != nullptr) << c.text;
    if (css && c.css) {
      EXPECT_EQ(*css, c.css) << c.text;
    }
  }

  PageOptions options;
  options.background_color = "000000";
  options.text_color = "white";
  options.link_color = "red;}</style><script>alert(1)</script>";
  const std::string page = Page(options, CatalogBuilder().catalog());
  const std::string style = Between(page, "<style>", "</style>");
  EXPECT_NE(style.find(";--bg:#000000;--fg:white;--muted:var(--fg)"), std::string::npos) << style;
  EXPECT_EQ(style.find("prefers-color-scheme"), std::string::npos);
  EXPECT_EQ(Count(page, "alert"), 0u);
  // Without colours both schemes follow the system.
  const std::string plain = Between(Page({}, CatalogBuilder().catalog()), "<style>", "</style>");
  EXPECT_NE(plain.find("@media (prefers-color-scheme:dark)"), std::string::npos);
}

// The policy names the exact style and script the page holds, and allows a
// picture from where it is, and nothing else.
TEST(ModernPageTest, ThePolicyAllowsTheInlineTextsByHash) {
  struct Case {
    const char* picture;  // null: none
    const char* image_source;
  };
  const Case cases[] = {
      {nullptr, nullptr},
      {"back.gif", "'self' file:"},
      {"/home/me/My Pictures/b\"ack).png", "'self' file:"},
      {"https://user@pics.example:8443/a/b.png?x", "https://pics.example:8443"},
      {"file:///home/me/back.gif", "file:"},
      {"javascript:alert(1)", nullptr},
  };
  for (const Case& c : cases) {
    const std::string name = c.picture != nullptr ? c.picture : "(none)";
    PageOptions options;
    if (c.picture != nullptr) options.picture = c.picture;
    const std::string page = Page(options, testing::ExampleTree().catalog());
    const std::string policy =
        Unescape(Between(page, "<meta http-equiv=\"Content-Security-Policy\" content=\"", "\">"));
    const std::string style = Between(page, "<style>", "</style>");
    const std::string script = Between(page, "<script>", "</script>");
    ASSERT_FALSE(style.empty() || script.empty()) << name;
    std::string expected = "default-src 'none'; style-src 'sha256-" + Sha256Base64(style) +
                           "'; script-src 'sha256-" + Sha256Base64(script) + "'";
    if (c.image_source != nullptr) expected += "; img-src " + std::string(c.image_source);
    EXPECT_EQ(policy, expected + "; base-uri 'none'; form-action 'none'") << name;
    EXPECT_EQ(style.find("--picture:") != std::string::npos, c.image_source != nullptr) << name;
  }
  PageOptions options;
  options.picture = "/home/me/My Pictures/b\"ack).png";
  EXPECT_NE(Page(options, CatalogBuilder().catalog())
                .find(":root{--picture:url(\"/home/me/My Pictures/b\\22 ack).png\")}"),
            std::string::npos);
}

TEST(ModernPageTest, AddressesAndTheirHosts) {
  struct Case {
    const char* address;
    bool script;
    const char* host;
  };
  const Case cases[] = {
      {"http://example.com/a/b", false, "example.com"},
      {"HTTPS://Example.com?q", false, "Example.com"},
      {"ftp://user:pw@files.example:21/x", false, "files.example:21"},
      {"file:///home/me/x.html", false, "file"},
      {"mailto:a@b.example", false, "mailto"},
      {"steam://rungameid/1", false, "rungameid"},
      {"news:comp.lang.c", false, "news"},
      {"example.com/page", false, "example.com"},
      {"", false, ""},
      {"javascript:void(0)", true, "javascript"},
      {" \t\x01JAVASCRIPT:x", true, ""},
      {"java\nscript:x", true, ""},
      {"vbscript:x", true, "vbscript"},
      {"data:,x", true, "data"},
      {"javascript", false, "javascript"},
      {"javascripts:x", false, "javascripts"},
      {"http://x/javascript:y", false, "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsScriptAddress(c.address), c.script) << c.address;
    if (!c.script || *c.host != '\0') {
      EXPECT_EQ(AddressHost(c.address), c.host) << c.address;
    }
  }
}

TEST(ModernPageTest, StyleNames) {
  EXPECT_EQ(PageStyleNamed("classic"), PageStyle::kClassic);
  EXPECT_EQ(PageStyleNamed("modern"), PageStyle::kModern);
  EXPECT_EQ(PageStyleNamed("Modern"), PageStyle::kModern);
  EXPECT_EQ(PageStyleNamed("CLASSIC"), PageStyle::kClassic);
  for (const char* name : {"", "modern ", "fancy", "moderne"}) {
    EXPECT_FALSE(PageStyleNamed(name).has_value()) << name;
  }
  for (PageStyle style : {PageStyle::kClassic, PageStyle::kModern}) {
    EXPECT_EQ(PageStyleNamed(PageStyleName(style)), style);
  }
}

}  // namespace
}  // namespace linkloom
