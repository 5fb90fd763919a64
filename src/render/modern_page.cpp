#include "render/modern_page.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/sha256.h"
#include "read/shortcut.h"
#include "render/escape.h"
#include "render/product.h"
#include "render/readable_text.h"

namespace linkloom {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the scheme at the start of `address` ("http" of
// "http://..."), without its colon; 0 when it has none.
std::size_t SchemeLength(std::string_view address) {
  if (address.empty() || !IsAsciiLetter(address[0])) return 0;
  for (std::size_t i = 1; i < address.size(); ++i) {
    const char c = address[i];
    if (c == ':') return i;
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

// The authority of a scheme://authority address, without user name and
// password; nothing when the address has no "//" after its scheme.
std::optional<std::string_view> Authority(std::string_view address) {
  const std::size_t scheme = SchemeLength(address);
  if (scheme == 0 || address.substr(scheme + 1, 2) != "//") return std::nullopt;
  std::string_view rest = address.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#\\"));
  const std::size_t at = rest.rfind('@');
  return at == std::string_view::npos ? rest : rest.substr(at + 1);
}

// A CSS string's inside: quotes, backslashes, "<" (which could end the
// style element) and control characters as CSS escapes.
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

// Collects the page in a buffer handed on in pieces of about 64 KiB; text
// from outside is escaped a piece at a time, so a long address never makes
// the buffer grow to its size.
class PageOut {
 public:
  explicit PageOut(const std::function<void(std::string_view)>& write) : write_(write) {}
  ~PageOut() { Flush(); }

  PageOut& operator<<(std::string_view markup) {
    buffer_.append(markup);
    FlushIfFull();
    return *this;
  }
  // A section's anchor, as the classic page writes it (escaped), with "'" as
  // a reference too.
  PageOut& Anchor(std::string_view anchor) {
    for (std::size_t quote; (quote = anchor.find('\'')) != std::string_view::npos;) {
      buffer_.append(anchor.substr(0, quote)).append("&#39;");
      anchor.remove_prefix(quote + 1);
    }
    return *this << anchor;
  }
  // A title or folder name: as shown (ReadableText), escaped.
  PageOut& Shown(std::string_view text) { return Text(ReadableText(text, &scratch_)); }
  // An address: its formatting characters encoded, escaped.
  PageOut& Address(std::string_view address) {
    return Text(AddressWithFormattingEncoded(address, &scratch_));
  }
  // Escaped for text or a quoted attribute value.
  PageOut& Text(std::string_view text) {
    constexpr std::size_t kPiece = 16 * 1024;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      AppendEscaped(buffer_, text.substr(at, kPiece), kHtmlAndApostropheEscapes);
      FlushIfFull();
    }
    return *this;
  }

 private:
  static constexpr std::size_t kFull = 64 * 1024;
  void FlushIfFull() {
    if (buffer_.size() >= kFull) Flush();
  }
  void Flush() {
    if (!buffer_.empty()) write_(buffer_);
    buffer_.clear();
  }

  const std::function<void(std::string_view)>& write_;
  std::string buffer_;
  std::string scratch_;  // outside text as shown or encoded, when it must change
};

// The colours of each scheme: background, text, the smaller text (host,
// time stamp, count), links, visited links, link boxes and lines. Every
// text colour stands at least 4.5:1 against the background and the boxes.
constexpr std::string_view kLightScheme =
    "--bg:#ffffff;--fg:#1b1b1b;--muted:#545454;--link:#0b57d0;--visited:#6a3d9a;"
    "--card:#f3f4f6;--line:#d0d4da";
constexpr std::string_view kDarkScheme =
    "--bg:#121212;--fg:#e6e6e6;--muted:#b3b3b3;--link:#8ab4f8;--visited:#d0a4ff;"
    "--card:#1e1f22;--line:#3a3d42";

constexpr std::string_view kLayout =
    "*{box-sizing:border-box}\n"
    "[hidden]{display:none!important}\n"
    "html{background:var(--bg)}\n"
    "body{margin:0 auto;max-width:90rem;padding:1rem;color:var(--fg);background:var(--bg) "
    "var(--picture,none) fixed;font:1rem/1.4 system-ui,-apple-system,\"Segoe UI\",sans-serif}\n"
    "h1{font-size:1.6rem;margin:.2rem 0 .4rem;overflow-wrap:anywhere}\n"
    "a{color:var(--link)}\n"
    "a:visited{color:var(--visited)}\n"
    "a:focus-visible,summary:focus-visible,#filter:focus-visible{outline:2px solid "
    "var(--link);outline-offset:2px}\n"
    ".stamp{margin:.2rem 0;color:var(--muted);font-size:.9rem}\n"
    ".stamp a{color:var(--muted)}\n"
    ".filter{display:flex;flex-wrap:wrap;align-items:center;gap:.5rem 1rem;margin:.8rem 0}\n"
    "#filter{flex:1 1 14rem;min-width:0;max-width:40rem;font:inherit;padding:.45rem .6rem;"
    "color:var(--fg);background:var(--bg);border:1px solid var(--muted);border-radius:.4rem}\n"
    "#filter::placeholder{color:var(--muted);opacity:1}\n"
    "#filter-count{color:var(--muted);font-size:.9rem}\n"
    ".toc{margin:.6rem 0;font-size:.95rem}\n"
    ".toc ul{margin:.1rem 0;padding-left:1.2rem}\n"
    ".toc a{overflow-wrap:anywhere}\n"
    ".links{list-style:none;margin:.5rem 0;padding:0;display:grid;gap:.5rem;"
    "grid-template-columns:repeat(auto-fill,minmax(min(100%,15rem),1fr))}\n"
    ".columns-2 .links{grid-template-columns:repeat(2,minmax(0,1fr))}\n"
    ".link{min-width:0;padding:.45rem .7rem;background:var(--card);border:1px solid "
    "var(--line);border-radius:.5rem}\n"
    ".link a{display:block;text-decoration:none}\n"
    ".link a:hover .title,.link a:focus .title{text-decoration:underline}\n"
    ".title,.host{display:block;overflow-wrap:anywhere}\n"
    ".host{font-size:.8rem;color:var(--muted)}\n"
    ".section{margin:.7rem 0;content-visibility:auto;contain-intrinsic-size:auto 12rem}\n"
    ".section .section{margin-left:.4rem;padding-left:.7rem;border-left:2px solid var(--line)}\n"
    "summary{cursor:pointer}\n"
    "summary>*{display:inline;margin:0;overflow-wrap:anywhere}\n"
    "h2{font-size:1.3rem}h3{font-size:1.15rem}h4,h5,h6{font-size:1rem}\n";

// Filters the links as the user types (title, address, or the name of a
// folder it is in), hides sections without a match and counts the matches;
// "/" focuses the box, Escape empties it; a link to a section opens every
// section around it. The texts are read once; a keystroke only compares
// strings and changes the hidden attribute where it must change.
constexpr std::string_view kScript =
    "(function(){\n"
    "var box=document.getElementById('filter'),count=document.getElementById('filter-count');\n"
    "var sections=Array.prototype.slice.call(document.querySelectorAll('details.section'));\n"
    "var place=new Map(),names=sections.map(function(s,i){place.set(s,i);"
    "return s.firstElementChild?s.firstElementChild.textContent:'';});\n"
    "var links=Array.prototype.map.call(document.querySelectorAll('li.link'),function(li){\n"
    "var a=li.querySelector('a'),t=li.querySelector('.title'),up=[],"
    "parts=[t?t.textContent:'',a?a.getAttribute('href'):''];\n"
    "for(var e=li.parentElement;e;e=e.parentElement){var k=place.get(e);"
    "if(k!==undefined){up.push(k);parts.push(names[k]);}}\n"
    "return {li:li,text:parts.join('\\u0000').toLowerCase(),up:up,shown:true};});\n"
    "function apply(){\n"
    "var q=box.value.trim().toLowerCase(),n=0,hit=new Uint8Array(sections.length),i,j;\n"
    "for(i=0;i<links.length;i++){var l=links[i],ok=!q||l.text.indexOf(q)>=0;\n"
    "if(ok){n++;for(j=0;j<l.up.length;j++)hit[l.up[j]]=1;}\n"
    "if(ok!==l.shown){l.shown=ok;l.li.hidden=!ok;}}\n"
    "for(i=0;i<sections.length;i++){var show=!q||hit[i]===1;"
    "if(sections[i].hidden===show)sections[i].hidden=!show;}\n"
    "count.textContent=n+' of '+links.length+(links.length===1?' link':' links');}\n"
    "function reveal(){var id;try{id=decodeURIComponent(location.hash.slice(1));}"
    "catch(x){return;}\n"
    "var t=id&&document.getElementById(id);if(!t)return;\n"
    "for(var e=t;e;e=e.parentElement){if(e.tagName==='DETAILS')e.open=true;}"
    "t.scrollIntoView();}\n"
    "box.addEventListener('input',apply);\n"
    "box.addEventListener('keydown',function(e){if(e.key==='Escape'){e.preventDefault();"
    "box.value='';apply();}});\n"
    "document.addEventListener('keydown',function(e){\n"
    "if(e.key!=='/'||e.ctrlKey||e.metaKey||e.altKey)return;\n"
    "var f=document.activeElement,tag=f?f.tagName:'';\n"
    "if(tag==='INPUT'||tag==='TEXTAREA'||tag==='SELECT'||(f&&f.isContentEditable))return;\n"
    "e.preventDefault();box.focus();});\n"
    "window.addEventListener('hashchange',reveal);\n"
    "box.parentElement.hidden=false;apply();reveal();\n"
    "})();\n";

// What the user set, checked: the colours that are plain tokens, and the
// picture unless it names a script.
struct Look {
  std::vector<std::pair<std::string_view, std::string>> colours;  // custom property, value
  std::optional<std::string> picture;
};

Look LookOf(const PageOptions& options) {
  Look look;
  for (const auto& [name, value] :
       {std::pair{"--bg", &options.background_color}, std::pair{"--fg", &options.text_color},
        std::pair{"--link", &options.link_color},
        std::pair{"--visited", &options.visited_link_color}}) {
    if (!*value) continue;
    if (std::optional<std::string> colour = CssColour(**value)) {
      look.colours.emplace_back(name, std::move(*colour));
    }
  }
  if (options.picture && !IsScriptAddress(*options.picture)) look.picture = *options.picture;
  return look;
}

// Without colours of the user's, a light and a dark scheme follow the
// system; with them, the light scheme under the user's colours, with the
// smaller text in the text colour and link boxes on the page's background.
std::string StyleText(const Look& look) {
  std::string style;
  if (look.colours.empty()) {
    style = ":root{color-scheme:light dark;" + std::string(kLightScheme) +
            "}\n@media (prefers-color-scheme:dark){:root{" + std::string(kDarkScheme) + "}}\n";
  } else {
    style = ":root{color-scheme:light;" + std::string(kLightScheme);
    for (const auto& [name, value] : look.colours) style += ";" + std::string(name) + ":" + value;
    style += ";--muted:var(--fg);--card:var(--bg)}\n";
  }
  if (look.picture) style += ":root{--picture:url(\"" + CssString(*look.picture) + "\")}\n";
  return style + std::string(kLayout);
}

// Where the picture may come from: the origin of a scheme://host address,
// the whole scheme when the host is none a policy can name, and for a path
// the page's own origin and local files (a page opened as a file).
std::string PictureSource(std::string_view picture) {
  const std::size_t scheme = SchemeLength(picture);
  if (scheme <= 1) return "'self' file:";  // a path; "C:" is a drive, not a scheme
  const std::string scheme_name = AsciiLowered(picture.substr(0, scheme));
  const std::optional<std::string_view> host = Authority(picture);
  const bool plain_host =
      host && !host->empty() && std::all_of(host->begin(), host->end(), [](char c) {
        return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':';
      });
  return plain_host ? scheme_name + "://" + std::string(*host) : scheme_name + ":";
}

std::string Policy(const Look& look, std::string_view style, std::string_view script) {
  std::string policy = "default-src 'none'; style-src 'sha256-" + Sha256Base64(style) +
                       "'; script-src 'sha256-" + Sha256Base64(script) + "'";
  if (look.picture) policy += "; img-src " + PictureSource(*look.picture);
  return policy + "; base-uri 'none'; form-action 'none'";
}

// The filter box and its count, hidden until the script shows them. Their
// ids are kPageOwnIds (the style and the script name them too), which no
// section takes.
void WriteFilterBox(PageOut& out) {
  out << "<div class=\"filter\" hidden><input type=\"search\" id=\"" << kFilterBoxId
      << "\" aria-label=\"Filter links\" placeholder=\"Filter links (press /)\" "
         "autocomplete=\"off\" spellcheck=\"false\"> <output id=\""
      << kFilterCountId << "\" for=\"" << kFilterBoxId
      << "\" aria-live=\"polite\"></output></div>\n";
}

void WriteHead(const PageOptions& options, std::string_view created, PageOut& out) {
  const Look look = LookOf(options);
  const std::string style = StyleText(look);
  const std::string_view title = options.title ? std::string_view(*options.title) : "Links";
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  out.Text(Policy(look, style, kScript)) << "\">\n<title>";
  out.Text(title) << "</title>\n<!-- HTML created by " << kProductName << " / " << kVersionText
                  << " / " << kAuthorName << " / " << kAuthorEmail << " -->\n<style>" << style
                  << "</style>\n</head>\n<body>\n<header>\n<h1>";
  out.Text(title) << "</h1>\n<p class=\"stamp\">This document created: ";
  out.Text(created) << " &middot; HTML created by <a href=\"" << kArchiveAddress
                    << "\" rel=\"noopener\">" << kProductName << "</a> / " << kVersionText
                    << " / <a href=\"mailto:" << kAuthorEmail << "\" rel=\"noopener\">"
                    << kAuthorName << "</a></p>\n";
  WriteFilterBox(out);
  out << "</header>\n";
}

// The nested list of sections, each line a link to its section.
void WriteIndex(const Catalog& catalog, const std::vector<std::string>& anchors, PageOut& out) {
  if (anchors.empty()) return;
  out << "<nav class=\"toc\" aria-label=\"Sections\">\n<ul>\n";
  std::size_t section = 0;
  std::uint32_t depth = 0;  // of the section whose line was written last
  for (std::size_t i = 1; i < catalog.size(); ++i) {
    const Catalog::Entry& entry = catalog[i];
    if (entry.kind != EntryKind::kSection) continue;
    if (depth != 0 && entry.depth > depth) {
      out << "\n<ul>\n";  // a subfolder comes right after its folder
    } else if (depth != 0) {
      out << "</li>\n";
      for (; depth > entry.depth; --depth) out << "</ul></li>\n";
    }
    depth = entry.depth;
    out << "<li><a href=\"#";
    out.Anchor(anchors[section++]) << "\">";
    out.Shown(entry.title) << "</a>";
  }
  out << "</li>\n";
  for (; depth > 1; --depth) out << "</ul></li>\n";
  out << "</ul>\n</nav>\n";
}

void WriteLink(const PageOptions& options, const Catalog::Entry& entry, PageOut& out) {
  const bool usable = !entry.address.empty() && !IsScriptAddress(entry.address);
  out << "<li class=\"link\">";
  if (usable) {
    out << "<a href=\"";
    out.Address(entry.address) << "\" rel=\"noopener\""
                               << (options.target ? " target=\"_top\"" : "") << ">";
  }
  out << "<span class=\"title\">";
  out.Shown(entry.title) << "</span><span class=\"host\">";
  if (usable) {
    out.Shown(AddressHost(entry.address));
  } else {
    out << (entry.address.empty() ? "no address" : "script address, not a link");
  }
  out << "</span>" << (usable ? "</a>" : "") << "</li>\n";
}

// The catalog in page order: each level's links in one list, each folder a
// foldable section holding its links and its subfolders.
void WriteEntries(const PageOptions& options, const Catalog& catalog,
                  const std::vector<std::string>& anchors, PageOut& out) {
  out << (options.table ? "<main class=\"columns-2\">\n" : "<main>\n");
  bool list_open = false;
  std::uint32_t open_sections = 0;
  std::size_t section = 0;
  for (std::size_t i = 1; i < catalog.size(); ++i) {
    const Catalog::Entry& entry = catalog[i];
    if (entry.kind == EntryKind::kLink) {
      if (!list_open) out << "<ul class=\"links\">\n";
      list_open = true;
      WriteLink(options, entry, out);
      continue;
    }
    if (list_open) out << "</ul>\n";
    list_open = false;
    for (; open_sections >= entry.depth; --open_sections) out << "</details>\n";
    const std::uint32_t level = std::min<std::uint32_t>(entry.depth + 1, 6);
    out << "<details open class=\"section\" id=\"";
    out.Anchor(anchors[section++]) << "\"><summary><h" << std::to_string(level) << ">";
    out.Shown(entry.title) << "</h" << std::to_string(level) << "></summary>\n";
    ++open_sections;
  }
  if (list_open) out << "</ul>\n";
  for (; open_sections > 0; --open_sections) out << "</details>\n";
  out << "</main>\n";
}

}  // namespace

std::optional<PageStyle> PageStyleNamed(std::string_view name) {
  for (const PageStyle style : {PageStyle::kClassic, PageStyle::kModern}) {
    if (EqualsIgnoringAsciiCase(name, PageStyleName(style))) return style;
  }
  return std::nullopt;
}

std::string_view PageStyleName(PageStyle style) {
  return style == PageStyle::kModern ? "modern" : "classic";
}

std::optional<std::string> CssColour(std::string_view text) {
  const bool all_hex = std::all_of(text.begin(), text.end(), IsHexDigit);
  if (!text.empty() && text[0] == '#') {
    const std::string_view digits = text.substr(1);
    const std::size_t n = digits.size();
    if ((n == 3 || n == 4 || n == 6 || n == 8) &&
        std::all_of(digits.begin(), digits.end(), IsHexDigit)) {
      return std::string(text);
    }
    return std::nullopt;
  }
  if ((text.size() == 3 || text.size() == 6) && all_hex) return "#" + std::string(text);
  if (!text.empty() && text.size() <= 30 && std::all_of(text.begin(), text.end(), IsAsciiLetter)) {
    return std::string(text);
  }
  return std::nullopt;
}

std::string AddressHost(std::string_view address) {
  if (const std::optional<std::string_view> host = Authority(address); host && !host->empty()) {
    return std::string(*host);
  }
  if (const std::size_t scheme = SchemeLength(address); scheme > 0) {
    return std::string(address.substr(0, scheme));
  }
  return std::string(address.substr(0, std::min<std::size_t>(address.find('/'), 60)));
}

std::optional<PageColumns> PageColumnsNamed(std::string_view name) {
  constexpr std::pair<std::string_view, PageColumns> kNames[] = {{"auto", PageColumns::kAuto},
                                                                 {"1", PageColumns::kOne},
                                                                 {"2", PageColumns::kTwo},
                                                                 {"3", PageColumns::kThree},
                                                                 {"4", PageColumns::kFour}};
  for (const auto& [text, columns] : kNames) {
    if (text == name) return columns;
  }
  return std::nullopt;
}

std::string_view PageColumnsName(PageColumns columns) {
  switch (columns) {
    case PageColumns::kOne:
      return "1";
    case PageColumns::kTwo:
      return "2";
    case PageColumns::kThree:
      return "3";
    case PageColumns::kFour:
      return "4";
    case PageColumns::kAuto:
      break;
  }
  return "auto";
}

void WriteModernPage(const PageOptions& options, const Catalog& catalog, std::string_view created,
                     const std::function<void(std::string_view bytes)>& write,
                     const ModernPageExtras& extras) {
  (void)extras;  // the columns and the user's style sheet are laid out next
  std::vector<std::string> anchors;
  SectionAnchors namer;
  for (std::size_t i = 1; i < catalog.size(); ++i) {
    if (catalog[i].kind == EntryKind::kSection) anchors.push_back(namer.Next(catalog[i].title));
  }
  PageOut out(write);
  WriteHead(options, created, out);
  if (options.index) WriteIndex(catalog, anchors, out);
  WriteEntries(options, catalog, anchors, out);
  out << "<script>" << kScript << "</script>\n</body>\n</html>\n";
}

}  // namespace linkloom
