/*
 * Replaces characters in outgoing text by looking each byte up in a 128-entry table. The tables
 * are constants built once at start-up from short lists of pairs, and their views point at string
 * literals, so they own no text. The append loop asks a lookup helper about each position, and an
 * empty answer means the byte stays. For "&" the helper may also look ahead in the input, which is
 * why it gets the whole text and a position, not one character.
 */
#include "render/escape.h"

#include <initializer_list>
#include <utility>

namespace linkloom {
namespace {

using Replacement = std::pair<char, std::string_view>;

// Characters not listed keep an empty entry. The index is not range-checked, so list ASCII
// characters only; a repeated character would take its last replacement.
EscapeTable TableOf(std::initializer_list<Replacement> replacements,
                    bool ampersand_only_before_reference = false) {
  EscapeTable table;
  for (const auto& [c, replacement] : replacements) {
    table.replacements[static_cast<unsigned char>(c)] = replacement;
  }
  table.ampersand_only_before_reference = ampersand_only_before_reference;
  return table;
}

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether `text`, which starts with "&", reads as a character reference,
// which a renderer would replace by the character it names.
bool StartsReference(std::string_view text) {
  // A loose test of shape: "&#x26;" passes "#" and "x", reads "26" and finds ";". Names are not
  // looked up, so "&x;" counts too, while "&#;" fails for want of a character after `first` and
  // "&amp" for want of ";".
  std::size_t i = 1;
  const bool numeric = i < text.size() && text[i] == '#';
  if (numeric) ++i;
  const bool hex = numeric && i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const std::size_t first = i;
  while (i < text.size() && IsAsciiAlnum(text[i])) ++i;
  return i > first && i < text.size() && text[i] == ';';
}

// Empty means "keep this byte", so a table cannot ask for a character to be deleted.
std::string_view ReplacementOf(std::string_view text, std::size_t at, const EscapeTable& table) {
  const auto byte = static_cast<unsigned char>(text[at]);
  // The cast to unsigned makes UTF-8 bytes 128 to 255, which this check keeps from indexing past
  // the array.
  if (byte >= table.replacements.size()) return {};
  if (byte == '&' && table.ampersand_only_before_reference && !StartsReference(text.substr(at))) {
    return {};
  }
  return table.replacements[byte];
}

}  // namespace

const EscapeTable kHtmlEscapes =
    TableOf({{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}});

const EscapeTable kHtmlAndApostropheEscapes =
    TableOf({{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}});

// "~" strikes text through in some renderers, which do not all take "\~".
const EscapeTable kMarkdownTextEscapes = TableOf({{'\\', "\\\\"},
                                                  {'`', "\\`"},
                                                  {'*', "\\*"},
                                                  {'_', "\\_"},
                                                  {'[', "\\["},
                                                  {']', "\\]"},
                                                  {'(', "\\("},
                                                  {')', "\\)"},
                                                  {'<', "&lt;"},
                                                  {'>', "&gt;"},
                                                  {'~', "&#126;"},
                                                  {'&', "&amp;"}},
                                                 true);

// Copies the table above, so it must stay below it: constants in one source file are initialized
// in the order they are defined.
const EscapeTable kMarkdownHeadingEscapes = [] {
  EscapeTable table = kMarkdownTextEscapes;
  table.replacements['#'] = "\\#";
  return table;
}();

const EscapeTable kMarkdownDestinationEscapes = TableOf({{' ', "%20"},
                                                         {'<', "%3C"},
                                                         {'>', "%3E"},
                                                         {'\\', "%5C"},
                                                         {'`', "%60"},
                                                         {'(', "\\("},
                                                         {')', "\\)"},
                                                         {'&', "&amp;"}},
                                                        true);

// `run` marks the first input byte not yet written. For "a<b", the "<" at 1 flushes "a", adds its
// replacement and sets `run` to 2; the last append writes "b". Only the input is scanned, so a
// replacement is not escaped again. `text` must not view `out`, which may reallocate as it grows.
void AppendEscaped(std::string& out, std::string_view text, const EscapeTable& table) {
  std::size_t run = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::string_view replacement = ReplacementOf(text, at, table);
    if (replacement.empty()) continue;
    out.append(text, run, at - run);
    out.append(replacement);
    run = at + 1;
  }
  out.append(text, run, text.size() - run);
}

std::string Escaped(std::string_view text, const EscapeTable& table) {
  std::string out;
  // A lower bound, as no replacement is shorter than the character it stands for.
  out.reserve(text.size());
  AppendEscaped(out, text, table);
  return out;
}

}  // namespace linkloom
