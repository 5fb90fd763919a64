#include "gen/export_markdown.h"

#include <cstdio>
#include <string>

#include "gen/export_walk.h"
#include "gen/readable_text.h"
#include "platform/encoding.h"

namespace linkloom {
namespace {

constexpr std::uint32_t kDeepestHeading = 6;

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether `text`, which starts with "&", reads as a character reference
// ("&amp;", "&#38;", "&#x26;"), which a renderer would replace by the
// character it names.
bool StartsReference(std::string_view text) {
  std::size_t i = 1;
  const bool numeric = i < text.size() && text[i] == '#';
  if (numeric) ++i;
  const bool hex = numeric && i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const std::size_t first = i;
  while (i < text.size() && IsAsciiAlnum(text[i])) ++i;
  return i > first && i < text.size() && text[i] == ';';
}

void AppendPercentEncoded(std::string& out, unsigned char c) {
  char code[4];
  std::snprintf(code, sizeof code, "%%%02X", c);
  out += code;
}

// A title or folder name, as shown (ReadableText, which leaves no control
// character). Spaces at either end, which renderers drop, are written as
// references.
void AppendText(std::string& out, std::string_view held, bool heading) {
  std::string shown;
  const std::string_view text = ReadableText(held, &shown);
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' && (i < first || first == std::string_view::npos || i > last)) {
      out += "&#32;";
      continue;
    }
    switch (c) {
      case '\\':
      case '`':
      case '*':
      case '_':
      case '[':
      case ']':
      case '(':
      case ')':
        out += '\\';
        out += c;
        break;
      case '#':  // would close a heading
        if (heading) out += '\\';
        out += c;
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '~':  // strikes text through in some renderers, which do not all take "\~"
        out += "&#126;";
        break;
      case '&':
        out += StartsReference(text.substr(i)) ? "&amp;" : "&";
        break;
      default:
        out += c;
    }
  }
}

// An address as a link destination: what would end it or be read as markup
// is escaped or percent-encoded, as a browser would encode it anyway, and so
// are the control and bidirectional formatting characters.
void AppendDestination(std::string& out, std::string_view held) {
  std::string encoded;
  const std::string_view address = AddressWithFormattingEncoded(held, &encoded);
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte == ' ' || c == '<' || c == '>' || c == '\\' || c == '`') {
      AppendPercentEncoded(out, byte);
    } else if (c == '(' || c == ')') {
      out += '\\';
      out += c;
    } else if (c == '&' && StartsReference(address.substr(i))) {
      out += "&amp;";
    } else {
      out += c;
    }
  }
}

class MarkdownWriter : public BookmarkVisitor {
 public:
  explicit MarkdownWriter(const std::function<void(std::string_view)>& write) : write_(write) {}

  // A heading at `level` (1 for the scanned folder).
  void Heading(std::uint32_t level, std::string_view name) {
    text_.assign(in_list_ ? "\n" : "");
    in_list_ = false;
    if (level <= kDeepestHeading) {
      text_.append(level, '#') += ' ';
      AppendText(text_, name, true);
    } else {
      text_ += "**";
      AppendText(text_, name, false);
      text_ += "**";
    }
    text_ += "\n\n";
    write_(text_);
  }

  void StartFolder(const Catalog::Entry& folder) override {
    Heading(folder.depth + 1, folder.title);
  }
  void EndFolder(const Catalog::Entry&) override {}

  void Link(const Catalog::Entry& link) override {
    text_.assign("- [");
    AppendText(text_, link.title, false);
    text_ += "](";
    AppendDestination(text_, link.address);
    text_ += ")\n";
    write_(text_);
    in_list_ = true;
  }

 private:
  const std::function<void(std::string_view)>& write_;
  std::string text_;
  bool in_list_ = false;  // the last line written was a list item
};

}  // namespace

void WriteMarkdownBookmarks(const Catalog& catalog,
                            const std::function<void(std::string_view bytes)>& write) {
  MarkdownWriter writer(write);
  if (catalog.size() > 0) writer.Heading(1, NameToUtf8(catalog[0].title));
  WalkBookmarks(catalog, writer);
}

}  // namespace linkloom
