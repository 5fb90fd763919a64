// Utf7ToUtf8 through the system's converter, MultiByteToWideChar with
// CP_UTF7. That converter takes any bytes; which text is UTF-7 is decided
// first, as the C library's iconv decides it on Linux, so that both systems
// read a shortcut's address alike.

#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/encoding.h"
#include "platform/win32_text.h"

namespace linkloom {
namespace {

bool IsBase64(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  return c == '+' ? 62 : 63;
}

// What may stand for itself outside a base64 run: the printable ASCII
// characters but "\", "~" and "+" (which starts a run), and tab, CR and LF.
bool IsDirect(char c) {
  return c == '\t' || c == '\n' || c == '\r' || (c >= ' ' && c <= '}' && c != '\\' && c != '+');
}

// How iconv reads a text as UTF-7: whether it takes it, and whether a high
// surrogate is left waiting at its end (iconv then leaves it out).
struct Utf7Reading {
  bool valid = false;
  bool high_surrogate_at_end = false;
};

// The state of a base64 run: the bits not yet a UTF-16 unit, and a high
// surrogate waiting for its low half.
struct Base64Run {
  std::uint32_t bits = 0;
  int bit_count = 0;
  bool high_waiting = false;

  // Takes one base64 character; false when it completes a unit that breaks
  // a surrogate pair.
  bool Take(char c) {
    bits = (bits << 6) | static_cast<std::uint32_t>(Base64Value(c));
    bit_count += 6;
    if (bit_count < 16) return true;
    bit_count -= 16;
    const std::uint32_t unit = (bits >> bit_count) & 0xFFFF;
    bits &= (1u << bit_count) - 1;
    const bool high = unit >= 0xD800 && unit < 0xDC00, low = unit >= 0xDC00 && unit < 0xE000;
    if (high_waiting != low) return false;
    high_waiting = high;
    return true;
  }

  // Whether the run may end here: no unit left half made, no bits set in
  // what is left, no high surrogate waiting.
  bool MayEnd() const { return bit_count < 6 && bits == 0 && !high_waiting; }
};

Utf7Reading ReadAsIconvDoes(std::string_view text) {
  Utf7Reading reading;
  std::optional<Base64Run> run;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (run) {
      if (IsBase64(c)) {
        if (!run->Take(c)) return reading;
        continue;
      }
      if (!run->MayEnd()) return reading;
      run.reset();
      if (c == '-') continue;  // the end of a run, taken with it
    }
    if (c == '+') {
      if (i + 1 == text.size()) return reading;  // cut short
      if (text[i + 1] == '-') {
        ++i;
      } else {
        run.emplace();
      }
    } else if (!IsDirect(c)) {
      return reading;
    }
  }
  reading.valid = true;
  reading.high_surrogate_at_end = run && run->high_waiting;
  return reading;
}

}  // namespace

std::optional<std::string> Utf7ToUtf8(std::string_view utf7) {
  const Utf7Reading reading = ReadAsIconvDoes(utf7);
  if (!reading.valid) return std::nullopt;
  if (utf7.empty()) return std::string();
  const int size =
      ::MultiByteToWideChar(CP_UTF7, 0, utf7.data(), static_cast<int>(utf7.size()), nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF7, 0, utf7.data(), static_cast<int>(utf7.size()), wide.data(), size);
  if (reading.high_surrogate_at_end && !wide.empty() && wide.back() >= 0xD800 &&
      wide.back() < 0xDC00) {
    wide.pop_back();
  }
  return WideToUtf8(wide);
}

}  // namespace linkloom
