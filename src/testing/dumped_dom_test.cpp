/*
 * Checks the DOM reader by comparing whole results as text. Describe flattens the parsed elements
 * into one string, which the table of cases compares with the expected one, so a wrong order, a
 * missing element or misplaced text shows in a single comparison. The second test covers lookup of
 * one attribute by name.
 */
#include "testing/dumped_dom.h"

#include <gtest/gtest.h>

namespace linkloom::testing {
namespace {

// Each element as name[attribute=value ...]{text}, in document order.
std::string Describe(const std::vector<DomElement>& elements) {
  // A space follows every attribute and every element, so the expected strings end in one too.
  std::string text;
  for (const DomElement& e : elements) {
    text += e.name + "[";
    for (const auto& [name, value] : e.attributes) text += name + "=" + value + " ";
    text += "]{" + e.text + "} ";
  }
  return text;
}

TEST(DumpedDomTest, ElementsAttributesAndTextComeBackDecoded) {
  struct Case {
    const char* html;
    const char* elements;
  };
  // The last case closes no element: "cell" reaches all four open ones, while "open" came before
  // the table and reaches only the link.
  const Case cases[] = {
      {"<html><head><title>A &amp; B</title></head><body></body></html>",
       "html[]{A & B} head[]{A & B} title[]{A & B} body[]{} "},
      {"<a href=\"x?a=1&amp;b=&quot;2&quot;&lt;\">t &lt;b&gt;</a>",
       "a[href=x?a=1&b=\"2\"< ]{t <b>} "},
      {"<a name=\"n\"><b>News</b> &amp; more</a>", "a[name=n ]{News & more} b[]{News} "},
      {"<!-- <a href=\"no\"> --><p>x<br>y</p><hr width=\"70%\">z",
       "p[]{xy} br[]{} hr[width=70% ]{} "},
      {"<script>if (a < b) c = \"&amp;\";</script><i>i</i>",
       "script[]{if (a < b) c = \"&amp;\";} i[]{i} "},
      {"<a href=\"a>b\" target=\"_top\">&#233;&#x20AC;&nbsp;</a>",
       "a[href=a>b target=_top ]{\xC3\xA9\xE2\x82\xAC\xC2\xA0} "},
      {"<A HREF=\"u\">open<TABLE><TR><TD>cell",
       "a[href=u ]{opencell} table[]{cell} tr[]{cell} td[]{cell} "},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(ParseDumpedDom(c.html)), c.elements) << c.html;
}

TEST(DumpedDomTest, AttributeLooksUpByName) {
  const std::vector<DomElement> elements = ParseDumpedDom("<a name=\"top\" href=\"\">x</a>");
  ASSERT_EQ(elements.size(), 1u);
  ASSERT_NE(elements[0].Attribute("name"), nullptr);
  EXPECT_EQ(*elements[0].Attribute("name"), "top");
  // An empty value must differ from a missing attribute: `href` gives a pointer to "", `target`
  // gives null.
  ASSERT_NE(elements[0].Attribute("href"), nullptr);
  EXPECT_EQ(*elements[0].Attribute("href"), "");
  EXPECT_EQ(elements[0].Attribute("target"), nullptr);
}

}  // namespace
}  // namespace linkloom::testing
