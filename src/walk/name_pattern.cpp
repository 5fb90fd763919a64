#include "walk/name_pattern.h"

#include <algorithm>
#include <cstdint>

#include "platform/ascii.h"
#include "platform/encoding.h"

namespace linkloom {
namespace {

// A character of a name: its code point, or for a byte that starts no UTF-8
// sequence a value past every code point, so that it equals only itself.
struct Character {
  std::uint32_t code = 0;
  std::size_t length = 1;  // its bytes
};

constexpr std::uint32_t kStrayByte = 0x110000;

Character CharacterAt(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  const std::size_t length = Utf8SequenceLength(text.substr(at));
  if (length <= 1) return {length == 1 ? byte : kStrayByte + byte, 1};
  // The lead byte's bits, then six bits from each byte after it.
  std::uint32_t code = byte & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  return {code, length};
}

std::uint32_t Lower(std::uint32_t code) {
  return code < 0x80 ? static_cast<unsigned char>(AsciiLower(static_cast<char>(code))) : code;
}

std::uint32_t Upper(std::uint32_t code) {
  return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
}

// Whether `code`, in either case of an ASCII letter, lies from `low` to `high`.
bool InRange(std::uint32_t code, std::uint32_t low, std::uint32_t high) {
  for (const std::uint32_t c : {code, Lower(code), Upper(code)}) {
    if (low <= c && c <= high) return true;
  }
  return false;
}

// Matches `code` against the set "[...]" at `at` of `pattern`. Returns the
// set's length in bytes, or 0 when it has no "]" (the "[" is then a plain
// character); *matched tells whether `code` is in it.
std::size_t MatchSet(std::string_view pattern, std::size_t at, std::uint32_t code, bool* matched) {
  std::size_t i = at + 1;
  const bool negated = i < pattern.size() && pattern[i] == '!';
  if (negated) ++i;
  bool found = false;
  for (bool first = true; i < pattern.size(); first = false) {
    if (pattern[i] == ']' && !first) {
      *matched = found != negated;
      return i + 1 - at;
    }
    const Character low = CharacterAt(pattern, i);
    i += low.length;
    Character high = low;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      high = CharacterAt(pattern, i + 1);
      i += 1 + high.length;
    }
    found = found || InRange(code, low.code, high.code);
  }
  return 0;
}

// Whether the pattern's item at `at` ("?", a set or a plain character)
// matches `character`; *length becomes the item's length in bytes.
bool MatchOne(std::string_view pattern, std::size_t at, Character character, std::size_t* length) {
  if (pattern[at] == '?') {
    *length = 1;
    return true;
  }
  if (pattern[at] == '[') {
    bool matched = false;
    if ((*length = MatchSet(pattern, at, character.code, &matched)) != 0) return matched;
  }
  const Character plain = CharacterAt(pattern, at);
  *length = plain.length;
  return Lower(plain.code) == Lower(character.code);
}

// MatchesPattern for one name and a pattern without "/". A "*" that fails
// further on takes one more character and the rest is tried again: only the
// last "*" ever needs to, since it can take whatever an earlier one could.
bool MatchesName(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = ++p;
      star_name = n;
      continue;
    }
    const Character character = CharacterAt(name, n);
    std::size_t length = 0;
    if (p < pattern.size() && MatchOne(pattern, p, character, &length)) {
      p += length;
      n += character.length;
      continue;
    }
    if (star == std::string_view::npos) return false;
    star_name += CharacterAt(name, star_name).length;
    p = star;
    n = star_name;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view text) {
  for (;;) {
    const std::size_t pattern_end = pattern.find('/');
    const std::size_t text_end = text.find('/');
    if ((pattern_end == std::string_view::npos) != (text_end == std::string_view::npos)) {
      return false;
    }
    if (!MatchesName(pattern.substr(0, pattern_end), text.substr(0, text_end))) return false;
    if (pattern_end == std::string_view::npos) return true;
    pattern.remove_prefix(pattern_end + 1);
    text.remove_prefix(text_end + 1);
  }
}

bool MatchesAnyPattern(const std::vector<std::string>& patterns, std::string_view relative_path) {
  const std::size_t slash = relative_path.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? relative_path : relative_path.substr(slash + 1);
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
    return MatchesPattern(pattern, relative_path) || MatchesPattern(pattern, name);
  });
}

std::string PatternLines(const std::vector<std::string>& patterns) {
  std::string lines;
  for (const std::string& pattern : patterns) {
    if (!lines.empty()) lines += '\n';
    lines += pattern;
  }
  return lines;
}

std::vector<std::string> PatternsOfLines(std::string_view lines) {
  std::vector<std::string> patterns;
  while (!lines.empty()) {
    const std::size_t end = std::min(lines.find('\n'), lines.size());
    std::string_view line = lines.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) patterns.emplace_back(line);
    lines.remove_prefix(std::min(end + 1, lines.size()));
  }
  return patterns;
}

}  // namespace linkloom
