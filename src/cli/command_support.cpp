#include "cli/command_support.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "cli/exit_status.h"
#include "cli/kinds_option.h"
#include "cli/scan_options.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "render/terminal_text.h"

namespace linkloom {

std::string Absolute(const std::string& path) { return AbsolutePath(path); }

std::string FolderPath(const std::string& path) {
  std::string folder = Absolute(path);
  // The limit is at least 1, so back() has a character to read even if the root length is 0. With
  // a root length of 1, "/links/" becomes "/links" and "/" stays whole.
  while (folder.size() > std::max<std::size_t>(RootLength(folder), 1) &&
         IsPathSeparator(folder.back())) {
    folder.pop_back();
  }
  return folder;
}

int RefuseFolderAsFile(const std::string& path, std::ostream& err) {
  if (!IsFolder(path)) return 0;
  err << "linkloom: " << EscapedPath(path) << " is a folder; give a file name\n";
  return kExitUsage;
}

Status UsableFolder(FileSystem& fs, const std::string& folder) {
  if (!IsAbsolutePath(folder)) return Status::Error("Not an absolute path");
  FolderId id;
  // Entering and reading are separate permissions, so the folder must pass both steps. The opened
  // folder is let go on return, as only the status matters.
  if (Status enterable = fs.EnterableFolder(folder, &id); !enterable.ok()) return enterable;
  std::unique_ptr<WalkFolder> opened;
  return fs.OpenFolder(folder, nullptr, &opened);
}

int UseGivenShortcutFolder(const std::string& given, FileSystem& fs, std::ostream& err,
                           std::string* folder) {
  if (given.empty()) {
    err << "linkloom: the shortcut folder is an empty path\n";
    return kExitUsage;
  }
  *folder = FolderPath(given);
  if (Status status = UsableFolder(fs, *folder); !status.ok()) {
    err << "linkloom: cannot read shortcut folder " << EscapedPath(Absolute(given)) << ": "
        << status.reason() << '\n';
    return kExitUsage;
  }
  return 0;
}

int UseStoredFolder(const StoredSettings& stored, std::string_view setting, std::string_view what,
                    std::string_view choose, FileSystem& fs, std::ostream& err,
                    std::string* folder) {
  const std::optional<std::string> text = stored.Get(setting);
  if (!text || text->empty()) {
    err << "linkloom: no " << what << " is stored; choose one with: " << choose << '\n';
    return kExitUsage;
  }
  // The stored text is checked as it stands, so a relative one fails instead of depending on the
  // folder the program was started in. *folder is written only on success.
  const Status status = UsableFolder(fs, *text);
  if (status.ok()) {
    *folder = FolderPath(*text);
    return 0;
  }
  err << "linkloom: the stored " << what << " " << EscapedPath(*text)
      << " cannot be used: " << status.reason() << "; choose another with: " << choose << '\n';
  return kExitUsage;
}

int PlanScan(const ScanGiven& given, const StoredSettings& stored, std::string_view choose,
             FileSystem& fs, std::ostream& err, ScanRequest* scan) {
  if (const int status = RefuseDepthWithSubdirs(given.subdirs, given.max_depth, err); status != 0) {
    return status;
  }
  const std::optional<bool> subfolders = GivenSubfolders(given.subdirs, given.max_depth);
  scan->subfolders = subfolders ? *subfolders : stored.Get("SubDir") == "1";
  scan->jobs = given.jobs;
  const int status = given.folder ? UseGivenShortcutFolder(*given.folder, fs, err, &scan->folder)
                                  : UseStoredFolder(stored, "URL Directory", "shortcut folder",
                                                    choose, fs, err, &scan->folder);
  if (status != 0) return status;
  scan->kinds = ChooseKinds(given.kinds, stored, err);
  scan->exclude = ChooseExclude(given.exclude, stored, err);
  scan->max_depth = ChooseMaxDepth(given.subdirs, given.max_depth, stored, err);
  return 0;
}

StoredSettings ReadStoredSettings(std::ostream& err) {
  SettingsSession settings(std::string(), SettingsUse::kReadOnly);
  PrintNotices(settings, err);
  return settings.Load();
}

void PrintNotices(const SettingsSession& settings, std::ostream& err) {
  for (const std::string& notice : settings.notices()) {
    err << "linkloom: " << Escaped(notice) << '\n';
  }
}

int ReadFixedTime(std::optional<std::int64_t>* fixed_seconds, std::ostream& err) {
  if (const Status time = SourceDateEpoch(fixed_seconds); !time.ok()) {
    err << "linkloom: " << Escaped(time.reason()) << '\n';
    return kExitUsage;
  }
  return 0;
}

FileTime ExportTime(const std::optional<std::int64_t>& fixed_seconds) {
  // Tests presence, not value, so a fixed time of 0 is used and not taken for "none".
  if (fixed_seconds) return FileTime{*fixed_seconds, 0};
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return FileTime{std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count(), 0};
}

}  // namespace linkloom
