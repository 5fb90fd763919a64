#pragma once

// The icons a web page names in its head, read leniently as browsers read
// HTML: <link rel="icon"> and its kin, and the <base> that relative ones
// resolve against. Pure text work.

#include <string>
#include <string_view>
#include <vector>

namespace linkloom {

struct PageIcons {
  std::string base;                // the first <base href>, as written; empty when none
  std::vector<std::string> icons;  // hrefs as written, the best choice first
};

// The icon links of the head of `html`: those whose rel holds "icon" (which
// "shortcut icon" does) in the page's order, then those of
// "apple-touch-icon" or "apple-touch-icon-precomposed", which are large
// and so the last choice. Reading stops at </head>, at <body> and at the
// end of `html`, which may be cut short (a tag cut short is left out); comments, scripts and styles
// are skipped; tag and attribute names and rel's words are matched without case; &amp; in an href
// stands for "&". Links without an href are left out.
PageIcons IconsOfPage(std::string_view html);

}  // namespace linkloom
