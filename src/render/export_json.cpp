#include "render/export_json.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/encoding.h"
#include "render/export_walk.h"

namespace linkloom {
namespace {

// `text` as a JSON string. The library escapes what JSON requires; a byte
// that is not UTF-8 (none should reach here) becomes U+FFFD.
std::string Quoted(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The time in ISO 8601, or null for an unknown time or one outside the
// years 1 to 9999.
std::string Time(FileTime time) {
  const std::string text = IsoTime(time);
  return text.empty() ? "null" : '"' + text + '"';
}

class JsonWriter : public BookmarkVisitor {
 public:
  JsonWriter(const std::function<void(std::string_view)>& write, const LinkMarks* marks)
      : write_(write), marks_(marks) {}

  void StartFolder(const Catalog::Entry& folder) override {
    StartChild();
    text_ += "{\"type\":\"folder\",\"name\":" + Quoted(folder.title) +
             ",\"modified\":" + Time(folder.modified) + ",\"children\":[";
    write_(text_);
    after_child_ = false;
  }

  void EndFolder(const Catalog::Entry&) override { EndChildren("]}"); }

  void Link(std::size_t index, const Catalog::Entry& link) override {
    const std::string_view icon = marks_ ? marks_->IconOf(index) : std::string_view();
    StartChild();
    text_ += "{\"type\":\"link\",\"title\":" + Quoted(link.title) +
             ",\"url\":" + Quoted(link.address) + ",\"file\":" + Quoted(NameToUtf8(link.name)) +
             ",\"modified\":" + Time(link.modified) +
             ",\"icon\":" + (link.icon_file.empty() ? "null" : Quoted(link.icon_file)) +
             ",\"icon_data\":" + (icon.empty() ? "null" : Quoted(icon)) + "}";
    write_(text_);
    after_child_ = true;
  }

  // Closes the innermost list of children with `close`.
  void EndChildren(std::string_view close) {
    text_.assign(after_child_ ? "\n" : "").append(close);
    write_(text_);
    after_child_ = true;
  }

 private:
  void StartChild() { text_.assign(after_child_ ? ",\n" : "\n"); }

  const std::function<void(std::string_view)>& write_;
  const LinkMarks* marks_;
  std::string text_;
  bool after_child_ = false;  // the list being written already holds a child
};

}  // namespace

void WriteJsonBookmarks(const Catalog& catalog, FileTime generated,
                        const std::function<void(std::string_view bytes)>& write,
                        const LinkMarks* marks) {
  const std::string folder = catalog.size() == 0 ? std::string() : catalog.PathOf(0);
  write("{\"folder\":" + Quoted(NameToUtf8(folder)) + ",\"generated\":" + Time(generated) +
        ",\"children\":[");
  JsonWriter writer(write, marks);
  WalkBookmarks(catalog, writer);
  writer.EndChildren("]}\n");
}

std::string IsoTime(FileTime time) {
  using namespace std::chrono;
  constexpr std::int64_t kFirst = -62135596800;  // 0001-01-01T00:00:00Z
  constexpr std::int64_t kLast = 253402300799;   // 9999-12-31T23:59:59Z
  if (!time.known() || time.seconds < kFirst || time.seconds > kLast) return {};
  const sys_seconds moment{seconds(time.seconds)};
  const sys_days day = floor<days>(moment);
  const year_month_day date(day);
  const hh_mm_ss clock(moment - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ldZ", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), long(clock.hours().count()),
                long(clock.minutes().count()), long(clock.seconds().count()));
  return text;
}

}  // namespace linkloom
