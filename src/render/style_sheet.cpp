/*
 * Reads a style sheet whole through its folder, checks its encoding and strips a leading
 * byte-order mark, emptying *css on each failure.
 */
#include "render/style_sheet.h"

#include <memory>

#include "platform/encoding.h"
#include "platform/path_text.h"

namespace linkloom {

Status ReadStyleSheet(FileSystem& fs, const std::string& path, std::string* css) {
  css->clear();
  std::unique_ptr<WalkFolder> folder;
  if (Status opened = fs.OpenFolder(std::string(FolderOfPath(path)), nullptr, &folder);
      !opened.ok()) {
    return opened;
  }
  if (Status read = fs.ReadFileIn(*folder, path, kMostStyleSheetBytes, css, nullptr); !read.ok()) {
    css->clear();
    return read;
  }
  if (!IsValidUtf8(*css)) {
    css->clear();
    return Status::Error("Not UTF-8 text");
  }
  // The mark goes only after the read, so its three bytes count toward kMostStyleSheetBytes.
  if (css->starts_with("\xEF\xBB\xBF")) css->erase(0, 3);
  return Status();
}

}  // namespace linkloom
