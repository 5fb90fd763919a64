#include "render/icon_image.h"

#include <array>
#include <cctype>

#include "platform/ascii.h"
#include "platform/sha256.h"

namespace linkloom {
namespace {

bool StartsWith(std::string_view bytes, std::string_view head) {
  return bytes.substr(0, head.size()) == head;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Past white space, an XML declaration, comments and a document type
// declaration, where an SVG document's root element starts.
std::string_view RootElement(std::string_view text) {
  if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  for (;;) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    std::string_view end;
    if (StartsWith(text, "<?xml")) {
      end = "?>";
    } else if (StartsWith(text, "<!--")) {
      end = "-->";
    } else if (StartsWith(text, "<!DOCTYPE") || StartsWith(text, "<!doctype")) {
      end = ">";
    } else {
      return text;
    }
    const std::size_t at = text.find(end);
    if (at == std::string_view::npos) return {};
    text.remove_prefix(at + end.size());
  }
}

// The value of the attribute or url() that starts at `at` in `text`: what
// follows, past spaces, "=" or "(" and a quote.
std::string_view ReferenceAt(std::string_view text, std::size_t at) {
  std::size_t start = at;
  while (start < text.size() &&
         (IsSpace(text[start]) || text[start] == '=' || text[start] == '(')) {
    ++start;
  }
  if (start < text.size() && (text[start] == '"' || text[start] == '\'')) ++start;
  return text.substr(start);
}

// A reference that stays within the document: a fragment, or a data: image.
bool StaysInside(std::string_view reference) {
  return StartsWith(reference, "#") || StartsWith(reference, "data:image/");
}

// Whether every occurrence of `word` in `lowered` is followed by a reference
// that stays inside.
bool ReferencesStayInside(std::string_view lowered, std::string_view word) {
  for (std::size_t at = lowered.find(word); at != std::string_view::npos;
       at = lowered.find(word, at + 1)) {
    if (!StaysInside(ReferenceAt(lowered, at + word.size()))) return false;
  }
  return true;
}

// An attribute whose name starts with "on" (onload, onclick, ...): one
// preceded by a space and followed by letters and "=".
bool HasEventAttribute(std::string_view lowered) {
  for (std::size_t at = lowered.find("on"); at != std::string_view::npos;
       at = lowered.find("on", at + 1)) {
    if (at == 0 || !IsSpace(lowered[at - 1])) continue;
    std::size_t end = at + 2;
    while (end < lowered.size() && std::isalpha(static_cast<unsigned char>(lowered[end]))) ++end;
    while (end < lowered.size() && IsSpace(lowered[end])) ++end;
    if (end > at + 2 && end < lowered.size() && lowered[end] == '=') return true;
  }
  return false;
}

}  // namespace

std::optional<IconImageType> ImageTypeOf(std::string_view bytes) {
  using std::string_view_literals::operator""sv;
  if (StartsWith(bytes, "\x00\x00\x01\x00"sv)) return IconImageType::kIco;
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return IconImageType::kPng;
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return IconImageType::kGif;
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return IconImageType::kJpeg;
  if (bytes.size() >= 12 && StartsWith(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP") {
    return IconImageType::kWebp;
  }
  const std::string_view root = RootElement(bytes);
  if (root.size() > 4 && AsciiLowered(root.substr(0, 4)) == "<svg" &&
      (IsSpace(root[4]) || root[4] == '>' || root[4] == '/')) {
    return IconImageType::kSvg;
  }
  return std::nullopt;
}

std::string_view MediaTypeOf(IconImageType type) {
  switch (type) {
    case IconImageType::kIco:
      return "image/x-icon";
    case IconImageType::kPng:
      return "image/png";
    case IconImageType::kGif:
      return "image/gif";
    case IconImageType::kJpeg:
      return "image/jpeg";
    case IconImageType::kWebp:
      return "image/webp";
    case IconImageType::kSvg:
      return "image/svg+xml";
  }
  return "application/octet-stream";
}

bool IsSelfContainedSvg(std::string_view svg) {
  const std::string lowered = AsciiLowered(svg);
  for (const std::string_view refused :
       {"<script", "javascript:", "<foreignobject", "<!entity", "@import", "<iframe", "<embed",
        "<object", "<use ", "<image ", "<feimage"}) {
    if (lowered.find(refused) != std::string::npos) return false;
  }
  if (HasEventAttribute(lowered)) return false;
  for (const std::string_view word : {"href", "src", "url"}) {
    if (!ReferencesStayInside(lowered, word)) return false;
  }
  return true;
}

std::optional<std::string> IconDataAddress(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMostIconBytes) return std::nullopt;
  const std::optional<IconImageType> type = ImageTypeOf(bytes);
  if (!type) return std::nullopt;
  if (*type == IconImageType::kSvg && !IsSelfContainedSvg(bytes)) return std::nullopt;
  return "data:" + std::string(MediaTypeOf(*type)) + ";base64," + Base64(bytes);
}

}  // namespace linkloom
