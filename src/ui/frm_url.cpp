#include "ui/frm_url.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "ui/clickable_image.h"
#include "ui/folder_list_view.h"
#include "ui/tab_strip.h"
#include "ui/text_box_edit.h"

namespace linkloom {

frmURL::frmURL(const WindowServices& services)
    : events_(services.fs, services.drives, services.message_boxes, services.clock,
              services.settings_path) {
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
    connect(field, &TextBoxEdit::GotFocus, this,
            [&model] { FrmUrlEvents::TextBox_GotFocus(model); });
    connect(field, &TextBoxEdit::Click, this, [&model] { FrmUrlEvents::TextBox_Click(model); });
  }
  connect(cmdGrab, &QPushButton::clicked, this, &frmURL::cmdGrab_Click);
  connect(cmdExit, &QPushButton::clicked, this, &frmURL::cmdExit_Click);
  connect(Image1, &ClickableImage::Click, this, [this] { events_.Image1_Click(); });
  fields().MousePointer.changed.Connect([this] { ShowPointer(); });
}

// Start-up: centre, then what every window does (FrmUrlEvents::Form_Load),
// and the focus to the tabs.
void frmURL::Form_Load() {
  Centre();
  events_.Form_Load();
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

void frmURL::cmdGrab_Click() {
  if (events_.cmdGrab_Click() == AfterRun::kClose) Close();
}

// The quit sequence: the save, then the window closes and the program ends.
// The close box ends it without saving.
void frmURL::cmdExit_Click() {
  events_.SaveOnQuit();
  Close();
}

void frmURL::Close() {
  close();
  QCoreApplication::quit();
}

void frmURL::ShowPointer() {
  const bool busy = fields().MousePointer.Get() == MousePointer::kHourglass;
  if (busy == busy_pointer_shown_) return;
  busy_pointer_shown_ = busy;
  if (busy) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

}  // namespace linkloom
