#include "window/frm_url_events.h"

#include "platform/ascii.h"
#include "platform/default_folder.h"
#include "read/shortcut_kinds.h"
#include "render/icon_cache.h"
#include "walk/name_pattern.h"
#include "walk/scan.h"

namespace linkloom {
namespace {

// How many characters a text field selects when it gets the focus or a click.
constexpr std::size_t kSelectionLength = 50;

constexpr const char* kIconMessage = "Go Eagles! Dallas Sucks!";
constexpr const char* kIconCaption = "Marbeck's NFL Analysis";

std::string CompletionText(const std::string& file_name) {
  return "The " + std::string(TrimSpaces(file_name)) +
         " file has been created! Select Yes to create another HTML file, or No to Exit";
}

std::string NotWrittenText(const std::string& file_name, const RunReport& report) {
  return "Sorry, the " + file_name + " file could not be created: " + report.write_error;
}

// The kinds of shortcut file the window's runs read: those the command
// line's --save stored; quietly ".url" files alone when none are stored or
// the stored value cannot be used.
ShortcutKinds StoredKinds(SettingsSession& settings) {
  ShortcutKinds kinds = kDefaultShortcutKinds;
  std::string text;
  if (settings.ReadKinds(&text).ok()) (void)ParseKinds(text, &kinds);
  return kinds;
}

// The style of the window's pages: the one the command line's --save
// stored; quietly the classic page when none is stored or the stored value
// is no style.
PageStyle StoredStyle(SettingsSession& settings) {
  std::string text;
  if (!settings.ReadStyle(&text).ok()) return PageStyle::kClassic;
  return PageStyleNamed(text).value_or(PageStyle::kClassic);
}

// Each value below is the one the command line's --save stored, read
// quietly: nothing stored, or a value that cannot be used, gives the
// default, as for the kinds and the style.
std::string StoredText(SettingsSession& settings, std::string_view name) {
  std::string text;
  return settings.ReadValue(name, &text).ok() ? text : std::string();
}

LinkOrder StoredSort(SettingsSession& settings) {
  return LinkOrderNamed(StoredText(settings, kSortName)).value_or(LinkOrder::kName);
}

std::optional<std::size_t> StoredMaxDepth(SettingsSession& settings) {
  return ParseDepth(StoredText(settings, kMaxDepthName));
}

PageColumns StoredColumns(SettingsSession& settings) {
  return PageColumnsNamed(StoredText(settings, kColumnsName)).value_or(PageColumns::kAuto);
}

std::string StoredStyleSheet(SettingsSession& settings) {
  std::string path = StoredText(settings, kCssName);
  return IsAbsolutePath(path) ? path : std::string();
}

}  // namespace

FrmUrlEvents::FrmUrlEvents(FileSystem& fs, DriveTable& drives, MessageBoxService& message_boxes,
                           Clock& clock, const std::string& settings_path)
    : fields_(fs, drives, message_boxes),
      generator_(fields_, fs, drives, clock),
      settings_(settings_path) {}

void FrmUrlEvents::Form_Load() {
  FollowDrives(fields_);
  settings_.LoadInto(fields_);
  generator_.set_kinds(StoredKinds(settings_));
  generator_.set_style(StoredStyle(settings_));
  generator_.set_sort(StoredSort(settings_));
  generator_.set_exclude(PatternsOfLines(StoredText(settings_, kExcludeName)));
  generator_.set_max_depth(StoredMaxDepth(settings_));
  generator_.set_columns(StoredColumns(settings_));
  generator_.set_style_sheet(StoredStyleSheet(settings_));
  generator_.set_icon_cache(IconCacheFolder(CacheFolder()));
  generator_.set_jobs(0);  // read ahead on a thread for each processor, as the command line does
}

void FrmUrlEvents::TextBox_GotFocus(TextBox& field) { field.SetSelLength(kSelectionLength); }

void FrmUrlEvents::TextBox_Click(TextBox& field) {
  field.SetSelStart(0);
  field.SetSelLength(kSelectionLength);
}

AfterRun FrmUrlEvents::cmdGrab_Click() {
  const RunReport report = generator_.Run();
  if (report.stopped_at_file_name_check) return AfterRun::kStay;
  if (!report.page_written) {
    fields_.message_boxes.Show(NotWrittenText(fields_.txtHTML.Text(), report),
                               MessageCode::kWarning, std::string(kCaption));
    return AfterRun::kStay;
  }
  return CompletionPrompt();
}

// Yes, or no answer, leaves the window as it is for another run.
AfterRun FrmUrlEvents::CompletionPrompt() {
  const MessageAnswer answer = fields_.message_boxes.Show(
      CompletionText(fields_.txtHTML.Text()), MessageCode::kQuestionYesNo, std::string(kCaption));
  if (answer != MessageAnswer::kNo) return AfterRun::kStay;
  SaveOnQuit();
  return AfterRun::kClose;
}

void FrmUrlEvents::SaveOnQuit() {
  // The window leaves quietly whether or not the settings could be stored.
  if (fields_.chkSave.Value() == 1) (void)settings_.SaveFrom(fields_);
}

void FrmUrlEvents::Image1_Click() {
  fields_.message_boxes.Show(kIconMessage, MessageCode::kWarning, kIconCaption);
}

}  // namespace linkloom
