#pragma once

// The modern page's output: markup as written, and text from outside escaped
// for where it stands. Used by the page writer (modern_page.cpp) alone.

#include <functional>
#include <string>
#include <string_view>

#include "render/escape.h"
#include "render/readable_text.h"

namespace linkloom::modern_page {

// Collects the page in a buffer handed on in pieces of about 64 KiB; text
// from outside is escaped a piece at a time, so a long address never makes
// the buffer grow to its size.
class PageOut {
 public:
  explicit PageOut(const std::function<void(std::string_view)>& write) : write_(write) {}
  ~PageOut() { Flush(); }

  PageOut& operator<<(std::string_view markup) {
    buffer_.append(markup);
    FlushIfFull();
    return *this;
  }
  // A section's anchor, as the classic page writes it (escaped), with "'" as
  // a reference too.
  PageOut& Anchor(std::string_view anchor) {
    for (std::size_t quote; (quote = anchor.find('\'')) != std::string_view::npos;) {
      buffer_.append(anchor.substr(0, quote)).append("&#39;");
      anchor.remove_prefix(quote + 1);
    }
    return *this << anchor;
  }
  // A title or folder name: as shown (ReadableText), escaped.
  PageOut& Shown(std::string_view text) { return Text(ReadableText(text, &scratch_)); }
  // An address: its formatting characters encoded, escaped.
  PageOut& Address(std::string_view address) {
    return Text(AddressWithFormattingEncoded(address, &scratch_));
  }
  // Escaped for text or a quoted attribute value.
  PageOut& Text(std::string_view text) {
    constexpr std::size_t kPiece = 16 * 1024;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      AppendEscaped(buffer_, text.substr(at, kPiece), kHtmlAndApostropheEscapes);
      FlushIfFull();
    }
    return *this;
  }

 private:
  static constexpr std::size_t kFull = 64 * 1024;
  void FlushIfFull() {
    if (buffer_.size() >= kFull) Flush();
  }
  void Flush() {
    if (!buffer_.empty()) write_(buffer_);
    buffer_.clear();
  }

  const std::function<void(std::string_view)>& write_;
  std::string buffer_;
  std::string scratch_;  // outside text as shown or encoded, when it must change
};

}  // namespace linkloom::modern_page
