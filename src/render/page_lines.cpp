#include "render/page_lines.h"

#include <algorithm>
#include <vector>

#include "platform/encoding.h"
#include "render/escape.h"
#include "render/product.h"
#include "render/readable_text.h"

namespace linkloom {
namespace {

constexpr std::string_view kQ = "\"";

bool HasHighByte(std::string_view text) { return !IsAscii(text); }

// A title or a folder name, to be written as shown and escaped.
struct OutsideText {
  std::string_view text;
};

// An address, to be written with its formatting characters encoded, escaped.
struct OutsideAddress {
  std::string_view text;
};

// Assembles one line at a time in a reused buffer and hands it on with CR LF.
// Outside text is escaped a piece at a time and a long line handed on in
// pieces, so that the buffer never grows to the size of a long address.
// (An address holding formatting characters is copied once to encode them.)
class LineWriter {
 public:
  explicit LineWriter(const std::function<void(std::string_view)>& write) : write_(write) {}

  template <typename... Parts>
  void Line(const Parts&... parts) {
    line_.clear();
    (Append(parts), ...);
    line_.append("\r\n");
    write_(line_);
  }

 private:
  void Append(std::string_view text) { line_.append(text); }
  void Append(OutsideText text) { AppendOutside(ReadableText(text.text, &scratch_)); }
  void Append(OutsideAddress address) {
    AppendOutside(AddressWithFormattingEncoded(address.text, &scratch_));
  }
  void AppendOutside(std::string_view text) {
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::string_view rest = text; !rest.empty();) {
      const std::string_view piece = rest.substr(0, kPiece);
      AppendEscaped(line_, piece, kHtmlEscapes);
      rest.remove_prefix(piece.size());
      if (line_.size() >= kPiece) {
        write_(line_);
        line_.clear();
      }
    }
  }

  const std::function<void(std::string_view)>& write_;
  std::string line_;
  std::string scratch_;  // outside text as shown or encoded, when it must change
};

// The attributes of the body tag, in the order picture, background, text,
// link and visited-link colour; the values as typed, escaped.
std::string BodyAttributes(const PageOptions& options) {
  std::string attributes;
  if (options.picture)
    attributes = "background=\"" + Escaped(*options.picture, kHtmlEscapes) + "\"";
  const auto add = [&](std::string_view name, const std::optional<std::string>& value) {
    if (value) attributes += " " + std::string(name) + "=\"" + Escaped(*value, kHtmlEscapes) + "\"";
  };
  add("bgcolor", options.background_color);
  add("text", options.text_color);
  add("link", options.link_color);
  add("vlink", options.visited_link_color);
  return attributes;
}

void WriteHead(const PageOptions& options, std::string_view created, LineWriter& out) {
  const std::string title = options.title.value_or("");
  out.Line("<HTML>");
  out.Line("<a name=", kQ, kTopAnchor, kQ, ">");
  out.Line("<!-- HTML created by ", kProductName, " / ", kVersionText, " / ", kAuthorName, " / ",
           kAuthorEmail, " -->");
  out.Line("<HEAD>", options.title ? "<TITLE>" + title + "</TITLE>" : std::string(), "</HEAD>");
  out.Line("<body bgproperties=fixed ", BodyAttributes(options), ">");
  out.Line(options.title ? "<h1>" + title + "</h1>" : std::string());
  out.Line("<p>");
  out.Line("This document created: ", created, "<BR>");
  out.Line("<hr width=70%>");
  out.Line("<p>");
}

// The anchor of each section entry, in page order.
std::vector<std::string> SectionAnchorList(const LinkList& links) {
  std::vector<std::string> anchors;
  SectionAnchors namer;
  for (std::size_t i = 1; i <= links.iURLCount(); ++i) {
    if (!links.IsLinkEntry(i)) anchors.push_back(namer.Next(links.strURLList(i)));
  }
  return anchors;
}

void WriteIndex(const LinkList& links, const std::vector<std::string>& anchors, LineWriter& out) {
  out.Line("<p>");
  out.Line("Click on a topic to jump to that section of links<p>");
  std::size_t section = 0;
  for (std::size_t i = 1; i <= links.iURLCount(); ++i) {
    if (links.IsLinkEntry(i)) continue;
    out.Line("<a href=", kQ, "#", anchors[section++], kQ, "><B>", OutsideText{links.strURLList(i)},
             "</B></a><br>");
  }
  out.Line("<hr width=70%>");
}

// Writes the link and section entries, closing and reopening the table at
// each section when the table layout is on.
class EntryWriter {
 public:
  EntryWriter(const PageOptions& options, LineWriter& out)
      : options_(options), out_(out), target_(options.target ? "TARGET=\"_top\"" : "") {}

  // `anchor` is written as it is: SectionAnchors escaped it.
  void Section(std::string_view target, std::string_view anchor) {
    const OutsideText name{target};
    if (options_.table) {
      if (row_open_) out_.Line("</td><td></td></tr>");
      row_open_ = false;
      out_.Line("</table></center><p>");
      ReturnToTop();
      out_.Line("<center><table width=100%><tr><td>");
    } else {
      ReturnToTop();
      out_.Line("<P>");
    }
    out_.Line("<a name=", kQ, anchor, kQ, "><B>", name, "</B></a>");
    out_.Line(options_.table ? "</td><td></td></tr>" : "<P>");
  }

  void Link(std::string_view target, std::string_view title) {
    if (options_.table) {
      out_.Line(row_open_ ? "</td><td>" : "<tr><td>");
      row_open_ = !row_open_;
    }
    out_.Line("<A ", target_, " HREF=", kQ, OutsideAddress{target}, kQ, ">", OutsideText{title},
              "</A><BR>");
    if (options_.table && !row_open_) out_.Line("</td></tr>");
  }

 private:
  void ReturnToTop() {
    if (options_.index) {
      out_.Line("<i><a href=", kQ, "#", kTopAnchor, kQ, ">(Return to top)</a></i><p>");
    }
  }

  const PageOptions& options_;
  LineWriter& out_;
  const std::string_view target_;
  bool row_open_ = false;  // a row holds a link in its left cell only
};

void WriteEntries(const PageOptions& options, const LinkList& links,
                  const std::vector<std::string>& anchors, LineWriter& out) {
  out.Line("<P>");
  if (options.table) out.Line("<center><table width=100%>");
  EntryWriter entries(options, out);
  std::size_t section = 0;
  for (std::size_t i = 1; i <= links.iURLCount(); ++i) {
    if (links.IsLinkEntry(i)) {
      entries.Link(links.strURLList(i), links.strNameList(i));
    } else {
      entries.Section(links.strURLList(i), anchors[section++]);
    }
  }
  if (options.table) out.Line("</table></center>");
}

void WriteFooter(LineWriter& out) {
  out.Line("<P>");
  out.Line("<hr width=70%><br>");
  out.Line("HTML created by <a href=", kQ, kArchiveAddress, kQ, ">", kProductName, "</a> / ",
           kVersionText, " / <a href=", kQ, "mailto:", kAuthorEmail, kQ, ">", kAuthorName, "</A>");
  out.Line("</BODY>");
  out.Line("</HTML>");
}

}  // namespace

SectionAnchors::SectionAnchors() {
  for (const std::string_view id : kPageOwnIds) used_.emplace(id);
  used_.emplace();  // the name of formatting characters alone
}

std::string SectionAnchors::Next(std::string_view section_name) {
  std::string shown;
  const std::string name = Escaped(ReadableText(section_name, &shown), kHtmlEscapes);
  std::string anchor = name;
  if (used_.count(anchor) != 0) {
    std::size_t& number = next_number_.try_emplace(name, 2).first->second;
    do {
      anchor = name + "-" + std::to_string(number++);
    } while (used_.count(anchor) != 0);
  }
  used_.insert(anchor);
  return anchor;
}

bool PageNeedsByteOrderMark(const PageOptions& options, const LinkList& links,
                            std::string_view created) {
  for (const auto* text : {&options.title, &options.picture, &options.background_color,
                           &options.text_color, &options.link_color, &options.visited_link_color}) {
    if (*text && HasHighByte(**text)) return true;
  }
  if (HasHighByte(created)) return true;
  for (std::size_t i = 1; i <= links.iURLCount(); ++i) {
    // A section entry's title is never written; formatting characters are
    // left out or percent-encoded.
    if (HasNonAsciiBesidesFormatting(links.strURLList(i))) return true;
    if (links.IsLinkEntry(i) && HasNonAsciiBesidesFormatting(links.strNameList(i))) return true;
  }
  return false;
}

void WritePageLines(const PageOptions& options, const LinkList& links, std::string_view created,
                    const std::function<void(std::string_view bytes)>& write) {
  LineWriter out(write);
  const std::vector<std::string> anchors = SectionAnchorList(links);
  WriteHead(options, created, out);
  if (options.index) WriteIndex(links, anchors, out);
  WriteEntries(options, links, anchors, out);
  WriteFooter(out);
}

}  // namespace linkloom
