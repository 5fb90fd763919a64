#include "render/export_markdown.h"

#include <algorithm>
#include <string>

#include "platform/encoding.h"
#include "render/escape.h"
#include "render/export_walk.h"
#include "render/readable_text.h"

namespace linkloom {
namespace {

constexpr std::uint32_t kDeepestHeading = 6;

// A title or folder name, as shown (ReadableText, which leaves no control
// character). Spaces at either end, which renderers drop, are written as
// references.
void AppendText(std::string& out, std::string_view held, bool heading) {
  std::string shown;
  const std::string_view text = ReadableText(held, &shown);
  const std::size_t first = std::min(text.find_first_not_of(' '), text.size());
  const std::size_t last = text.find_last_not_of(' ');
  const std::size_t end = last == std::string_view::npos ? first : last + 1;
  for (std::size_t i = 0; i < first; ++i) out += "&#32;";
  AppendEscaped(out, text.substr(first, end - first),
                heading ? kMarkdownHeadingEscapes : kMarkdownTextEscapes);
  for (std::size_t i = end; i < text.size(); ++i) out += "&#32;";
}

// An address as a link destination, with its control and bidirectional
// formatting characters percent-encoded too.
void AppendDestination(std::string& out, std::string_view held) {
  std::string encoded;
  AppendEscaped(out, AddressWithFormattingEncoded(held, &encoded), kMarkdownDestinationEscapes);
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

  void Link(std::size_t, const Catalog::Entry& link) override {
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
