#pragma once

// Escaping for every format the program writes: one loop, and a table per
// format that says what each ASCII character becomes.

#include <array>
#include <string>
#include <string_view>

namespace linkloom {

struct EscapeTable {
  // What each ASCII character becomes; an empty entry keeps it. Bytes of
  // 0x80 and above are kept.
  std::array<std::string_view, 128> replacements{};
  // "&" takes its replacement only where it starts what reads as a
  // character reference ("&amp;", "&#38;", "&#x26;"): Markdown shows a
  // lone "&" as it is.
  bool ampersand_only_before_reference = false;
};

// HTML text and double-quoted attribute values: & < > ".
extern const EscapeTable kHtmlEscapes;
// The same, and ' for attribute values in either quote.
extern const EscapeTable kHtmlAndApostropheEscapes;
// Markdown text: backslash escapes for what would be markup, references for
// < > ~ and for an & that would start a reference.
extern const EscapeTable kMarkdownTextEscapes;
// Markdown headings: the text's escapes, and # which would close a heading.
extern const EscapeTable kMarkdownHeadingEscapes;
// A Markdown link destination: what would end it percent-encoded, as
// browsers encode it anyway; parentheses escaped.
extern const EscapeTable kMarkdownDestinationEscapes;

// Appends `text` to `out`, each character the table names replaced; the runs
// between them are appended in one piece each.
void AppendEscaped(std::string& out, std::string_view text, const EscapeTable& table);

// `text` escaped by `table`.
std::string Escaped(std::string_view text, const EscapeTable& table);

}  // namespace linkloom
