#include "read/shortcut.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/ascii.h"
#include "platform/encoding.h"
#include "read/desktop_entry.h"
#include "read/webloc.h"

namespace linkloom {
namespace {

constexpr std::string_view kPlainSection = "InternetShortcut";
constexpr std::string_view kWideSection = "InternetShortcut.W";
constexpr std::string_view kAddressKey = "URL";
constexpr std::string_view kIconKey = "IconFile";

// `text` without leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The address a UTF-7 value stands for, when it decodes to one line's worth
// of text: NUL characters dropped, trimmed like a value, not empty.
std::optional<std::string> DecodeWideValue(std::string_view value) {
  std::optional<std::string> text = Utf7ToUtf8(value);
  if (!text || text->find_first_of("\r\n") != std::string::npos) return std::nullopt;
  std::erase(*text, '\0');
  const std::string_view trimmed = TrimBlanks(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Follows a shortcut file's sections and keys line by line and keeps what its
// address is made from. Until a `URL` key of an [InternetShortcut] section is
// seen, `address` holds the target of the keyword rule; then the value of the
// first section's key, or nothing when only a later section had one. The
// first `IconFile` key of the first section goes to `icon_file`.
class AddressReader {
 public:
  AddressReader(std::string& address, std::string& icon_file)
      : address_(address), icon_file_(icon_file) {}

  void OnLine(std::string_view line) {
    // Lines end at CR or LF, never inside a UTF-8 sequence, so the file is
    // valid UTF-8 exactly when each of its lines is.
    if (valid_utf8_) valid_utf8_ = IsValidUtf8(line);
    const std::string_view text = TrimBlanks(line);
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
      EnterSection(text.substr(1, text.size() - 2));
    } else if (section_ != Section::kOther) {
      ReadKey(text);
    }
    if (plain_url_seen_) return;
    if (const auto target = FindTarget(line)) address_.assign(*target);
  }

  // Makes `address` the shortcut's address, and both texts UTF-8.
  void Finish() {
    if (!valid_utf8_) icon_file_ = Windows1252ToUtf8(icon_file_);
    bool address_is_text = valid_utf8_;
    if (has_wide_url_) {
      if (std::optional<std::string> decoded = DecodeWideValue(wide_url_)) {
        address_ = std::move(*decoded);
        address_is_text = true;
      }
    }
    if (!address_is_text) address_ = Windows1252ToUtf8(address_);
  }

 private:
  // The first [InternetShortcut] section, a later one, the first
  // [InternetShortcut.W] section, or any other.
  enum class Section { kOther, kPlain, kLaterPlain, kWide };

  void EnterSection(std::string_view name) {
    section_ = Section::kOther;
    if (EqualsIgnoringAsciiCase(name, kPlainSection)) {
      section_ = seen_plain_ ? Section::kLaterPlain : Section::kPlain;
      seen_plain_ = true;
    } else if (!seen_wide_ && EqualsIgnoringAsciiCase(name, kWideSection)) {
      seen_wide_ = true;
      section_ = Section::kWide;
    }
  }

  // Whether a URL key in the current section would still count.
  bool LooksForUrl() const {
    switch (section_) {
      case Section::kPlain:
      case Section::kLaterPlain:
        return !plain_url_seen_;
      case Section::kWide:
        return !has_wide_url_;
      case Section::kOther:
        break;
    }
    return false;
  }

  void ReadKey(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view key = TrimBlanks(text.substr(0, equals));
    const std::string_view value = TrimBlanks(text.substr(equals + 1));
    if (EqualsIgnoringAsciiCase(key, kAddressKey)) {
      if (LooksForUrl()) ReadUrl(value);
    } else if (section_ == Section::kPlain && !seen_icon_ &&
               EqualsIgnoringAsciiCase(key, kIconKey)) {
      icon_file_.assign(value);
      seen_icon_ = true;
    }
  }

  void ReadUrl(std::string_view value) {
    if (section_ == Section::kWide) {
      wide_url_.assign(value);
      has_wide_url_ = true;
      return;
    }
    plain_url_seen_ = true;
    if (section_ == Section::kPlain) {
      address_.assign(value);
    } else {
      address_.clear();
    }
  }

  std::string& address_;
  std::string& icon_file_;
  std::string wide_url_;
  Section section_ = Section::kOther;
  bool seen_plain_ = false, seen_wide_ = false;
  bool plain_url_seen_ = false;  // in any [InternetShortcut] section: no keyword rule
  bool has_wide_url_ = false;
  bool seen_icon_ = false;
  bool valid_utf8_ = true;
};

// The next character of an address as a browser reads it from a link's
// HREF: a character reference counts as the character it stands for. Only
// ASCII matters to a scheme; anything else comes back as 0x80.
std::uint32_t NextHrefCharacter(std::string_view text, std::size_t& at) {
  const auto byte = static_cast<unsigned char>(text[at++]);
  if (byte >= 0x80) return 0x80;
  if (byte != '&') return byte;
  const std::string_view rest = text.substr(at);
  for (const auto& [name, character] :
       {std::pair<std::string_view, char>{"colon;", ':'}, {"Tab;", '\t'}, {"NewLine;", '\n'}}) {
    if (rest.starts_with(name)) {
      at += name.size();
      return static_cast<unsigned char>(character);
    }
  }
  if (!rest.starts_with('#')) return '&';
  const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
  const std::size_t digits_at = hex ? 2 : 1;
  std::size_t end = digits_at;
  std::uint32_t value = 0;
  for (; end < rest.size(); ++end) {
    const char c = AsciiLower(rest[end]);
    const bool digit = c >= '0' && c <= '9';
    if (!digit && !(hex && c >= 'a' && c <= 'f')) break;
    value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + (digit ? c - '0' : c - 'a' + 10),
                                    0x110000);
  }
  if (end == digits_at) return '&';  // "&#" without digits is text
  at += end + (end < rest.size() && rest[end] == ';' ? 1 : 0);
  return value == 0 || value >= 0x80 ? 0x80 : value;
}

}  // namespace

std::optional<std::string_view> FindTarget(std::string_view line) {
  // "https" begins with "http", so the earliest "http" is the earliest of both.
  constexpr std::array<std::string_view, 3> kKeywords = {"http", "ftp:", "gopher:"};
  // Each keyword holds a "p"; most lines of a shortcut file hold none.
  if (line.find('p') == std::string_view::npos) return std::nullopt;
  std::size_t earliest = std::string_view::npos;
  for (const std::string_view keyword : kKeywords) {
    // Only an occurrence that starts before the earliest one so far matters.
    const std::string_view head =
        earliest == std::string_view::npos ? line : line.substr(0, earliest + keyword.size() - 1);
    earliest = std::min(earliest, head.find(keyword));
  }
  if (earliest == std::string_view::npos) return std::nullopt;
  return TrimSpaces(line.substr(earliest));
}

bool IsScriptAddress(std::string_view address) {
  constexpr std::array<std::string_view, 3> kSchemes = {"javascript:", "vbscript:", "data:"};
  constexpr std::size_t kLongest = 11;
  std::array<char, kLongest> scheme;
  std::size_t length = 0;
  for (std::size_t at = 0; at < address.size() && length < kLongest;) {
    const std::uint32_t c = NextHrefCharacter(address, at);
    // A browser drops tabs and line ends anywhere, and controls and spaces in front.
    if (c == '\t' || c == '\n' || c == '\r' || (length == 0 && c <= ' ')) continue;
    if (c >= 0x80) return false;
    scheme[length++] = AsciiLower(static_cast<char>(c));
    if (c == ':') break;
  }
  const std::string_view seen(scheme.data(), length);
  return std::find(kSchemes.begin(), kSchemes.end(), seen) != kSchemes.end();
}

void LeaveOutScriptAddress(ShortcutText& text) {
  if (!IsScriptAddress(text.target)) return;
  text.target.clear();
  text.script_address = true;
}

std::string TitleFromFileName(std::string_view file_name, ShortcutKind kind) {
  const std::size_t extension = std::min(KindExtension(kind).size(), file_name.size());
  const std::string_view stem = file_name.substr(0, file_name.size() - extension);
  if (IsValidUtf8(stem)) return std::string(TrimSpaces(stem));  // without a copy to trim
  return std::string(TrimSpaces(Windows1252ToUtf8(stem)));
}

ShortcutText ReadShortcutTarget(FileSystem& fs, const std::string& path, const WalkFolder* folder) {
  ShortcutText result;
  AddressReader reader(result.target, result.icon_file);
  const auto on_line = [&reader](std::string_view line) { reader.OnLine(line); };
  result.status = folder != nullptr ? fs.ReadLinesIn(*folder, path, on_line, &result.modified)
                                    : fs.ReadLines(path, on_line);
  reader.Finish();
  LeaveOutScriptAddress(result);
  return result;
}

ShortcutText ReadShortcutFile(FileSystem& fs, ShortcutKind kind, const std::string& path,
                              const WalkFolder& folder) {
  switch (kind) {
    case ShortcutKind::kWebloc:
      return ReadWebloc(fs, path, folder);
    case ShortcutKind::kDesktopLink:
      return ReadDesktopEntry(fs, path, &folder);
    case ShortcutKind::kInternetShortcut:
    case ShortcutKind::kWebsite:
      break;
  }
  return ReadShortcutTarget(fs, path, &folder);
}

ShortcutText ShortcutFromBytes(ShortcutKind kind, std::string_view bytes, FileTime modified) {
  switch (kind) {
    case ShortcutKind::kWebloc:
      return WeblocFromBytes(bytes, modified);
    case ShortcutKind::kDesktopLink:
      return DesktopEntryFromBytes(bytes, modified);
    case ShortcutKind::kInternetShortcut:
    case ShortcutKind::kWebsite:
      break;
  }
  ShortcutText result;
  AddressReader reader(result.target, result.icon_file);
  ReadLinesOf(bytes, [&reader](std::string_view line) { reader.OnLine(line); });
  reader.Finish();
  LeaveOutScriptAddress(result);
  result.modified = modified;
  return result;
}

}  // namespace linkloom
