#include "cli/generate.h"

#include <filesystem>

#include "cli/progress.h"
#include "gen/generator.h"
#include "platform/clock.h"
#include "platform/default_folder.h"
#include "platform/encoding.h"
#include "platform/fields.h"
#include "platform/file_system.h"

namespace linkloom {
namespace {

constexpr int kNotWritten = 1;
constexpr int kUsageError = 2;

// Message boxes on the command line: the text goes to standard error.
class StderrMessageBoxes : public MessageBoxService {
 public:
  explicit StderrMessageBoxes(std::ostream& err) : err_(err) {}
  int Show(const std::string& text, int, const std::string&) override {
    err_ << "linkloom: " << text << '\n';
    return kAnswerOk;
  }

 private:
  std::ostream& err_;
};

std::string Absolute(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return (absolute.empty() ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

void SetText(TextBox& field, const std::optional<std::string>& text) {
  if (text) field.SetText(NameToUtf8(*text));
}

void SetCheck(CheckBox& field, std::optional<bool> on, bool default_on) {
  (void)field.SetValue(on.value_or(default_on) ? 1 : 0);
}

void ApplyPageOptions(const GenerateOptions& options, Fields& fields) {
  fields.txtHTML.SetText("links.htm");
  SetText(fields.txtTitle, options.title);
  SetText(fields.txtPicture, options.picture);
  SetText(fields.txtColor, options.background_color);
  SetText(fields.txtText, options.text_color);
  SetText(fields.txtLink, options.link_color);
  SetText(fields.txtVlink, options.visited_link_color);
  SetCheck(fields.chkSubDir, options.subdirs, true);
  SetCheck(fields.chkTarget, options.target, false);
  SetCheck(fields.chkName, options.index, false);
  SetCheck(fields.chkTable, options.table, false);
}

// Points the folder lists at the shortcut folder and the output folder.
// Returns 0, or the exit status when one of them cannot be used.
int ApplyFolders(const GenerateOptions& options, Fields& fields, std::ostream& err) {
  if (options.folder && options.folder->empty()) {
    err << "linkloom: the shortcut folder is an empty path\n";
    return kUsageError;
  }
  const std::string folder = Absolute(options.folder.value_or(DefaultFolder()));
  if (Status status = fields.dirURL.SetPath(folder); !status.ok()) {
    err << "linkloom: cannot read shortcut folder " << folder << ": " << status.reason() << '\n';
    return kUsageError;
  }
  (void)fields.Drive2.SetDrive(fields.Drive2.drives().DriveOf(fields.dirURL.Path()));

  std::string output_folder = DefaultFolder();
  if (options.output) {
    const std::filesystem::path output(*options.output);
    output_folder = Absolute(output.has_parent_path() ? output.parent_path().string() : ".");
    // "." and ".." name folders, not pages: like a name ending in "/", no name.
    const std::string name = output.filename().string();
    fields.txtHTML.SetText(name == "." || name == ".." ? std::string() : name);
  }
  if (Status status = fields.dirHTML.SetPath(output_folder); !status.ok()) {
    err << "linkloom: cannot write to folder " << output_folder << ": " << status.reason() << '\n';
    return kNotWritten;
  }
  (void)fields.Drive1.SetDrive(fields.Drive1.drives().DriveOf(fields.dirHTML.Path()));
  return 0;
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
  PosixFileSystem fs;
  DriveTable drives;
  SystemClock clock;
  StderrMessageBoxes message_boxes(terminal.err);
  Fields fields(fs, drives, message_boxes);

  ApplyPageOptions(options, fields);
  if (const int status = ApplyFolders(options, fields, terminal.err); status != 0) return status;

  Generator generator(fields, fs, drives, clock);
  ProgressLine progress(terminal.err, terminal.err_is_terminal && !options.quiet);
  generator.set_progress([&progress](std::size_t read) { progress.Update(read); });
  const RunReport report = generator.Run();
  progress.Finish();
  return Report(report, options.quiet, terminal);
}

}  // namespace linkloom
