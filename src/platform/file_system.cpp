/*
 * Supplies a batch reader that reads nothing ahead, an ordering and an ending test for names, and
 * a way to recognise one file while going through folders. FindFileInFolder looks up the folder's
 * identity once, and Is then compares against it for each candidate.
 */
#include "platform/file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"

namespace linkloom {
namespace {

class NoReadAhead : public FileBatchReader {
 public:
  void Read(const WalkFolder&, std::vector<BatchFile>&) override {}
};

}  // namespace

std::unique_ptr<FileBatchReader> FileSystem::NewBatchReader(unsigned) {
  return std::make_unique<NoReadAhead>();
}

bool NameLess(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  // Bytes compare by their unsigned value.
  auto fold = [](char c) { return static_cast<unsigned char>(AsciiLower(c)); };
  // Names in one folder often share a long start: pass over it eight bytes
  // at a time.
  std::size_t i = 0;
  while (i + 8 <= common && std::memcmp(a.data() + i, b.data() + i, 8) == 0) i += 8;
  // Finds the first difference that is more than ASCII case, within or after the block where the
  // skip stopped.
  for (; i < common; ++i) {
    if (a[i] != b[i] && fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]);
  }
  // Equal but for case so far: the shorter goes first, then exact bytes decide, so "README"
  // precedes "readme" and only identical names tie.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool EndsInAny(std::string_view name, const std::vector<std::string>& endings) {
  return std::any_of(endings.begin(), endings.end(), [&](const std::string& ending) {
    return EndsWithIgnoringAsciiCase(name, ending);
  });
}

bool FileInFolder::Is(const FolderId& folder_id, std::string_view folder_path,
                      std::string_view name) const {
  if (name != LastComponent(path)) return false;
  // Identity matches a folder reached by another path; the path comparison still works when no
  // identity was found.
  return (folder && *folder == folder_id) || JoinPath(folder_path, name) == path;
}

FileInFolder FindFileInFolder(const std::string& path) {
  FileInFolder file{path, std::nullopt};
  const std::string_view folder_path = FolderOfPath(path);
  FolderId folder;
  if (!folder_path.empty() && IdentityOf(std::string(folder_path), &folder).ok()) {
    file.folder = folder;
  }
  return file;
}

}  // namespace linkloom
