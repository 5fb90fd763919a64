#include "gen/scanner.h"

#include <algorithm>

#include "gen/shortcut.h"
#include "platform/encoding.h"

namespace linkloom {

Scanner::Scanner(Fields& fields, FileSystem& fs, DriveTable& drives, LinkList& links)
    : fields_(fields), fs_(fs), drives_(drives), links_(links) {}

void Scanner::SearchTheDirs(std::string& strPath) {
  descent_.assign(1, fields_.dirURL.id());
  ScanFolder(strPath);
}

void Scanner::ScanFolder(std::string& strPath) {
  if (strPath.empty() || strPath.back() != '/') strPath += '/';
  const std::string folder = strPath.size() > 1 ? strPath.substr(0, strPath.size() - 1) : strPath;
  FolderId id;
  if (fs_.EnterableFolder(folder, &id).ok()) drives_.SetCurrentFolder(folder);
  ReadShortcuts(strPath);
  if (fields_.chkSubDir.Value() != 1) return;
  ScanSubfolders();
}

void Scanner::ReadShortcuts(const std::string& folder) {
  std::vector<std::string> names;
  const Status listed = fs_.ListShortcutFiles(folder, &names);
  if (!listed.ok()) problems_.push_back({folder, listed.reason()});
  std::string path;  // one buffer for every file's path
  for (const std::string& name : names) {
    const std::size_t index = links_.Append();
    links_.SetTitle(index, TitleFromFileName(name));
    path.assign(folder).append(name);
    ShortcutText text = ReadShortcutTarget(fs_, path);
    links_.SetTarget(index, std::move(text.target));
    if (!text.status.ok()) problems_.push_back({path, text.status.reason()});
    ++files_read_;
    if (progress_) progress_(files_read_);
  }
}

void Scanner::ScanSubfolders() {
  FolderList& dirURL = fields_.dirURL;
  std::vector<std::string> subfolders;
  subfolders.reserve(dirURL.ListCount());
  for (std::size_t k = 0; k < dirURL.ListCount(); ++k) subfolders.push_back(dirURL.List(k));

  for (std::string& subfolder : subfolders) {
    const Status moved = dirURL.SetPath(subfolder);
    const std::size_t index = links_.Append();
    links_.SetTitle(index, " ");
    if (!moved.ok()) {
      // Without entering it, the list still shows the folder above: its
      // subfolders must not be taken for this one's.
      links_.SetTarget(index, NameToUtf8(LastComponent(subfolder)));
      problems_.push_back({subfolder, moved.reason()});
      continue;
    }
    links_.SetTarget(index, NameToUtf8(LastComponent(dirURL.Path())));
    const FolderId id = dirURL.id();
    if (std::find(descent_.begin(), descent_.end(), id) != descent_.end()) continue;
    descent_.push_back(id);
    ScanFolder(subfolder);
    descent_.pop_back();
  }
}

}  // namespace linkloom
