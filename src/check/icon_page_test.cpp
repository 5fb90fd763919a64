#include "check/icon_page.h"

#include <gtest/gtest.h>

namespace linkloom {
namespace {

TEST(IconsOfPageTest, FindsTheHeadsIconsBestFirst) {
  const struct {
    const char* html;
    std::vector<std::string> icons;
  } cases[] = {
      {R"(<html><head><link rel="icon" href="/a.png"></head>)", {"/a.png"}},
      {"<HEAD><LINK REL='Shortcut Icon' HREF=b.ico></HEAD>", {"b.ico"}},
      {R"(<link href="x.png" rel="apple-touch-icon"><link rel=icon href=y.png>)",
       {"y.png", "x.png"}},
      {R"(<link rel="stylesheet" href="s.css"><link rel="icon">)", {}},
      {R"(<link rel="icon" href="/i?a=1&amp;b=2">)", {"/i?a=1&b=2"}},
      // Reading stops where the head ends, however it ends.
      {R"(<head></head><link rel="icon" href="late.png">)", {}},
      {R"(<body><link rel="icon" href="late.png">)", {}},
      // Comments, scripts and styles hide what looks like a link.
      {R"(<!-- <link rel="icon" href="c.png"> --><link rel="icon" href="d.png">)", {"d.png"}},
      {R"(<script>"<link rel='icon' href='s.png'></head>"</script><link rel=icon href=e.png>)",
       {"e.png"}},
      {R"(<style>/* <body> */</style><link rel="icon" href="f.png">)", {"f.png"}},
      // Cut short, as a page read to its cap may be.
      {R"(<link rel="icon" href="g.png"><link rel="icon" href="h)", {"g.png"}},
      {R"(<link rel="icon" href="g.png"><link re)", {"g.png"}},
      {"", {}},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(IconsOfPage(row.html).icons, row.icons) << row.html;
  }
}

TEST(IconsOfPageTest, TakesTheFirstBase) {
  const PageIcons page = IconsOfPage(
      R"(<base href="https://cdn.example/x/"><base href="/other/"><link rel=icon href=i.png>)");
  EXPECT_EQ(page.base, "https://cdn.example/x/");
  EXPECT_EQ(page.icons, std::vector<std::string>{"i.png"});
}

}  // namespace
}  // namespace linkloom
