#include "check/icon_page.h"

#include <optional>
#include <sstream>

#include "platform/ascii.h"

namespace linkloom {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

struct Attribute {
  std::string name;  // in lower case
  std::string value;
};

struct Tag {
  std::string name;  // in lower case, "/head" for an end tag
  std::vector<Attribute> attributes;

  std::optional<std::string> Value(std::string_view attribute) const {
    for (const Attribute& each : attributes) {
      if (each.name == attribute) return each.value;
    }
    return std::nullopt;
  }
};

// Reads tags from the text of a page, one at a time.
class TagReader {
 public:
  explicit TagReader(std::string_view html) : html_(html) {}

  // The next tag, comments and the insides of scripts and styles skipped;
  // nothing at the end of the text.
  std::optional<Tag> Next() {
    while ((at_ = html_.find('<', at_)) != std::string_view::npos) {
      if (html_.substr(at_).starts_with("<!--")) {
        SkipPast("-->");
        continue;
      }
      ++at_;
      Tag tag;
      tag.name = Word("/");
      if (tag.name.empty() || tag.name == "/") continue;
      if (!ReadAttributes(tag)) return std::nullopt;  // a tag cut short
      if (tag.name == "script" || tag.name == "style") SkipPast("</" + tag.name);
      return tag;
    }
    return std::nullopt;
  }

 private:
  // Moves past the next `end` (in lower case), matched without case; to
  // the end of the text when there is none.
  void SkipPast(std::string_view end) {
    for (; at_ + end.size() <= html_.size(); ++at_) {
      if (StartsWithIgnoringAsciiCase(html_.substr(at_), end)) {
        at_ += end.size();
        return;
      }
    }
    at_ = html_.size();
  }

  // A name of letters, digits, "-", ":" and `also`, in lower case.
  std::string Word(std::string_view also) {
    std::string word;
    for (; at_ < html_.size(); ++at_) {
      const char c = html_[at_];
      const bool part = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_' ||
                        also.find(c) != std::string_view::npos;
      if (!part) break;
      word += AsciiLower(c);
    }
    return word;
  }

  void SkipSpace() {
    while (at_ < html_.size() && IsSpace(html_[at_])) ++at_;
  }

  // Reads up to the tag's ">"; false when the text ends first.
  bool ReadAttributes(Tag& tag) {
    for (;;) {
      SkipSpace();
      if (at_ >= html_.size()) return false;
      if (html_[at_] == '>') {
        ++at_;
        return true;
      }
      Attribute attribute;
      attribute.name = Word("");
      if (attribute.name.empty()) {
        ++at_;  // a stray "/" or any other byte
        continue;
      }
      SkipSpace();
      if (at_ < html_.size() && html_[at_] == '=') {
        ++at_;
        SkipSpace();
        attribute.value = Value();
      }
      tag.attributes.push_back(std::move(attribute));
    }
  }

  std::string Value() {
    if (at_ < html_.size() && (html_[at_] == '"' || html_[at_] == '\'')) {
      const char quote = html_[at_++];
      const std::size_t end = std::min(html_.find(quote, at_), html_.size());
      std::string value(html_.substr(at_, end - at_));
      at_ = end + 1;
      return value;
    }
    const std::size_t start = at_;
    while (at_ < html_.size() && !IsSpace(html_[at_]) && html_[at_] != '>') ++at_;
    return std::string(html_.substr(start, at_ - start));
  }

  std::string_view html_;
  std::size_t at_ = 0;
};

std::string Unescaped(std::string text) {
  for (std::size_t at = 0; (at = text.find("&amp;", at)) != std::string::npos; ++at) {
    text.erase(at + 1, 4);
  }
  return text;
}

// 2 for an icon, 1 for Apple's touch icon, 0 for any other link.
int IconRank(const std::string& rel) {
  std::istringstream words(AsciiLowered(rel));
  int rank = 0;
  for (std::string word; words >> word;) {
    if (word == "icon") return 2;
    if (word == "apple-touch-icon" || word == "apple-touch-icon-precomposed") rank = 1;
  }
  return rank;
}

}  // namespace

PageIcons IconsOfPage(std::string_view html) {
  PageIcons page;
  std::vector<std::string> touch_icons;
  TagReader reader(html);
  while (const std::optional<Tag> tag = reader.Next()) {
    if (tag->name == "/head" || tag->name == "body") break;
    const std::optional<std::string> href = tag->Value("href");
    if (!href) continue;
    if (tag->name == "base" && page.base.empty()) page.base = Unescaped(*href);
    if (tag->name != "link") continue;
    const int rank = IconRank(tag->Value("rel").value_or(""));
    if (rank == 2) page.icons.push_back(Unescaped(*href));
    if (rank == 1) touch_icons.push_back(Unescaped(*href));
  }
  page.icons.insert(page.icons.end(), touch_icons.begin(), touch_icons.end());
  return page;
}

}  // namespace linkloom
