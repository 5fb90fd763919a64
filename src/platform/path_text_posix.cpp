#include <filesystem>

#include "platform/path_text.h"

namespace linkloom {

char PathSeparator() { return '/'; }

bool IsPathSeparator(char c) { return c == '/'; }

std::size_t RootLength(std::string_view path) { return path.starts_with('/') ? 1 : 0; }

bool IsAbsolutePath(std::string_view path) { return path.starts_with('/'); }

void EndWithSeparator(std::string& path) {
  if (path.empty() || path.back() != '/') path += '/';
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  EndWithSeparator(path);
  path += name;
  return path;
}

std::string_view LastComponent(std::string_view path) {
  if (path == "/") return path;
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string NormalPath(std::string_view path) {
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

std::string_view FolderOfPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace linkloom
