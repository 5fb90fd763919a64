#include <vector>

#include "platform/path_text.h"

namespace linkloom {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

}  // namespace

char PathSeparator() { return '\\'; }

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::size_t RootLength(std::string_view path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsPathSeparator(path[2])) {
    return 3;
  }
  if (path.size() < 3 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) return 0;
  // \\server\share\: the server's name, then the share's.
  std::size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    const std::size_t end = path.find_first_of("\\/", at);
    if (end == std::string_view::npos) return path.size();
    at = end + 1;
  }
  return at;
}

bool IsAbsolutePath(std::string_view path) { return RootLength(path) > 0; }

void EndWithSeparator(std::string& path) {
  if (path.empty() || !IsPathSeparator(path.back())) path += '\\';
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  EndWithSeparator(path);
  path += name;
  return path;
}

std::string_view LastComponent(std::string_view path) {
  const std::size_t root = RootLength(path);
  if (root > 0 && root == path.size()) return path;
  const std::size_t separator = LastSeparator(path);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string NormalPath(std::string_view path) {
  const std::size_t root_length = RootLength(path);
  std::string normal(path.substr(0, root_length));
  for (char& c : normal) {
    if (c == '/') c = '\\';
  }
  std::vector<std::string_view> parts;
  for (std::size_t at = root_length; at <= path.size();) {
    std::size_t end = path.find_first_of("\\/", at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (root_length == 0) {
        parts.push_back(part);  // a relative path may start above its folder
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) normal += '\\';
    normal += parts[i];
  }
  return normal.empty() ? "." : normal;
}

std::string_view FolderOfPath(std::string_view path) {
  const std::size_t separator = LastSeparator(path);
  if (separator == std::string_view::npos) return {};
  const std::size_t root = RootLength(path);
  return path.substr(0, separator < root ? root : separator);
}

}  // namespace linkloom
