// The page writer on random link lists and options: every line ends in
// CR LF, the lines are those the page's grammar gives for the options and
// entries, in number and form; each entry is written as its kind says,
// whatever its text; each section's anchor is unique in the page and the
// index links to it, and no section's anchor is an id of the pages' own;
// text from outside the window (targets, titles, folder names) appears only
// escaped, so no &, <, > or " of its own reaches the page, and so do the
// picture and the colours; no control character (but the lines' CR LF) or
// bidirectional formatting character reaches the page raw; a byte-order
// mark is asked for exactly when the page holds a byte of 0x80 or above. The link list, whose texts
// are packed into blocks, must give back what it was given.
//
// Input: a byte of switches (target, index, table), a byte telling which of
// the six text options are set, their texts, the time stamp; then entries to
// the end, each a byte choosing its kind (0x40: a section, else a link),
// its target's prefix (none, or a link prefix, whatever the kind) and
// whether the entry is set twice (0x80), a byte telling how many times the
// rest of its target repeats (so that the texts fill more than one block),
// the rest of its target, and its title.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/encoding.h"
#include "render/link_list.h"
#include "render/page_lines.h"
#include "render/readable_text.h"

namespace linkloom::fuzz {
namespace {

constexpr std::array<std::string_view, 5> kPrefixes = {"", "http:", "https", "ftp:", "gopher:"};

// A piece of an expected line: fixed text, or text from outside the window
// as the page writes it before escaping (a name as shown, an address with
// its formatting characters encoded), which may have fixed text of the
// page's own right after it (an anchor's number).
struct Piece {
  bool outside;
  std::string text;
  std::string after = {};
};
using LineForm = std::vector<Piece>;

Piece Fixed(std::string text) { return {false, std::move(text)}; }
Piece OutsideName(std::string_view text, std::string after = {}) {
  std::string shown;
  return {true, std::string(linkloom::ReadableText(text, &shown)), std::move(after)};
}
Piece OutsideAddress(std::string_view address) {
  std::string encoded;
  return {true, std::string(linkloom::AddressWithFormattingEncoded(address, &encoded))};
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

// What is wrong with `line` as an instance of `form`, or "". Fixed pieces
// match byte for byte. An outside piece matches the longest run free of <,
// > and " (every piece after one starts with < or "), which must be the text
// escaped and what follows it: a raw < > or " from outside ends the run
// early and shows here, a raw & as a difference.
std::string Mismatch(std::string_view line, const LineForm& form) {
  for (const Piece& piece : form) {
    if (!piece.outside) {
      if (!line.starts_with(piece.text))
        return "expected " + Quoted(piece.text) + " at " + Quoted(line);
      line.remove_prefix(piece.text.size());
      continue;
    }
    const std::string_view run = line.substr(0, line.find_first_of("<>\""));
    if (run != Escaped(piece.text) + piece.after) {
      return "outside text " + Quoted(piece.text) + " written as " + Quoted(run) + " before " +
             Quoted(line.substr(run.size()));
    }
    line.remove_prefix(run.size());
  }
  return line.empty() ? std::string() : "left over: " + Quoted(line);
}

struct Entry {
  std::string target, title;
  bool section;
  std::string anchor_number;  // a section's "-N" when its name was an anchor already
};

struct Page {
  PageOptions options;
  std::string created;
  std::vector<Entry> entries;
};

// Each section's anchor number, worked out the plain way: none when its
// escaped name as shown is no anchor yet, else the first "-N" from 2 up that
// makes an anchor not yet used. The pages' own ids, and the empty name, are
// taken from the start.
void NumberAnchors(std::vector<Entry>& entries) {
  std::vector<std::string> anchors(linkloom::kPageOwnIds.begin(), linkloom::kPageOwnIds.end());
  anchors.emplace_back();
  const auto used = [&](const std::string& anchor) {
    return std::find(anchors.begin(), anchors.end(), anchor) != anchors.end();
  };
  for (Entry& entry : entries) {
    if (!entry.section) continue;
    const std::string name = Escaped(OutsideName(entry.target).text);
    for (int n = 2; used(name + entry.anchor_number); ++n) {
      entry.anchor_number = "-" + std::to_string(n);
    }
    anchors.push_back(name + entry.anchor_number);
  }
}

Page ReadPage(FuzzInput& input) {
  Page page;
  const std::uint8_t switches = input.Byte();
  page.options.target = (switches & 1) != 0;
  page.options.index = (switches & 2) != 0;
  page.options.table = (switches & 4) != 0;
  const std::uint8_t present = input.Byte();
  std::optional<std::string>* texts[] = {
      &page.options.title,      &page.options.picture,    &page.options.background_color,
      &page.options.text_color, &page.options.link_color, &page.options.visited_link_color};
  for (int i = 0; i < 6; ++i) {
    if ((present >> i) & 1) *texts[i] = input.Text(16);
  }
  page.created = input.Text(24);
  while (!input.empty() && page.entries.size() < 200) {
    const std::uint8_t kind = input.Byte();
    const std::size_t repeats = 1 + input.Byte();
    std::string target(kPrefixes[(kind & 0x3F) % kPrefixes.size()]);
    const std::string rest = input.Text(24);
    for (std::size_t i = 0; i < repeats; ++i) target += rest;
    page.entries.push_back({std::move(target), input.Text(24), (kind & 0x40) != 0, {}});
  }
  NumberAnchors(page.entries);
  return page;
}

// ---- The page's grammar: the expected line forms, in order ----------------

void AddHead(const Page& page, std::vector<LineForm>& lines) {
  const PageOptions& o = page.options;
  const std::string title = o.title.value_or("");
  std::string body = "<body bgproperties=fixed ";
  if (o.picture) body += "background=\"" + Escaped(*o.picture) + "\"";
  const std::pair<const char*, const std::optional<std::string>*> colours[] = {
      {"bgcolor", &o.background_color},
      {"text", &o.text_color},
      {"link", &o.link_color},
      {"vlink", &o.visited_link_color}};
  for (const auto& [name, value] : colours) {
    if (*value) body += std::string(" ") + name + "=\"" + Escaped(**value) + "\"";
  }
  const std::string head[] = {
      "<HTML>",
      "<a name=\"top\">",
      "<!-- HTML created by Linkloom / Ver. 2.0 / Marbeck / marbeck@orrisdale.example -->",
      o.title ? "<HEAD><TITLE>" + title + "</TITLE></HEAD>" : "<HEAD></HEAD>",
      body + ">",
      o.title ? "<h1>" + title + "</h1>" : "",
      "<p>",
      "This document created: " + page.created + "<BR>",
      "<hr width=70%>",
      "<p>",
  };
  for (const std::string& line : head) lines.push_back({Fixed(line)});
}

void AddIndex(const Page& page, std::vector<LineForm>& lines) {
  lines.push_back({Fixed("<p>")});
  lines.push_back({Fixed("Click on a topic to jump to that section of links<p>")});
  for (const Entry& entry : page.entries) {
    if (!entry.section) continue;
    lines.push_back({Fixed("<a href=\"#"), OutsideName(entry.target, entry.anchor_number),
                     Fixed("\"><B>"), OutsideName(entry.target), Fixed("</B></a><br>")});
  }
  lines.push_back({Fixed("<hr width=70%>")});
}

void AddEntries(const Page& page, std::vector<LineForm>& lines) {
  const PageOptions& o = page.options;
  const auto fixed = [&](const char* line) { lines.push_back({Fixed(line)}); };
  bool row_open = false;  // a table row holds a link in its left cell only
  fixed("<P>");
  if (o.table) fixed("<center><table width=100%>");
  for (const Entry& entry : page.entries) {
    if (!entry.section) {
      if (o.table) fixed(row_open ? "</td><td>" : "<tr><td>");
      row_open = o.table && !row_open;
      lines.push_back({Fixed(std::string("<A ") + (o.target ? "TARGET=\"_top\"" : "") + " HREF=\""),
                       OutsideAddress(entry.target), Fixed("\">"), OutsideName(entry.title),
                       Fixed("</A><BR>")});
      if (o.table && !row_open) fixed("</td></tr>");
      continue;
    }
    if (row_open) fixed("</td><td></td></tr>");
    row_open = false;
    if (o.table) fixed("</table></center><p>");
    if (o.index) fixed("<i><a href=\"#top\">(Return to top)</a></i><p>");
    fixed(o.table ? "<center><table width=100%><tr><td>" : "<P>");
    lines.push_back({Fixed("<a name=\""), OutsideName(entry.target, entry.anchor_number),
                     Fixed("\"><B>"), OutsideName(entry.target), Fixed("</B></a>")});
    fixed(o.table ? "</td><td></td></tr>" : "<P>");
  }
  if (o.table) fixed("</table></center>");
}

void AddFooter(std::vector<LineForm>& lines) {
  for (const char* line :
       {"<P>", "<hr width=70%><br>",
        "HTML created by <a href=\"ftp://ftp.orrisdale.example/pub/linkloom/linkloom20.zip\">"
        "Linkloom</a> / Ver. 2.0 / <a href=\"mailto:marbeck@orrisdale.example\">Marbeck</A>",
        "</BODY>", "</HTML>"}) {
    lines.push_back({Fixed(line)});
  }
}

std::vector<LineForm> ExpectedLines(const Page& page) {
  std::vector<LineForm> lines;
  AddHead(page, lines);
  if (page.options.index) AddIndex(page, lines);
  AddEntries(page, lines);
  AddFooter(lines);
  return lines;
}

}  // namespace
}  // namespace linkloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace linkloom::fuzz;
  FuzzInput input(data, size);
  const Page page = ReadPage(input);
  linkloom::LinkList links;
  for (const Entry& entry : page.entries) {
    links.Append(entry.section ? linkloom::EntryKind::kSection : linkloom::EntryKind::kLink,
                 entry.title, entry.target);
  }
  FUZZ_CHECK(links.iURLCount() == page.entries.size(), std::to_string(links.iURLCount()));
  for (std::size_t i = 1; i <= links.iURLCount(); ++i) {
    const Entry& entry = page.entries[i - 1];
    FUZZ_CHECK(links.strURLList(i) == entry.target && links.strNameList(i) == entry.title &&
                   links.IsLinkEntry(i) == !entry.section,
               "entry " + std::to_string(i) + ": " + Quoted(links.strURLList(i)));
  }

  std::vector<std::string> written;
  linkloom::WritePageLines(page.options, links, page.created,
                           [&](std::string_view bytes) { written.emplace_back(bytes); });

  const std::vector<LineForm> expected = ExpectedLines(page);
  FUZZ_CHECK(
      written.size() == expected.size(),
      std::to_string(written.size()) + " lines, expected " + std::to_string(expected.size()));
  bool high_byte = false;
  for (std::size_t i = 0; i < written.size(); ++i) {
    std::string_view line = written[i];
    FUZZ_CHECK(line.ends_with("\r\n"), "line " + std::to_string(i + 1) + ": " + Quoted(line));
    line.remove_suffix(2);
    const std::string wrong = Mismatch(line, expected[i]);
    FUZZ_CHECK(wrong.empty(), "line " + std::to_string(i + 1) + ": " + wrong);
    if (i >= 8 && i + 5 < written.size()) {  // past the title, the picture and the time stamp
      for (std::size_t at = 0; at < line.size(); ++at) {
        FUZZ_CHECK(
            linkloom::ControlOrBidiFormattingLength(line.substr(at)) == 0,
            "line " + std::to_string(i + 1) + " holds a formatting character raw: " + Quoted(line));
      }
    }
    high_byte |= std::any_of(line.begin(), line.end(),
                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  }
  FUZZ_CHECK(linkloom::PageNeedsByteOrderMark(page.options, links, page.created) == high_byte,
             high_byte ? "a non-ASCII page without a byte-order mark"
                       : "a byte-order mark on a plain ASCII page");
  return 0;
}
