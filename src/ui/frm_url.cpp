#include "ui/frm_url.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "platform/ascii.h"
#include "read/shortcut_kinds.h"
#include "ui/clickable_image.h"
#include "ui/folder_list_view.h"
#include "ui/tab_strip.h"
#include "ui/text_box_edit.h"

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

}  // namespace

frmURL::frmURL(const WindowServices& services)
    : fields_(services.fs, services.drives, services.message_boxes),
      generator_(fields_, services.fs, services.drives, services.clock),
      settings_(services.settings_path) {
  createWindow();
  connectHandlers();
  Form_Load();
}

frmURL::~frmURL() {
  // cmdExit may lose the focus as it goes, when cmdGrab is already gone.
  cmdExit->removeEventFilter(this);
  // The widgets write into the field model; they go before it does.
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  if (busy_pointer_shown_) QGuiApplication::restoreOverrideCursor();
}

void frmURL::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    cmdGrab->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool frmURL::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Paint:
    case QEvent::WindowActivate:
      CentreByFrame();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

// A focused button takes Enter and shows it with the default button's
// frame, which the default button gives up meanwhile. Qt hands the look
// back to the default button only in dialogs, so the window does it here.
bool frmURL::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cmdExit &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    cmdGrab->setDefault(event->type() == QEvent::FocusOut);
  }
  return QWidget::eventFilter(watched, event);
}

void frmURL::connectHandlers() {
  connect(TabStrip1, &TabStrip::Click, this, &frmURL::TabStrip1_Click);
  for (const char* name :
       {"txtHTML", "txtTitle", "txtPicture", "txtColor", "txtText", "txtLink", "txtVlink"}) {
    auto* field = control<TextBoxEdit>(name);
    TextBox& model = field->model();
    connect(field, &TextBoxEdit::GotFocus, this, [this, &model] { TextBox_GotFocus(model); });
    connect(field, &TextBoxEdit::Click, this, [this, &model] { TextBox_Click(model); });
  }
  connect(cmdGrab, &QPushButton::clicked, this, &frmURL::cmdGrab_Click);
  connect(cmdExit, &QPushButton::clicked, this, &frmURL::cmdExit_Click);
  connect(Image1, &ClickableImage::Click, this, &frmURL::Image1_Click);
  fields_.MousePointer.changed.Connect([this] { ShowPointer(); });
}

// Start-up: centre, let each folder list follow its drive list, then load
// the settings, whose drives may move the folder lists at once, the kinds
// of shortcut file to read and the page's style. Nothing here shows a
// message.
void frmURL::Form_Load() {
  Centre();
  FollowDrives(fields_);
  settings_.LoadInto(fields_);
  generator_.set_kinds(StoredKinds(settings_));
  generator_.set_style(StoredStyle(settings_));
  generator_.set_jobs(0);  // read ahead on a thread for each processor, as the command line does
  TabStrip1->setFocus();
}

void frmURL::Centre() {
  create();  // the platform's window, whose frame makes the outer size
  move(centring_.Centre(screen()->geometry(), frameGeometry().size()));
}

// A window manager frames the window only once it is shown: then it is
// centred by its outer size, unless it has been moved meanwhile.
void frmURL::CentreByFrame() {
  const std::optional<QPoint> corner =
      centring_.FrameKnown(screen()->geometry(), geometry(), frameGeometry());
  if (!corner) return;
  QMetaObject::invokeMethod(
      this, [this, corner] { move(*corner); }, Qt::QueuedConnection);
}

void frmURL::TabStrip1_Click() { pctStuff.at(TabStrip1->SelectedIndex() - 1)->raise(); }

void frmURL::TextBox_GotFocus(TextBox& field) { field.SetSelLength(kSelectionLength); }

void frmURL::TextBox_Click(TextBox& field) {
  field.SetSelStart(0);
  field.SetSelLength(kSelectionLength);
}

// The generation command, then the completion prompt; when the page could
// not be written, why, instead of the prompt.
void frmURL::cmdGrab_Click() {
  const RunReport report = generator_.Run();
  if (report.stopped_at_file_name_check) return;
  if (!report.page_written) {
    fields_.message_boxes.Show(NotWrittenText(fields_.txtHTML.Text(), report),
                               MessageCode::kWarning, std::string(kCaption));
    return;
  }
  CompletionPrompt();
}

void frmURL::cmdExit_Click() { QuitSequence(); }

void frmURL::Image1_Click() {
  fields_.message_boxes.Show(kIconMessage, MessageCode::kWarning, kIconCaption);
}

// Yes, or no answer, leaves the window as it is for another run.
void frmURL::CompletionPrompt() {
  const MessageAnswer answer = fields_.message_boxes.Show(
      CompletionText(fields_.txtHTML.Text()), MessageCode::kQuestionYesNo, std::string(kCaption));
  if (answer == MessageAnswer::kNo) QuitSequence();
}

// Saves the settings when "Save these settings." is checked, closes the
// window and ends the program. The close box ends it without saving.
void frmURL::QuitSequence() {
  // The window leaves quietly whether or not the settings could be stored.
  if (fields_.chkSave.Value() == 1) (void)settings_.SaveFrom(fields_);
  close();
  QCoreApplication::quit();
}

void frmURL::ShowPointer() {
  const bool busy = fields_.MousePointer.Get() == MousePointer::kHourglass;
  if (busy == busy_pointer_shown_) return;
  busy_pointer_shown_ = busy;
  if (busy) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

}  // namespace linkloom
