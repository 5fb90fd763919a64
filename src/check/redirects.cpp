/*
 * Resolves redirect targets and reads HTTP dates as pure text work, with no state kept between
 * calls. ResolveReference percent-encodes the reference, splits it and the base into parts, takes
 * each part from one or the other, and joins the result again. ParseHttpDate picks a date form by
 * the number of words, then turns the calendar day and clock time into seconds. Input that does
 * not fit comes back as an empty optional, or as an empty string from SchemeOf.
 */
#include "check/redirects.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <vector>

#include "platform/ascii.h"

namespace linkloom {
namespace {

// An address split as RFC 3986's appendix B splits one; a part that is
// absent (no "?" at all) is distinct from one that is empty.
struct Reference {
  // The difference decides what is inherited and written: a reference of "?" has an empty query
  // that replaces the base's, while one with no "?" and no path takes the base's query over.
  std::optional<std::string> scheme, authority, query, fragment;
  std::string path;
};

Reference Split(std::string_view text) {
  Reference parts;
  if (const std::string scheme = SchemeOf(text); !scheme.empty()) {
    // Copied from the text rather than from SchemeOf's lowered result, so "HTTPS" keeps its
    // spelling.
    parts.scheme = text.substr(0, scheme.size());
    text.remove_prefix(scheme.size() + 1);
  }
  // The fragment goes first because a "?" after "#" belongs to it: "a#b?c" has the fragment "b?c"
  // and no query. The query goes before the authority, so that a "/" inside it cannot be taken for
  // the start of the path.
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    parts.fragment = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  if (const std::size_t question = text.find('?'); question != std::string_view::npos) {
    parts.query = text.substr(question + 1);
    text = text.substr(0, question);
  }
  if (text.starts_with("//")) {
    const std::size_t end = std::min(text.find('/', 2), text.size());
    parts.authority = text.substr(2, end - 2);
    text.remove_prefix(end);
  }
  parts.path = text;
  return parts;
}

// `path` without its "." and ".." segments (RFC 3986, section 5.2.4).
std::string WithoutDotSegments(std::string_view path) {
  std::vector<std::string_view> kept;
  const bool absolute = path.starts_with('/');
  std::size_t at = absolute ? 1 : 0;
  bool directory = false;  // the path ends with a "/" once resolved
  // `<=` lets the empty segment after a trailing "/" through: for "/b/" the last round starts at
  // 3, the size, and keeps "", so the joined path ends with "/" again.
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view segment = path.substr(at, end - at);
    const bool last = end == path.size();
    if (segment == "..") {
      // A ".." above the root is dropped, so "/../g" becomes "/g".
      if (!kept.empty()) kept.pop_back();
      directory = last;
    } else if (segment == ".") {
      directory = last;
    } else {
      kept.push_back(segment);
      directory = false;
    }
    at = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  // "/b/c/.." leaves "b" and needs its "/" back. With nothing kept, or an empty last segment, the
  // slash is already there or must not be added.
  if (directory && !kept.empty() && !kept.back().empty()) out += '/';
  return out;
}

// `base`'s path up to and with its last "/", then `reference` (section 5.2.3).
std::string Merged(const Reference& base, std::string_view reference) {
  if (base.authority && base.path.empty()) return "/" + std::string(reference);
  const std::size_t slash = base.path.rfind('/');
  if (slash == std::string::npos) return std::string(reference);
  return base.path.substr(0, slash + 1) + std::string(reference);
}

std::string Joined(const Reference& parts) {
  std::string out;
  if (parts.scheme) out += *parts.scheme + ":";
  if (parts.authority) out += "//" + *parts.authority;
  out += parts.path;
  if (parts.query) out += "?" + *parts.query;
  if (parts.fragment) out += "#" + *parts.fragment;
  return out;
}

// "%" passes unchanged, so "%25" is not encoded twice. The delimiters ":", "/", "?" and "#" pass
// too, which lets the caller split the text after encoding.
std::string Encoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and index outside kHex; as
    // unsigned it gives 12 and 3, "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
        c == '`' || c == '{' || c == '|' || c == '}') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// True only when the whole text is one number that fits; `*value` may have been written even when
// this returns false, as for "12x".
bool Number(std::string_view text, int* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

int MonthOf(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto found = std::find(kMonths.begin(), kMonths.end(), name);
  return found == kMonths.end() ? 0 : static_cast<int>(found - kMonths.begin()) + 1;
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the end.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t of_era = year - era * 400;
  const std::int64_t of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t of_cycle = of_era * 365 + of_era / 4 - of_era / 100 + of_year;
  // For 1970-01-01 the year is 1969, era 4 and of_era 369; of_year is 306 and of_cycle 135080. 4 *
  // 146097 + 135080 is 719468, so the result is 0.
  return era * 146097 + of_cycle - 719468;
}

// Runs of separators give no empty words, so the two spaces in "Nov  6" still leave five words in
// that date form.
std::vector<std::string_view> Words(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(separators, at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

}  // namespace

std::string SchemeOf(std::string_view reference) {
  const std::size_t colon = reference.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::string();
  const std::string_view scheme = reference.substr(0, colon);
  // The character test also rules out a colon further on in a path: in "a/b:c" the text before it
  // holds a "/".
  const bool valid =
      std::isalpha(static_cast<unsigned char>(scheme[0])) &&
      std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      });
  return valid ? AsciiLowered(scheme) : std::string();
}

std::optional<std::string> ResolveReference(std::string_view base_text,
                                            std::string_view reference_text) {
  const Reference base = Split(base_text);
  if (!base.scheme) return std::nullopt;
  const std::string encoded = Encoded(reference_text);
  const Reference reference = Split(encoded);
  Reference target;
  if (reference.scheme) {
    target = reference;
    target.path = WithoutDotSegments(reference.path);
  } else {
    if (reference.authority) {
      target.authority = reference.authority;
      target.path = WithoutDotSegments(reference.path);
      target.query = reference.query;
    } else {
      target.authority = base.authority;
      if (reference.path.empty()) {
        target.path = base.path;
        // An empty path means the base's own document: "?y" changes its query, and "" or "#s"
        // keeps it.
        target.query = reference.query ? reference.query : base.query;
      } else {
        // With the base path "/b/c/d;p", "../g" merges to "/b/c/../g" and resolves to "/b/g".
        target.path = WithoutDotSegments(
            reference.path.starts_with('/') ? reference.path : Merged(base, reference.path));
        target.query = reference.query;
      }
    }
    target.scheme = base.scheme;
  }
  target.fragment = reference.fragment;
  return Joined(target);
}

std::optional<std::int64_t> ParseHttpDate(std::string_view text) {
  const std::vector<std::string_view> words = Words(text, " ");
  int day = 0, month = 0, year = 0;
  std::string_view time;
  if (words.size() == 6 && words[0].ends_with(',') && words[5] == "GMT") {
    // Sun, 06 Nov 1994 08:49:37 GMT
    if (!Number(words[1], &day) || !Number(words[3], &year) || words[3].size() != 4) return {};
    month = MonthOf(words[2]);
    time = words[4];
  } else if (words.size() == 4 && words[0].ends_with(',') && words[3] == "GMT") {
    // Sunday, 06-Nov-94 08:49:37 GMT: a two-digit year from 70 on is of
    // the 1900s, one below 70 of the 2000s.
    const std::vector<std::string_view> date = Words(words[1], "-");
    if (date.size() != 3 || !Number(date[0], &day) || !Number(date[2], &year)) return {};
    if (date[2].size() == 2) year += year < 70 ? 2000 : 1900;
    month = MonthOf(date[1]);
    time = words[2];
  } else if (words.size() == 5) {
    // Sun Nov  6 08:49:37 1994
    if (!Number(words[2], &day) || !Number(words[4], &year)) return {};
    month = MonthOf(words[1]);
    time = words[3];
  } else {
    return {};
  }
  const std::vector<std::string_view> clock = Words(time, ":");
  int hour = 0, minute = 0, second = 0;
  // Month 0 is MonthOf's answer for an unknown name. Second 60 admits a leap second, which counts
  // as the first second of the next minute.
  if (month == 0 || day < 1 || day > 31 || clock.size() != 3 || !Number(clock[0], &hour) ||
      !Number(clock[1], &minute) || !Number(clock[2], &second) || hour > 23 || minute > 59 ||
      second > 60) {
    return {};
  }
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace linkloom
