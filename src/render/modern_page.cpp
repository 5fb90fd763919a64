#include "render/modern_page.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/sha256.h"
#include "read/shortcut.h"
#include "render/modern_page_links.h"
#include "render/modern_page_out.h"
#include "render/modern_page_style.h"
#include "render/product.h"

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
std::string SchemeText(const Look& look) {
  std::string style;
  if (look.colours.empty()) {
    style = ":root{color-scheme:light dark;" + std::string(modern_page::kLightScheme) +
            "}\n@media (prefers-color-scheme:dark){:root{" + std::string(modern_page::kDarkScheme) +
            "}}\n";
  } else {
    style = ":root{color-scheme:light;" + std::string(modern_page::kLightScheme);
    for (const auto& [name, value] : look.colours) style += ";" + std::string(name) + ":" + value;
    style += ";--muted:var(--fg);--card:var(--bg)}\n";
  }
  if (look.picture) {
    style += ":root{--picture:url(\"" + modern_page::CssString(*look.picture) + "\")}\n";
  }
  return style;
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

// The page's style sheets: its own (schemes, layout, and the rules of its
// links' hosts and icons) and the user's, written as the page holds them.
struct Styles {
  std::string own;
  std::string user;  // empty for none
};

// Allows the page's own style, the user's and the script by their hashes,
// icons as data: images when the page holds any, and the picture.
std::string Policy(const Look& look, const Styles& styles, bool icons) {
  std::string policy = "default-src 'none'; style-src 'sha256-" + Sha256Base64(styles.own) + "'";
  if (!styles.user.empty()) policy += " 'sha256-" + Sha256Base64(styles.user) + "'";
  policy += "; script-src 'sha256-" + Sha256Base64(modern_page::kScript) + "'";
  if (icons || look.picture) {
    policy += "; img-src";
    if (icons) policy += " data:";
    if (look.picture) policy += " " + PictureSource(*look.picture);
  }
  return policy + "; base-uri 'none'; form-action 'none'";
}

// The filter box and its count, hidden until the script shows them, with a
// choice of the links' health when the page holds any. Their ids are
// kPageOwnIds (the style and the script name them too), which no section
// takes.
void WriteFilterBox(bool health, modern_page::PageOut& out) {
  out << "<div class=\"filter\" hidden><input type=\"search\" id=\"" << kFilterBoxId
      << "\" aria-label=\"Filter links\" placeholder=\"Filter links (press /)\" "
         "autocomplete=\"off\" spellcheck=\"false\"> ";
  if (health) {
    out << "<select aria-label=\"Show links\"><option value=\"\">All links</option>"
           "<option value=\"dm\">Dead or moved</option><option value=\"d\">Dead</option>"
           "<option value=\"m\">Moved</option></select> ";
  }
  out << "<output id=\"" << kFilterCountId << "\" for=\"" << kFilterBoxId
      << "\" aria-live=\"polite\"></output></div>\n";
}

void WriteHead(const PageOptions& options, std::string_view created, const Look& look,
               const Styles& styles, bool icons, bool health, modern_page::PageOut& out) {
  const std::string_view title = options.title ? std::string_view(*options.title) : "Links";
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  out.Text(Policy(look, styles, icons)) << "\">\n<title>";
  out.Text(title) << "</title>\n<!-- HTML created by " << kProductName << " / " << kVersionText
                  << " / " << kAuthorName << " / " << kAuthorEmail << " -->\n<style>" << styles.own
                  << "</style>\n";
  if (!styles.user.empty()) out << "<style>" << styles.user << "</style>\n";
  out << "</head>\n<body>\n<header>\n<h1>";
  out.Text(title) << "</h1>\n<p class=\"stamp\">This document created: ";
  out.Text(created) << " &middot; HTML created by <a href=\"" << kArchiveAddress
                    << "\" rel=\"noopener\">" << kProductName << "</a> / " << kVersionText
                    << " / <a href=\"mailto:" << kAuthorEmail << "\" rel=\"noopener\">"
                    << kAuthorName << "</a></p>\n";
  WriteFilterBox(health, out);
  out << "</header>\n";
}

// The class of <main> that sets the columns: the chosen number, else two
// for a table.
std::string_view MainClass(const PageOptions& options, PageColumns columns) {
  switch (columns) {
    case PageColumns::kOne:
      return "cols-1";
    case PageColumns::kTwo:
      return "cols-2";
    case PageColumns::kThree:
      return "cols-3";
    case PageColumns::kFour:
      return "cols-4";
    case PageColumns::kAuto:
      break;
  }
  return options.table ? "columns-2" : "";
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
  std::vector<std::string> anchors;
  SectionAnchors namer;
  for (std::size_t i = 1; i < catalog.size(); ++i) {
    if (catalog[i].kind == EntryKind::kSection) anchors.push_back(namer.Next(catalog[i].title));
  }
  const Look look = LookOf(options);
  const modern_page::LinkLooks looks(catalog, extras.marks);
  const Styles styles{SchemeText(look) + std::string(modern_page::kLayout) + looks.Rules(),
                      modern_page::UserStyleSheet(extras.css)};
  const bool health = extras.marks != nullptr && extras.marks->has_health();
  modern_page::PageOut out(write);
  WriteHead(options, created, look, styles, looks.has_icons(), health, out);
  const modern_page::Body body{options, catalog,      anchors,
                               looks,   extras.marks, MainClass(options, extras.columns)};
  const bool contents = options.index && !anchors.empty();
  if (contents) out << "<div class=\"with-toc\">\n";
  if (contents) modern_page::WriteIndex(body, out);
  modern_page::WriteEntries(body, out);
  if (contents) out << "</div>\n";
  out << "<script>" << modern_page::kScript << "</script>\n</body>\n</html>\n";
}

}  // namespace linkloom
