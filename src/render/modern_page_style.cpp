#include "render/modern_page_style.h"

#include "platform/encoding.h"

namespace linkloom::modern_page {

// The colours of each scheme: background, text, the smaller text (host,
// time stamp, count), links, visited links, boxes, lines and letter tiles,
// and the "dead" mark. Every text colour stands at least 4.5:1 against the
// background, the boxes and the tiles.
const std::string_view kLightScheme =
    "--bg:#ffffff;--fg:#1b1b1b;--muted:#545454;--link:#0b57d0;--visited:#6a3d9a;"
    "--card:#f3f4f6;--line:#d0d4da;--tile:#dfe3e8;--bad:#b3261e;--on-bad:#ffffff";
const std::string_view kDarkScheme =
    "--bg:#121212;--fg:#e6e6e6;--muted:#b3b3b3;--link:#8ab4f8;--visited:#d0a4ff;"
    "--card:#1e1f22;--line:#3a3d42;--tile:#34373c;--bad:#ffb4ab;--on-bad:#410002";

// A link is its list item's first child: an <a>, or a <span> when it has no
// usable address. Its tile (::before) and host (::after) come from the
// custom properties of its host's and its icon's classes (--l, --h, --i), so
// that a link's markup is its address and title alone. The tile and the
// icon are decoration: their content has an empty alternative text.
const std::string_view kLayout =
    "*{box-sizing:border-box}\n"
    "[hidden]{display:none!important}\n"
    "html{background:var(--bg)}\n"
    "body{margin:0 auto;max-width:90rem;padding:.7rem 1rem;color:var(--fg);background:var(--bg) "
    "var(--picture,none) fixed;font:1rem/1.4 system-ui,-apple-system,\"Segoe UI\",sans-serif}\n"
    "h1{font-size:1.5rem;margin:0 0 .1rem;overflow-wrap:anywhere}\n"
    "a{color:var(--link)}\n"
    "a:visited{color:var(--visited)}\n"
    "a:focus-visible,summary:focus-visible,.filter :focus-visible{outline:2px solid "
    "var(--link);outline-offset:2px}\n"
    ".stamp{margin:0;color:var(--muted);font-size:.85rem}\n"
    ".stamp a{color:var(--muted)}\n"
    ".filter{display:flex;flex-wrap:wrap;align-items:center;gap:.5rem 1rem;margin:.6rem 0}\n"
    "#filter,.filter select{font:inherit;padding:.4rem .6rem;color:var(--fg);"
    "background:var(--bg);border:1px solid var(--muted);border-radius:.4rem}\n"
    "#filter{flex:1 1 14rem;min-width:0;max-width:40rem}\n"
    "#filter::placeholder{color:var(--muted);opacity:1}\n"
    "#filter-count{color:var(--muted);font-size:.9rem}\n"
    ".toc{margin:0 0 .6rem;font-size:.9rem;background:var(--card);border:1px solid "
    "var(--line);border-radius:.6rem;padding:.25rem .7rem}\n"
    ".toc summary{font-weight:600;padding:.15rem 0}\n"
    ".toc ul{list-style:none;margin:0;padding:0 0 .2rem}\n"
    ".toc ul ul{margin-left:.25rem;padding:0 0 0 .6rem;border-left:1px solid var(--line)}\n"
    ".toc a{display:block;padding:.1rem 0;overflow-wrap:anywhere;text-decoration:none}\n"
    ".toc a:hover{text-decoration:underline}\n"
    "@media (min-width:60rem){.with-toc{display:grid;grid-template-columns:minmax(11rem,16rem) "
    "minmax(0,1fr);gap:0 1.2rem;align-items:start}\n"
    ".toc{position:sticky;top:.5rem;max-height:calc(100vh - 1rem);overflow:auto;margin:.6rem 0}}\n"
    ".links{list-style:none;margin:0;padding:0;display:grid;gap:0 .6rem;"
    "grid-template-columns:repeat(auto-fill,minmax(min(100%,17.5rem),1fr));"
    "content-visibility:auto;contain-intrinsic-size:auto 30rem}\n"
    ".cols-1 .links{grid-template-columns:minmax(0,1fr)}\n"
    ".cols-2 .links{grid-template-columns:repeat(auto-fill,minmax(min(100%,max(17.5rem,"
    "(100% - .6rem)/2)),1fr))}\n"
    ".cols-3 .links{grid-template-columns:repeat(auto-fill,minmax(min(100%,max(17.5rem,"
    "(100% - 1.2rem)/3)),1fr))}\n"
    ".cols-4 .links{grid-template-columns:repeat(auto-fill,minmax(min(100%,max(17.5rem,"
    "(100% - 1.8rem)/4)),1fr))}\n"
    "@media (max-width:36rem){main:not(.columns-2) .links{grid-template-columns:minmax(0,1fr)}}\n"
    ".columns-2 .links{grid-template-columns:repeat(2,minmax(0,1fr))}\n"
    ".filtering .links>li:not(.hit){display:none}\n"
    ".links>li{min-width:0;content-visibility:auto;contain-intrinsic-size:auto 2.6rem}\n"
    ".links>li>:first-child{display:block;position:relative;min-height:2.5rem;padding:.3rem "
    ".3rem .3rem 2.2rem;line-height:1.3;overflow-wrap:anywhere;text-decoration:none}\n"
    ".links>li>a:hover,.links>li>a:focus-visible{text-decoration:underline}\n"
    ".links>li>:first-child::before{content:var(--l,\"\")/\"\";position:absolute;left:.2rem;"
    "top:.4rem;width:1.5rem;height:1.5rem;border-radius:.35rem;background:var(--i,none) "
    "center/1.1rem no-repeat var(--tile);color:var(--fg);font:600 .8rem/1.5rem system-ui,"
    "sans-serif;text-align:center}\n"
    ".links>li>:first-child::after{content:var(--h,\"\");display:inline-block;width:100%;"
    "font-size:.8rem;color:var(--muted)}\n"
    ".links .badge{display:inline-block;margin-left:.4rem;padding:0 .35rem;border-radius:.3rem;"
    "font-size:.75rem;background:var(--bad);color:var(--on-bad)}\n"
    ".links .moved{display:block;margin:-.2rem 0 .3rem;padding-left:2.2rem;font-size:.8rem;"
    "color:var(--muted);overflow-wrap:anywhere}\n"
    ".section{margin:.6rem 0;padding:.2rem .6rem .4rem;background:var(--card);border:1px solid "
    "var(--line);border-radius:.6rem;content-visibility:auto;contain-intrinsic-size:auto 12rem}\n"
    ".section .section{margin:.3rem 0 .2rem .15rem;padding:0 0 0 .6rem;background:none;border:0;"
    "border-left:2px solid var(--line);border-radius:0}\n"
    "summary{cursor:pointer;padding:.15rem 0}\n"
    "summary>*{display:inline;margin:0;overflow-wrap:anywhere}\n"
    "h2{font-size:1.15rem}h3{font-size:1.05rem}h4,h5,h6{font-size:1rem}\n";

std::string CssString(std::string_view text) {
  std::string out;
  constexpr char kHex[] = "0123456789abcdef";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\' || c == '<' || c == '>') {
      out += '\\';
      if (byte >= 16) out += kHex[byte >> 4];
      out += kHex[byte & 15];
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::string UserStyleSheet(std::string_view css) {
  std::string out;
  out.reserve(css.size());
  while (!css.empty()) {
    const char c = css.front();
    if (c == '\r') {
      out += '\n';
      css.remove_prefix(css.size() > 1 && css[1] == '\n' ? 2 : 1);
      continue;
    }
    const std::size_t length = Utf8SequenceLength(css);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      css.remove_prefix(1);
      continue;
    }
    if (c == '<') {
      out += "\\3C ";
    } else if (c != '\0') {
      out.append(css.substr(0, length));
    }
    css.remove_prefix(length);
  }
  return out;
}

namespace {

std::string Base36(std::size_t number) {
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[number % 36]);
    number /= 36;
  } while (number != 0);
  return digits;
}

}  // namespace

std::string HostClass(std::size_t number) { return "h" + Base36(number); }
std::string IconClass(std::size_t number) { return "i" + Base36(number); }

}  // namespace linkloom::modern_page
