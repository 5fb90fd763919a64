/*
 * Matches output files by their folder's identity plus name, which can work before the files
 * themselves exist.
 */
#include "cli/watch_files.h"

namespace linkloom {

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const FileInFolder a_file = FindFileInFolder(a);
  const FileInFolder b_file = FindFileInFolder(b);
  // Two unset folders would compare equal, so a_file.folder has to be set as well.
  if (a_file.folder && a_file.folder == b_file.folder && LastComponent(a) == LastComponent(b)) {
    return true;
  }
  // Hard links can differ in name or folder yet be one file; a failed lookup gives false.
  FolderId a_id, b_id;
  return IdentityOf(a, &a_id).ok() && IdentityOf(b, &b_id).ok() && a_id == b_id;
}

std::vector<FileInFolder> OwnFiles(const std::string& page_path, const std::string& export_path) {
  std::vector<FileInFolder> files = {FindFileInFolder(page_path)};
  if (!export_path.empty()) files.push_back(FindFileInFolder(export_path));
  return files;
}

}  // namespace linkloom
