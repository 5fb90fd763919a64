// A modern page whose links carry icons and what a saved check found of
// them, for the browser tests and `make screenshots`:
//
//   modern_page_marks OUTPUT.htm
//
// The icons and the link health come from LinkMarks directly, as the
// command line fills them from the icons it finds and a saved report.

#include <fstream>
#include <iostream>

#include "platform/sha256.h"
#include "render/modern_page.h"
#include "walk/catalog_builder.h"

namespace {

using linkloom::LinkHealth;

// A small square icon of one colour with a letter, as a data: address.
std::string Icon(std::string_view colour, std::string_view letter) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><rect width=\"16\" "
      "height=\"16\" rx=\"3\" fill=\"" +
      std::string(colour) +
      "\"/><text x=\"8\" y=\"12\" font-size=\"11\" text-anchor=\"middle\" fill=\"#fff\" "
      "font-family=\"sans-serif\">" +
      std::string(letter) + "</text></svg>";
  return "data:image/svg+xml;base64," + linkloom::Base64(svg);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: modern_page_marks OUTPUT.htm\n";
    return 2;
  }
  linkloom::testing::CatalogBuilder tree;
  linkloom::LinkMarks marks;
  const std::string wiki = Icon("#3366cc", "W"), debian = Icon("#c70036", "D");
  marks.SetIcon(tree.Link(0, "Wikipedia.url", "https://www.wikipedia.org/"), wiki);
  marks.SetIcon(tree.Link(0, "Tokyo - Wikipedia.url", "https://ja.wikipedia.org/wiki/Tokyo"), wiki);
  tree.Link(0, "OpenStreetMap.url", "https://www.openstreetmap.org/");
  const std::size_t gone = tree.Link(0, "Old Homepage.url", "http://old-home.example/~me/");
  marks.SetHealth(gone, {LinkHealth::State::kDead, "404 Not Found", "2026-12-14", ""});
  const std::size_t news = tree.Folder(0, "News");
  marks.SetIcon(tree.Link(news, "Debian News.url", "https://www.debian.org/News/"), debian);
  tree.Link(news, "Debian Security.url", "https://www.debian.org/security/");  // its site's, none
  const std::size_t moved = tree.Link(news, "LWN.url", "http://lwn.net/");
  marks.SetHealth(moved, {LinkHealth::State::kMoved, "301 Moved Permanently", "2026-12-14",
                          "https://lwn.net/"});
  const std::size_t shut = tree.Link(news, "Daily Wire Service.url", "http://wire.example/");
  marks.SetHealth(shut, {LinkHealth::State::kDead, "Could not resolve host", "2026-12-14", ""});
  tree.Link(news, "Hacker News.url", "https://news.ycombinator.com/");
  const std::size_t software = tree.Folder(0, "Software");
  marks.SetIcon(tree.Link(software, "Debian Packages.url", "https://packages.debian.org/"), debian);
  const std::size_t odd = tree.Link(software, "Mirror.url", "http://mirror.example/");
  marks.SetHealth(odd, {LinkHealth::State::kMoved, "302 Found", "2026-12-14", "javascript:x()"});
  tree.Link(software, "GitHub.url", "https://github.com/");

  linkloom::PageOptions options;
  options.title = "Links with icons and health";
  options.index = true;
  linkloom::ModernPageExtras extras;
  extras.marks = &marks;
  std::ofstream out(argv[1], std::ios::binary);
  linkloom::WriteModernPage(
      options, tree.catalog(), "12/14/26 09:00:00",
      [&](std::string_view bytes) { out.write(bytes.data(), bytes.size()); }, extras);
  out.close();
  if (!out) {
    std::cerr << "modern_page_marks: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
