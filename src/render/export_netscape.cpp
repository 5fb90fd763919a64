#include "render/export_netscape.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/ascii.h"
#include "render/escape.h"
#include "render/export_walk.h"
#include "render/readable_text.h"

namespace linkloom {
namespace {

constexpr std::string_view kHeader =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
    "<!-- This is an automatically generated file.\n"
    "     It will be read and overwritten.\n"
    "     DO NOT EDIT! -->\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; "
    "script-src 'none'; img-src data: *; object-src 'none'\"></meta>\n"
    "<TITLE>Bookmarks</TITLE>\n"
    "<H1>Bookmarks</H1>\n"
    "<DL><p>\n";
constexpr std::string_view kFooter = "</DL><p>\n";

// Four spaces a level, as browsers indent, but no deeper than this many
// levels: a deep tree's indentation would otherwise grow with the square of
// its depth.
constexpr std::size_t kMostIndentedLevel = 16;

bool IsWebAddress(std::string_view address) {
  return StartsWithIgnoringAsciiCase(address, "http://") ||
         StartsWithIgnoringAsciiCase(address, "https://");
}

class NetscapeWriter : public BookmarkVisitor {
 public:
  NetscapeWriter(const std::function<void(std::string_view)>& write, const LinkMarks* marks)
      : write_(write), marks_(marks) {}

  void StartFolder(const Catalog::Entry& folder) override {
    Start(folder.depth, "<DT><H3");
    AppendDates(folder.modified);
    line_ += '>';
    AppendEscaped(line_, ReadableText(folder.title, &scratch_), kHtmlEscapes);
    line_ += "</H3>\n";
    Indent(folder.depth);
    line_ += "<DL><p>\n";
    write_(line_);
  }

  void EndFolder(const Catalog::Entry& folder) override {
    Start(folder.depth, "</DL><p>\n");
    write_(line_);
  }

  void Link(std::size_t index, const Catalog::Entry& link) override {
    Start(link.depth, "<DT><A HREF=\"");
    AppendEscaped(line_, AddressWithFormattingEncoded(link.address, &scratch_), kHtmlEscapes);
    line_ += '"';
    AppendDates(link.modified);
    if (IsWebAddress(link.icon_file)) {
      line_ += " ICON_URI=\"";
      AppendEscaped(line_, AddressWithFormattingEncoded(link.icon_file, &scratch_), kHtmlEscapes);
      line_ += '"';
    }
    // The icon itself, as browsers write it into their own exports.
    if (const std::string_view icon = marks_ ? marks_->IconOf(index) : std::string_view();
        !icon.empty()) {
      line_ += " ICON=\"";
      AppendEscaped(line_, icon, kHtmlEscapes);
      line_ += '"';
    }
    line_ += '>';
    AppendEscaped(line_, ReadableText(link.title, &scratch_), kHtmlEscapes);
    line_ += "</A>\n";
    write_(line_);
  }

 private:
  void Start(std::size_t depth, std::string_view text) {
    line_.clear();
    Indent(depth);
    line_ += text;
  }

  void Indent(std::size_t depth) { line_.append(4 * std::min(depth, kMostIndentedLevel), ' '); }

  // A time that could not be read is left out, and the importer picks one.
  void AppendDates(FileTime modified) {
    if (!modified.known()) return;
    char seconds[24];
    const auto end = std::to_chars(seconds, seconds + sizeof seconds, modified.seconds).ptr;
    const std::string_view text(seconds, static_cast<std::size_t>(end - seconds));
    line_.append(" ADD_DATE=\"").append(text).append("\" LAST_MODIFIED=\"").append(text) += '"';
  }

  const std::function<void(std::string_view)>& write_;
  const LinkMarks* marks_;
  std::string line_;     // one line at a time, its room reused
  std::string scratch_;  // outside text as shown or encoded, when it must change
};

}  // namespace

void WriteNetscapeBookmarks(const Catalog& catalog,
                            const std::function<void(std::string_view bytes)>& write,
                            const LinkMarks* marks) {
  write(kHeader);
  NetscapeWriter writer(write, marks);
  WalkBookmarks(catalog, writer);
  write(kFooter);
}

}  // namespace linkloom
