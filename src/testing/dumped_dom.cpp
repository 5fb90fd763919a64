/*
 * Reads a serialised DOM in one pass from left to right, without building a tree. ParseDumpedDom
 * cuts the input at each "<", appends an element for each start tag and keeps a stack of the
 * elements still open; each run of text goes to all of them, so an element's text includes that of
 * its descendants. ReadStartTag takes the name and attributes, and DecodeReferences turns
 * character references into UTF-8 in text and attribute values, but not in raw text such as a
 * script's. Input that breaks off inside a tag or comment ends the walk at the end of the string.
 */
#include "testing/dumped_dom.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace linkloom::testing {
namespace {

// These have no end tag. Left on the stack of open elements, they would collect the text that
// follows them.
constexpr std::array<std::string_view, 15> kVoidElements = {
    "area",   "base", "br",   "col",   "embed",  "hr",    "img", "input",
    "keygen", "link", "meta", "param", "source", "track", "wbr"};
// Elements whose text the serialisation writes as it is, unescaped.
constexpr std::array<std::string_view, 8> kRawTextElements = {
    "script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "plaintext"};

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Writes the code point `c` as one to four bytes: the lead byte marks the length, and each later
// byte holds six bits. For 0x20AC the middle branch gives E2 (0x20AC >> 12 is 2), 82 and AC.
void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The cast matters: std::tolower is undefined for a negative char, which a UTF-8 byte can be
  // where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads a start tag's name and attributes from `html` at `*at` (just past
// the "<"), leaving `*at` past its ">".
DomElement ReadStartTag(std::string_view html, std::size_t* at) {
  DomElement element;
  std::size_t i = *at;
  // "=" and "/" end a name too, so `href="x"` stops at "href" and `<br/>` gives "br".
  const auto name_end = [&](char c) { return IsSpace(c) || c == '>' || c == '/' || c == '='; };
  while (i < html.size() && !name_end(html[i])) element.name += html[i++];
  element.name = Lower(element.name);
  // Each round takes one attribute. It always moves on, since the character after the skipped
  // spaces and slashes either belongs to a name or is a "=", which is consumed below.
  for (;;) {
    while (i < html.size() && (IsSpace(html[i]) || html[i] == '/')) ++i;
    if (i >= html.size() || html[i] == '>') break;
    std::string name;
    while (i < html.size() && !name_end(html[i])) name += html[i++];
    // Stays empty for an attribute without "=", such as `disabled`.
    std::string value;
    if (i < html.size() && html[i] == '=') {
      ++i;
      const char quote = i < html.size() ? html[i] : '\0';
      if (quote == '"' || quote == '\'') {
        // A quoted value may hold ">" and spaces. Without a closing quote, `end` is npos, substr
        // clamps the length to what is left, and `i` goes to the end of the input.
        const std::size_t end = html.find(quote, i + 1);
        value = DecodeReferences(html.substr(i + 1, end - i - 1));
        i = end == std::string_view::npos ? html.size() : end + 1;
      } else {
        const std::size_t start = i;
        while (i < html.size() && !IsSpace(html[i]) && html[i] != '>') ++i;
        value = DecodeReferences(html.substr(start, i - start));
      }
    }
    // Duplicates are kept in the order written; Attribute then finds the first.
    element.attributes.emplace_back(Lower(name), value);
  }
  *at = i < html.size() ? i + 1 : i;
  return element;
}

}  // namespace

// Compares exactly, while ReadStartTag stores names in lower case, so ask in lower case. The
// pointer leads into this element and lasts only while `attributes` is unchanged. An attribute
// with an empty value gives a pointer to "", not null.
const std::string* DomElement::Attribute(std::string_view attribute) const {
  for (const auto& [name, value] : attributes) {
    if (name == attribute) return &value;
  }
  return nullptr;
}

// Decodes once only: for "&amp;lt;" it writes "&", jumps past "&amp;" and copies "lt;" as plain
// text, giving "&lt;". A reference it does not know, such as "&copy;", stays as written.
std::string DecodeReferences(std::string_view text) {
  static constexpr std::pair<std::string_view, std::uint32_t> kNamed[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"nbsp;", 0xA0}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    const std::string_view rest = text.substr(i + 1);
    bool decoded = false;
    for (const auto& [name, code] : kNamed) {
      if (rest.substr(0, name.size()) == name) {
        AppendUtf8(out, code);
        i += 1 + name.size();
        decoded = true;
        break;
      }
    }
    const std::size_t semicolon = rest.find(';');
    // For "&#x20AC;", `rest` is "#x20AC;" and `semicolon` is 6, so the digits are the 4 characters
    // from index 2, and `i` moves by 8, the whole reference. The size check guards the reading of
    // rest[1].
    if (!decoded && rest.size() > 1 && rest[0] == '#' && semicolon != std::string_view::npos) {
      const bool hex = rest[1] == 'x' || rest[1] == 'X';
      const std::string digits(rest.substr(hex ? 2 : 1, semicolon - (hex ? 2 : 1)));
      AppendUtf8(out,
                 static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10)));
      i += 2 + semicolon;
      decoded = true;
    }
    if (!decoded) out += text[i++];
  }
  return out;
}

std::vector<DomElement> ParseDumpedDom(std::string_view html) {
  std::vector<DomElement> elements;
  // Indices rather than pointers, because `elements` may move its contents as it grows.
  std::vector<std::size_t> open;  // indices of the elements not yet closed
  const auto add_text = [&](std::string_view text) {
    for (const std::size_t index : open) elements[index].text += text;
  };
  std::size_t i = 0;
  while (i < html.size()) {
    const std::size_t tag = html.find('<', i);
    // With no further "<", `tag` is npos and the substr takes all the text that is left.
    add_text(DecodeReferences(html.substr(i, tag - i)));
    if (tag == std::string_view::npos) break;
    if (html.substr(tag, 4) == "<!--") {
      const std::size_t end = html.find("-->", tag + 4);
      i = end == std::string_view::npos ? html.size() : end + 3;
    } else if (html.substr(tag, 2) == "<!" || html.substr(tag, 2) == "<?") {
      const std::size_t end = html.find('>', tag);
      i = end == std::string_view::npos ? html.size() : end + 1;
    } else if (html.substr(tag, 2) == "</") {
      const std::size_t end = html.find('>', tag);
      const std::string name = Lower(html.substr(tag + 2, end - tag - 2));
      // Searches from the innermost open element outwards. An end tag that matches nothing open is
      // skipped.
      const auto match = std::find_if(open.rbegin(), open.rend(), [&](std::size_t index) {
        return elements[index].name == name;
      });
      // match.base() points one past the match, hence std::prev. Elements opened inside the match
      // are closed with it: in `<b><i>x</b>`, "</b>" closes both.
      if (match != open.rend()) open.erase(std::prev(match.base()), open.end());
      i = end == std::string_view::npos ? html.size() : end + 1;
    } else {
      i = tag + 1;
      elements.push_back(ReadStartTag(html, &i));
      const std::string name = elements.back().name;
      if (IsOneOf(name, kVoidElements)) continue;
      open.push_back(elements.size() - 1);
      if (IsOneOf(name, kRawTextElements)) {
        // Markup inside raw text is not parsed. `i` stops at the end tag itself, so the next round
        // closes the element in the usual way.
        const std::size_t end = html.find("</" + name, i);
        add_text(html.substr(i, end - i));
        i = end == std::string_view::npos ? html.size() : end;
      }
    }
  }
  return elements;
}

}  // namespace linkloom::testing
