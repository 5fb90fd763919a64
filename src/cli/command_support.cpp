#include "cli/command_support.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

#include "cli/exit_status.h"
#include "cli/terminal_text.h"
#include "platform/clock.h"

namespace linkloom {
namespace {

std::optional<std::string> TextOf(const SettingTexts& texts, std::string_view name) {
  const auto found = std::find_if(texts.begin(), texts.end(),
                                  [&](const auto& entry) { return entry.first == name; });
  return found == texts.end() ? std::nullopt : found->second;
}

}  // namespace

std::string Absolute(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return (absolute.empty() ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

int RefuseFolderAsFile(const std::string& path, std::ostream& err) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(path, ignored)) return 0;
  err << "linkloom: " << Escaped(path) << " is a folder; give a file name\n";
  return kExitUsage;
}

Status ShowFolder(DriveList& drive, FolderList& list, const std::string& folder) {
  (void)drive.SetDrive(drive.drives().DriveOf(folder));
  return list.SetPath(folder);
}

int UseGivenShortcutFolder(const std::string& given, Fields& fields, std::ostream& err) {
  if (given.empty()) {
    err << "linkloom: the shortcut folder is an empty path\n";
    return kExitUsage;
  }
  const std::string folder = Absolute(given);
  if (Status status = ShowFolder(fields.Drive2, fields.dirURL, folder); !status.ok()) {
    err << "linkloom: cannot read shortcut folder " << Escaped(folder) << ": " << status.reason()
        << '\n';
    return kExitUsage;
  }
  return 0;
}

int UseStoredFolder(const SettingTexts& loaded, std::string_view setting, std::string_view what,
                    std::string_view choose, DriveList& drive, FolderList& list,
                    std::ostream& err) {
  const std::optional<std::string> folder = TextOf(loaded, setting);
  if (!folder || folder->empty()) {
    err << "linkloom: no " << what << " is stored; choose one with: " << choose << '\n';
    return kExitUsage;
  }
  if (list.Path() == *folder) return 0;
  const Status status = ShowFolder(drive, list, *folder);
  if (status.ok()) return 0;
  err << "linkloom: the stored " << what << " " << Escaped(*folder)
      << " cannot be used: " << status.reason() << "; choose another with: " << choose << '\n';
  return kExitUsage;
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
  if (fixed_seconds) return FileTime{*fixed_seconds, 0};
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return FileTime{std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count(), 0};
}

}  // namespace linkloom
