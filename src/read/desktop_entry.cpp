/*
 * Turns the lines of a desktop entry into a ShortcutText. Both readers at the end feed a
 * DesktopEntryReader through OnLine, which tracks the current group and hands lines inside the
 * wanted one to ReadKey. The URL stays raw until Address converts and unescapes it, so Address
 * belongs after the last line; the script address check then sees the decoded text.
 */
#include "read/desktop_entry.h"

#include "platform/encoding.h"

namespace linkloom {
namespace {

constexpr std::string_view kGroup = "Desktop Entry";

// `text` without leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Gives NUL for a character that forms no escape; no escape decodes to NUL, so the caller can tell
// the two apart.
char Unescaped(char escape) {
  switch (escape) {
    case 's':
      return ' ';
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case '\\':
      return '\\';
    default:
      return '\0';
  }
}

}  // namespace

std::string DecodeDesktopValue(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has no partner and is kept as it is.
    const char decoded = value[i] == '\\' && i + 1 < value.size() ? Unescaped(value[i + 1]) : '\0';
    if (decoded == '\0') {
      text += value[i];
    } else {
      text += decoded;
      ++i;
    }
  }
  return text;
}

void DesktopEntryReader::OnLine(std::string_view line) {
  // Lines end at CR or LF, never inside a UTF-8 sequence, so the file is
  // valid UTF-8 exactly when each of its lines is.
  if (valid_utf8_) valid_utf8_ = IsValidUtf8(line);
  const std::string_view text = TrimBlanks(line);
  if (text.empty() || text.front() == '#') return;
  // A lone "[" fails the test on its last character, so size() - 2 cannot wrap below zero.
  if (text.front() == '[' && text.back() == ']') {
    // Only the first group of that name counts.
    in_group_ = !seen_group_ && text.substr(1, text.size() - 2) == kGroup;
    seen_group_ = seen_group_ || in_group_;
    return;
  }
  if (in_group_) ReadKey(text);
}

void DesktopEntryReader::ReadKey(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view key = TrimBlanks(text.substr(0, equals));
  const std::string_view value = TrimBlanks(text.substr(equals + 1));
  // The first of a key counts; "URL[fr]" and other localised keys are other keys.
  if (key == "Type" && !seen_type_) {
    // Set whatever the value is, so a Type=Link after a Type=Application does not make the entry a
    // link.
    seen_type_ = true;
    link_ = value == "Link";
  } else if (key == "URL" && !seen_url_) {
    seen_url_ = true;
    url_.assign(value);
  }
}

std::string DesktopEntryReader::Address() const {
  // Any invalid line, even a comment or one in another group, has the URL converted from
  // Windows-1252. Converting comes before unescaping.
  return DecodeDesktopValue(valid_utf8_ ? url_ : Windows1252ToUtf8(url_));
}

ShortcutText ReadDesktopEntry(FileSystem& fs, const std::string& path, const WalkFolder* folder) {
  ShortcutText result;
  DesktopEntryReader reader;
  const auto on_line = [&reader](std::string_view line) { reader.OnLine(line); };
  result.status = folder != nullptr ? fs.ReadLinesIn(*folder, path, on_line, &result.modified)
                                    : fs.ReadLines(path, on_line);
  // Not tied to the status: lines delivered before a read error still count.
  result.shortcut = reader.link();
  if (result.shortcut) result.target = reader.Address();
  LeaveOutScriptAddress(result);
  return result;
}

ShortcutText DesktopEntryFromBytes(std::string_view bytes, FileTime modified) {
  ShortcutText result;
  DesktopEntryReader reader;
  ReadLinesOf(bytes, [&reader](std::string_view line) { reader.OnLine(line); });
  result.modified = modified;
  result.shortcut = reader.link();
  if (result.shortcut) result.target = reader.Address();
  LeaveOutScriptAddress(result);
  return result;
}

}  // namespace linkloom
