#include "gen/shortcut.h"

#include <array>

#include "platform/encoding.h"

namespace linkloom {

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::optional<std::string_view> FindTarget(std::string_view line) {
  constexpr std::array<std::string_view, 4> kKeywords = {"https", "ftp:", "gopher:", "http"};
  // Each keyword holds a "p"; most lines of a shortcut file hold none.
  if (line.find('p') == std::string_view::npos) return std::nullopt;
  for (const std::string_view keyword : kKeywords) {
    const std::size_t position = line.find(keyword);
    if (position != std::string_view::npos) return TrimSpaces(line.substr(position));
  }
  return std::nullopt;
}

std::string TitleFromFileName(std::string_view file_name) {
  const std::string_view stem = file_name.substr(0, file_name.size() - std::min<std::size_t>(4, file_name.size()));
  if (IsValidUtf8(stem)) return std::string(TrimSpaces(stem));  // without a copy to trim
  return std::string(TrimSpaces(Windows1252ToUtf8(stem)));
}

ShortcutText ReadShortcutTarget(FileSystem& fs, const std::string& path) {
  ShortcutText result;
  bool valid_utf8 = true;
  result.status = fs.ReadLines(path, [&](std::string_view line) {
    // Lines end at CR or LF, never inside a UTF-8 sequence, so the file is
    // valid UTF-8 exactly when each of its lines is.
    if (valid_utf8) valid_utf8 = IsValidUtf8(line);
    if (const auto target = FindTarget(line)) result.target.assign(*target);
  });
  if (!valid_utf8) result.target = Windows1252ToUtf8(result.target);
  return result;
}

}  // namespace linkloom
