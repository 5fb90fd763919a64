#include "cli/generate.h"

#include <filesystem>

#include "cli/headless.h"
#include "cli/progress.h"
#include "gen/generator.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/fields.h"
#include "platform/file_system.h"
#include "settings/settings_session.h"

namespace linkloom {
namespace {

constexpr int kNotWritten = 1;
constexpr int kUsageError = 2;

std::string Absolute(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return (absolute.empty() ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

void SetText(TextBox& field, const std::optional<std::string>& text) {
  if (text) field.SetText(NameToUtf8(*text));
}

void SetCheck(CheckBox& field, std::optional<bool> on) {
  if (on) (void)field.SetValue(*on ? 1 : 0);
}

void ApplyPageOptions(const GenerateOptions& options, Fields& fields) {
  SetText(fields.txtTitle, options.title);
  SetText(fields.txtPicture, options.picture);
  SetText(fields.txtColor, options.background_color);
  SetText(fields.txtText, options.text_color);
  SetText(fields.txtLink, options.link_color);
  SetText(fields.txtVlink, options.visited_link_color);
  SetCheck(fields.chkSubDir, options.subdirs);
  SetCheck(fields.chkTarget, options.target);
  SetCheck(fields.chkName, options.index);
  SetCheck(fields.chkTable, options.table);
}

// Shows `folder` in a folder list, selecting its drive first (which moves
// the list to that drive's current folder).
Status ShowFolder(DriveList& drive, FolderList& list, const std::string& folder) {
  (void)drive.SetDrive(drive.drives().DriveOf(folder));
  return list.SetPath(folder);
}

// Points the folder lists at the folders given. Returns 0, or the exit
// status when one of them cannot be used.
int ApplyFolders(const GenerateOptions& options, Fields& fields, std::ostream& err) {
  if (options.folder) {
    if (options.folder->empty()) {
      err << "linkloom: the shortcut folder is an empty path\n";
      return kUsageError;
    }
    const std::string folder = Absolute(*options.folder);
    if (Status status = ShowFolder(fields.Drive2, fields.dirURL, folder); !status.ok()) {
      err << "linkloom: cannot read shortcut folder " << folder << ": " << status.reason() << '\n';
      return kUsageError;
    }
  }
  if (options.output) {
    const std::filesystem::path output(*options.output);
    const std::string folder = Absolute(output.has_parent_path() ? output.parent_path().string() : ".");
    if (Status status = ShowFolder(fields.Drive1, fields.dirHTML, folder); !status.ok()) {
      err << "linkloom: cannot write to folder " << folder << ": " << status.reason() << '\n';
      return kNotWritten;
    }
    // "." and ".." name folders, not pages: like a name ending in "/", no name.
    const std::string name = output.filename().string();
    fields.txtHTML.SetText(name == "." || name == ".." ? std::string() : name);
  }
  return 0;
}

// Without a folder given, the stored one is used; one that is gone leaves
// the folder list where it started, which the user should hear about.
void WarnAboutStoredFolders(const GenerateOptions& options, SettingsSession& settings,
                            const Fields& fields, std::ostream& err) {
  for (const auto& [name, value] : settings.ReadAll()) {
    const FolderList* list = nullptr;
    if (name == "URL Directory" && !options.folder) list = &fields.dirURL;
    if (name == "HTML Directory" && !options.output) list = &fields.dirHTML;
    if (list == nullptr || !value || value->empty() || *value == list->Path()) continue;
    err << "linkloom: warning: the stored " << name << " " << *value << " cannot be used; using "
        << list->Path() << " instead\n";
  }
}

void PrintNotices(const SettingsSession& settings, std::ostream& err) {
  for (const std::string& notice : settings.notices()) err << "linkloom: " << notice << '\n';
}

int Report(const RunReport& report, bool quiet, Terminal terminal) {
  if (report.stopped_at_file_name_check) return kUsageError;
  for (const ScanProblem& problem : report.unreadable) {
    terminal.err << "linkloom: warning: cannot read " << problem.path << ": " << problem.reason
                 << '\n';
  }
  if (!report.page_written) {
    terminal.err << "linkloom: cannot write " << report.page_path << ": " << report.write_error
                 << '\n';
    return kNotWritten;
  }
  if (!quiet) {
    terminal.out << "Wrote " << report.page_path << ": " << report.links << " links in "
                 << report.sections << " sections\n";
  }
  return 0;
}

}  // namespace

int RunGenerate(const GenerateOptions& options, Terminal terminal) {
  HeadlessForm form(terminal.err);
  SettingsSession settings(form.fields);
  PrintNotices(settings, terminal.err);
  settings.Load();
  ApplyPageOptions(options, form.fields);
  if (const int status = ApplyFolders(options, form.fields, terminal.err); status != 0) {
    return status;
  }
  WarnAboutStoredFolders(options, settings, form.fields, terminal.err);

  SystemClock clock;
  Generator generator(form.fields, form.fs, form.drives, clock);
  ProgressLine progress(terminal.err, terminal.err_is_terminal && !options.quiet);
  generator.set_progress([&progress](std::size_t read) { progress.Update(read); });
  const RunReport report = generator.Run();
  progress.Finish();
  if (options.save) settings.Save();
  return Report(report, options.quiet, terminal);
}

int RunSettings(Terminal terminal) {
  HeadlessForm form(terminal.err);
  SettingsSession settings(form.fields);
  PrintNotices(settings, terminal.err);
  for (const auto& [name, value] : settings.ReadAll()) {
    terminal.out << name << '=' << value.value_or("") << '\n';
    if (!value) terminal.err << "linkloom: note: " << name << " is not set\n";
  }
  return 0;
}

}  // namespace linkloom
