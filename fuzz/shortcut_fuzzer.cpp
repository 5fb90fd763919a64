// The shortcut reader on any bytes as a file's content and any bytes as its
// name: never a crash, an address and title that are trimmed UTF-8 on one
// line, and both equal to a plain reading of the same bytes made here: the
// file decoded and cut into lines, its sections gathered, then the address
// looked up in them (or found by the keyword rule) and refused when a
// browser would run it as script.
//
// Input: byte 0 is the name's length; bytes 1-2 (big-endian) a count of
// filler bytes written before the content, and byte 3 the filler byte, so
// that short inputs still make lines that cross the reader's 64 KiB buffer;
// then the name, then the content.

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/encoding.h"
#include "read/shortcut.h"

namespace linkloom::fuzz {
namespace {

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FUZZ_CHECK(fd >= 0, path);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    FUZZ_CHECK(n > 0, path);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

std::string_view Trimmed(std::string_view text, std::string_view blanks = " ") {
  while (!text.empty() && blanks.find(text.front()) != std::string_view::npos) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blanks.find(text.back()) != std::string_view::npos) {
    text.remove_suffix(1);
  }
  return text;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void PutUtf8(std::uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | cp >> 6), out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | cp >> 12), out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | cp >> 18), out += char(0x80 | (cp >> 12 & 0x3F));
    out += char(0x80 | (cp >> 6 & 0x3F)), out += char(0x80 | (cp & 0x3F));
  }
}

// UTF-16 bytes (after the mark) as UTF-8; whatever is not a character or a
// surrogate pair becomes U+FFFD.
std::string FromUtf16(std::string_view bytes, bool big_endian) {
  std::vector<std::uint32_t> units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint32_t a = static_cast<unsigned char>(bytes[i]);
    const std::uint32_t b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(big_endian ? a << 8 | b : b << 8 | a);
  }
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t u = units[i];
    const bool high = u >= 0xD800 && u < 0xDC00;
    const bool low_next = i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
    if (high && low_next) {
      PutUtf8(0x10000 + (u - 0xD800) * 0x400 + (units[i + 1] - 0xDC00), out);
      ++i;
    } else {
      PutUtf8(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u, out);
    }
  }
  if (bytes.size() % 2 == 1) PutUtf8(0xFFFD, out);
  return out;
}

// The file's lines as text, NUL characters dropped, and whether the rest is
// UTF-8 (or was decoded to it).
std::vector<std::string> FileLines(std::string_view file, bool* utf8) {
  std::string text;
  if (file.starts_with("\xFF\xFE") || file.starts_with("\xFE\xFF")) {
    text = FromUtf16(file.substr(2), file[0] == '\xFE');
  } else {
    text = file.starts_with("\xEF\xBB\xBF") ? file.substr(3) : file;
  }
  std::string without_nuls = text;
  std::erase(without_nuls, '\0');
  *utf8 = IsUtf8ByTable(without_nuls);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c != '\0') {
      line += c;
    }
  }
  if (!text.empty() && text.back() != '\r' && text.back() != '\n') lines.push_back(line);
  return lines;
}

struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;  // in file order
};

// The sections of the file, in order; keys before the first section belong
// to none and are left out.
std::vector<Section> Sections(const std::vector<std::string>& lines) {
  std::vector<Section> sections;
  for (const std::string& line : lines) {
    const std::string_view text = Trimmed(line, " \t");
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
      sections.push_back({std::string(text.substr(1, text.size() - 2)), {}});
    } else if (text.find('=') != std::string_view::npos && !sections.empty()) {
      const std::size_t equals = text.find('=');
      sections.back().keys.emplace_back(Trimmed(text.substr(0, equals), " \t"),
                                        Trimmed(text.substr(equals + 1), " \t"));
    }
  }
  return sections;
}

// The first URL of the first section named `name`.
std::optional<std::string> UrlOf(const std::vector<Section>& sections, std::string_view name) {
  for (const Section& section : sections) {
    if (!SameIgnoringCase(section.name, name)) continue;
    for (const auto& [key, value] : section.keys) {
      if (SameIgnoringCase(key, "url")) return value;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// Whether any section named `name` has a URL.
bool AnyUrlIn(const std::vector<Section>& sections, std::string_view name) {
  for (const Section& section : sections) {
    if (!SameIgnoringCase(section.name, name)) continue;
    for (const auto& key_value : section.keys) {
      if (SameIgnoringCase(key_value.first, "url")) return true;
    }
  }
  return false;
}

// The keyword rule: the last line holding a keyword, from its earliest one.
std::string KeywordTarget(const std::vector<std::string>& lines) {
  constexpr std::array<std::string_view, 4> kKeywords = {"https", "ftp:", "gopher:", "http"};
  std::string target;
  for (const std::string& line : lines) {
    for (std::size_t at = 0; at < line.size(); ++at) {
      const std::string_view rest = std::string_view(line).substr(at);
      const auto starts = [&](std::string_view keyword) { return rest.starts_with(keyword); };
      if (std::any_of(kKeywords.begin(), kKeywords.end(), starts)) {
        target = Trimmed(rest);
        break;
      }
    }
  }
  return target;
}

// The UTF-7 copy's text when iconv decodes it to something for one line.
std::optional<std::string> WideAddress(std::string_view utf7) {
  const iconv_t cd = iconv_open("UTF-8", "UTF-7");
  FUZZ_CHECK(cd != reinterpret_cast<iconv_t>(-1), "iconv_open");
  std::string out(4 * utf7.size() + 64, '\0');
  std::string in(utf7);
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  const bool ok = iconv(cd, &in_at, &in_left, &out_at, &out_left) != std::size_t(-1) &&
                  iconv(cd, nullptr, nullptr, &out_at, &out_left) != std::size_t(-1);
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - out_left);
  if (out.find('\r') != std::string::npos || out.find('\n') != std::string::npos) return {};
  std::erase(out, '\0');
  std::string trimmed(Trimmed(out, " \t"));
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// What a browser makes of an HREF's text: character references replaced
// (those that make ASCII; any other character is kept as 0x80), tabs and
// line ends taken out, controls and spaces in front dropped, ASCII in lower case.
std::string AsBrowserSeesIt(std::string_view href) {
  std::string seen;
  for (std::size_t i = 0; i < href.size();) {
    std::uint32_t c = static_cast<unsigned char>(href[i]);
    std::size_t next = i + 1;
    const std::string_view rest = href.substr(i);
    if (rest.starts_with("&colon;")) c = ':', next = i + 7;
    if (rest.starts_with("&Tab;")) c = '\t', next = i + 5;
    if (rest.starts_with("&NewLine;")) c = '\n', next = i + 9;
    if (rest.starts_with("&#")) {
      const bool hex = rest.size() > 2 && (rest[2] == 'x' || rest[2] == 'X');
      const std::string_view digits_from = rest.substr(hex ? 3 : 2);
      const std::string_view set = hex ? "0123456789abcdefABCDEF" : "0123456789";
      const std::size_t count = std::min(digits_from.find_first_not_of(set), digits_from.size());
      if (count > 0) {
        std::uint64_t value = 0;
        for (std::size_t k = 0; k < count && value <= 0x10FFFF; ++k) {
          const char d = digits_from[k];
          const int digit = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
          value = value * (hex ? 16 : 10) + digit;
        }
        c = value == 0 || value >= 0x80 ? 0x80 : std::uint32_t(value);
        next = i + (hex ? 3 : 2) + count;
        if (next < href.size() && href[next] == ';') ++next;
      }
    }
    if (c >= 0x80) c = 0x80;
    seen += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    i = next;
  }
  std::erase_if(seen, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
  const auto kept = [](char c) { return static_cast<unsigned char>(c) > ' '; };
  return std::string(std::find_if(seen.begin(), seen.end(), kept), seen.end());
}

bool RunsAsScript(std::string_view address) {
  const std::string seen = AsBrowserSeesIt(address);
  return seen.starts_with("javascript:") || seen.starts_with("vbscript:") ||
         seen.starts_with("data:");
}

std::string ExpectedAddress(std::string_view file) {
  bool utf8 = false;
  const std::vector<std::string> lines = FileLines(file, &utf8);
  const std::vector<Section> sections = Sections(lines);
  std::string address;
  const std::optional<std::string> wide = UrlOf(sections, "InternetShortcut.W");
  const std::optional<std::string> decoded = wide ? WideAddress(*wide) : std::nullopt;
  if (decoded) {
    address = *decoded;
  } else {
    const std::optional<std::string> plain = UrlOf(sections, "InternetShortcut");
    address = plain ? *plain : AnyUrlIn(sections, "InternetShortcut") ? "" : KeywordTarget(lines);
    if (!utf8) address = Windows1252ToUtf8(address);
  }
  return RunsAsScript(address) ? "" : address;
}

bool IsTrimmed(std::string_view text) {
  return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

void CheckTarget(std::string_view file, const std::string& target) {
  const std::string expected = ExpectedAddress(file);
  FUZZ_CHECK(target == expected, "read " + Quoted(target) + ", expected " + Quoted(expected));
  FUZZ_CHECK(IsUtf8ByTable(target), Quoted(target));
  FUZZ_CHECK(IsTrimmed(target), Quoted(target));
  FUZZ_CHECK(target.find_first_of(std::string("\r\n\0", 3)) == std::string::npos, Quoted(target));
}

void CheckTitle(std::string_view name) {
  const std::string title = TitleFromFileName(name, ShortcutKind::kInternetShortcut);
  const std::string_view stem = name.substr(0, name.size() - std::min<std::size_t>(4, name.size()));
  const std::string expected(
      Trimmed(IsUtf8ByTable(stem) ? std::string(stem) : Windows1252ToUtf8(stem)));
  FUZZ_CHECK(title == expected, "title " + Quoted(title) + ", expected " + Quoted(expected));
  FUZZ_CHECK(IsUtf8ByTable(title), Quoted(title));
  FUZZ_CHECK(IsTrimmed(title), Quoted(title));
}

}  // namespace
}  // namespace linkloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace linkloom::fuzz;
  static linkloom::PosixFileSystem fs;  // keeps its read buffer from input to input
  static const std::string path = ProcessTempDir() + "/input.url";

  FuzzInput input(data, size);
  const std::size_t name_length = input.Byte();
  const std::size_t filler_length = (std::size_t{input.Byte()} << 8) | input.Byte();
  const char filler = static_cast<char>(input.Byte());
  const std::string name = input.Bytes(name_length);
  const std::string file = std::string(filler_length, filler) + input.Rest();

  WriteWholeFile(path, file);
  const linkloom::ShortcutText read = linkloom::ReadShortcutTarget(fs, path);
  FUZZ_CHECK(read.status.ok(), read.status.reason());
  CheckTarget(file, read.target);
  CheckTitle(name);
  return 0;
}
