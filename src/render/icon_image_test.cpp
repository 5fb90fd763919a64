/*
 * Checks how icon bytes are recognised, when an SVG may be embedded, and how LinkMarks stores the
 * result. The first two tests run tables through ImageTypeOf and IsSelfContainedSvg, and the third
 * goes through IconDataAddress, which joins both checks with the size limit. The LinkMarks tests
 * use made-up data: addresses, since they only compare the stored text, and link indices that
 * belong to no catalog.
 */
#include "render/icon_image.h"

#include <gtest/gtest.h>

#include <string>

#include "render/link_marks.h"

namespace linkloom {
namespace {

using std::string_literals::operator""s;

TEST(IconImageTest, AnImageIsKnownByItsFirstBytesAndNothingElseIsAnImage) {
  struct Row {
    const char* name;
    std::string bytes;
    std::optional<IconImageType> type;
  };
  // The literals with NUL bytes need the s suffix: built from a plain char pointer, a string would
  // end at the first NUL, and the ICO row would be empty. In the prolog row the byte order mark,
  // declaration, comment and document type are passed in turn before "<SVG>" is compared in lower
  // case. The HTML page's document type is passed in the same way, but leaves "<html>", which is
  // refused.
  const Row rows[] = {
      {"ico", "\x00\x00\x01\x00\x01\x00"s, IconImageType::kIco},
      {"cursor, not an icon", "\x00\x00\x02\x00\x01\x00"s, std::nullopt},
      {"png", "\x89PNG\r\n\x1A\n...."s, IconImageType::kPng},
      {"gif87a", "GIF87a..", IconImageType::kGif},
      {"gif89a", "GIF89a..", IconImageType::kGif},
      {"jpeg", "\xFF\xD8\xFF\xE0..", IconImageType::kJpeg},
      {"webp", "RIFF\x10\x00\x00\x00WEBPVP8 "s, IconImageType::kWebp},
      {"riff, not webp", "RIFF\x10\x00\x00\x00WAVEfmt "s, std::nullopt},
      {"svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", IconImageType::kSvg},
      {"svg after prolog", "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- a -->\n<!DOCTYPE svg>\n<SVG>",
       IconImageType::kSvg},
      {"svg-like element", "<svgx>", std::nullopt},
      {"an html page", "<!doctype html><html><body>not found</body></html>", std::nullopt},
      {"text", "404 Not Found", std::nullopt},
      {"empty", "", std::nullopt},
      {"unclosed comment", "<!-- <svg>", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(ImageTypeOf(row.bytes), row.type) << row.name;
}

TEST(IconImageTest, AnSvgIsEmbeddedOnlyWhenNothingInItRunsOrReachesOut) {
  struct Row {
    const char* svg;
    bool self_contained;
  };
  // The "on" in "font-family" follows an "f" and not white space, so it is not taken for an event
  // attribute, while the one in "\nONLOAD = " is, despite its capitals and spaces. The image row
  // is refused although its reference is a data: image, because "<image " is itself on the refused
  // list.
  const Row rows[] = {
      {"<svg><circle r='4' fill='url(#g)'/></svg>", true},
      {"<svg><a href='#top'/></svg>", true},
      {"<svg><path d='M0 0' font-family='Sans'/></svg>", true},
      {"<svg><image href=\"data:image/png;base64,AAAA\"/></svg>", false},
      {"<svg><script>alert(1)</script></svg>", false},
      {"<svg><SCRIPT>alert(1)</SCRIPT></svg>", false},
      {"<svg onload='alert(1)'/>", false},
      {"<svg\nONLOAD = \"x()\"/>", false},
      {"<svg><a href='javascript:alert(1)'>x</a></svg>", false},
      {"<svg><a xlink:href='https://example.com/'>x</a></svg>", false},
      {"<svg><rect fill='url(https://tracker.example/p.png)'/></svg>", false},
      {"<svg><style>@import 'https://example.com/a.css';</style></svg>", false},
      {"<svg><foreignObject><p>x</p></foreignObject></svg>", false},
      {"<!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><svg>&x;</svg>", false},
  };
  for (const Row& row : rows) EXPECT_EQ(IsSelfContainedSvg(row.svg), row.self_contained) << row.svg;
}

TEST(IconImageTest, ADataAddressIsGivenOnlyForAnImageThatFitsTheLimit) {
  EXPECT_EQ(IconDataAddress("GIF89a"), "data:image/gif;base64,R0lGODlh");
  EXPECT_EQ(IconDataAddress("<svgz/>"), std::nullopt) << "not an svg element";
  // These 11 bytes make four base64 groups, the last padded with one "=", while the six bytes of
  // "GIF89a" need no padding.
  EXPECT_EQ(IconDataAddress("<svg></svg>"), "data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=");
  EXPECT_EQ(IconDataAddress("<svg><script/></svg>"), std::nullopt);
  EXPECT_EQ(IconDataAddress(""), std::nullopt);
  EXPECT_EQ(IconDataAddress("<html></html>"), std::nullopt);

  // The PNG signature takes 8 bytes, so this is exactly kMostIconBytes = 65,536 bytes long. The
  // zeros after it do no harm, since the type is told from the signature alone.
  std::string largest = "\x89PNG\r\n\x1A\n" + std::string(kMostIconBytes - 8, '\0');
  EXPECT_TRUE(IconDataAddress(largest).has_value());
  largest += '\0';
  EXPECT_EQ(IconDataAddress(largest), std::nullopt) << "one byte over the limit";
}

TEST(LinkMarksTest, LinksWithTheSameIconShareOneCopyOfIt) {
  LinkMarks marks;
  marks.SetIcon(3, "data:image/gif;base64,AAAA");
  marks.SetIcon(5, "data:image/png;base64,BBBB");
  marks.SetIcon(9, "data:image/gif;base64,AAAA");
  // Each of these 100 texts is new, so with the two above there are 102 icons for 103 links. Link
  // 150 gets the text ending in 50.
  for (std::size_t more = 0; more < 100; ++more) {
    marks.SetIcon(100 + more, "data:image/png;base64," + std::to_string(more));
  }
  EXPECT_EQ(marks.icon_count(), 102u);
  EXPECT_EQ(marks.IconNumberOf(3), marks.IconNumberOf(9));
  EXPECT_NE(marks.IconNumberOf(3), marks.IconNumberOf(5));
  EXPECT_EQ(marks.IconOf(9), "data:image/gif;base64,AAAA");
  EXPECT_EQ(marks.IconOf(150), "data:image/png;base64,50");
  EXPECT_EQ(marks.IconOf(4), "");
  EXPECT_EQ(marks.IconNumberOf(4), std::nullopt);

  // Link 100 had the text ending in 0; a second SetIcon must replace it and find the copy that
  // link 3 already uses.
  marks.SetIcon(100, "data:image/gif;base64,AAAA");
  EXPECT_EQ(marks.IconNumberOf(100), marks.IconNumberOf(3)) << "a link's icon given again";
}

TEST(LinkMarksTest, OnlyLinksGivenAHealthHaveOne) {
  LinkMarks marks;
  EXPECT_FALSE(marks.has_health());
  marks.SetHealth(7, {LinkHealth::State::kMoved, "301 Moved Permanently", "2027-01-02",
                      "https://example.org/new"});
  // An ASSERT ends the test on null, before the next line would dereference it.
  ASSERT_NE(marks.HealthOf(7), nullptr);
  EXPECT_EQ(marks.HealthOf(7)->moved_to, "https://example.org/new");
  EXPECT_EQ(marks.HealthOf(8), nullptr);
  EXPECT_TRUE(marks.has_health());
}

}  // namespace
}  // namespace linkloom
