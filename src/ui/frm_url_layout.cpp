// The layout of frmURL, read from the layout table: the window, every
// control at its place and size, the tab order, the access keys' targets and
// the window's font.

#include "form/frm_url_layout.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "ui/clickable_image.h"
#include "ui/control_widgets.h"
#include "ui/font_fit.h"
#include "ui/frm_url.h"
#include "ui/program_icon.h"
#include "ui/tab_strip.h"
#include "ui/twips.h"

namespace linkloom {
namespace {

// The size of the window's own font in the layout, to which a control's own
// font keeps its proportion once Qt's window font is chosen.
constexpr double kCaptionPoints = 8.25;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The title bar with the buttons the window's row gives it.
Qt::WindowFlags TitleBar(const WindowRow& window) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (window.control_box) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (window.min_button) flags |= Qt::WindowMinimizeButtonHint;
  if (window.max_button) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

}  // namespace

void frmURL::createWindow() {
  const WindowRow& window = FrmUrlWindow();
  setObjectName(Text(window.name));
  setWindowTitle(Text(window.caption));
  setWindowFlags(TitleBar(window));
  const QSize client(Px(window.client_width), Px(window.client_height));
  if (window.border == WindowBorder::kFixedSingle) {
    setFixedSize(client);
  } else {
    resize(client);
  }
  if (window.program_icon) setWindowIcon(ProgramIcon());
  createControls();
  setTabOrderChain();
  setAccessKeyTargets();
  chooseFont();
}

// Each control goes into its container, which the table lists before it.
void frmURL::createControls() {
  const std::string_view window = FrmUrlWindow().name;
  for (const ControlRow& row : FrmUrlControls()) {
    QWidget* container = row.container == window ? this : controls_.at(row.container);
    controls_[row.name] = CreateControl(row, container, fields());
  }
  TabStrip1 = control<TabStrip>("TabStrip1");
  for (std::size_t k = 0; k < pctStuff.size(); ++k) {
    pctStuff[k] = control("pctStuff(" + std::to_string(k) + ")");
  }
  Image1 = control<ClickableImage>("Image1");
  cmdGrab = control<QPushButton>("cmdGrab");
  cmdExit = control<QPushButton>("cmdExit");
  // A focused cmdExit borrows the default button's look (eventFilter).
  cmdExit->installEventFilter(this);
  // The panels lie over each other: the first tab's is in front.
  pctStuff[0]->raise();
}

// The chain holds the controls that take the focus, in the order of their
// tab indexes; labels, frames and panels take none.
void frmURL::setTabOrderChain() {
  QWidget* previous = nullptr;
  for (const ControlRow* row : InTabOrder()) {
    QWidget* target = TabFocusTarget(control(row->name));
    if (target == nullptr) continue;
    if (previous != nullptr) setTabOrder(previous, target);
    previous = target;
  }
}

// A label's access key moves the focus to the next control after it in the
// tab order that takes the focus.
void frmURL::setAccessKeyTargets() {
  const std::vector<const ControlRow*> order = InTabOrder();
  for (auto label = order.begin(); label != order.end(); ++label) {
    if ((*label)->kind != ControlKind::kLabel || (*label)->access_key == 0) continue;
    for (auto next = label + 1; next != order.end(); ++next) {
      if (QWidget* target = TabFocusTarget(control((*next)->name))) {
        control<QLabel>((*label)->name)->setBuddy(target);
        break;
      }
    }
  }
}

void frmURL::chooseFont() {
  FitWindowFont(*this, QApplication::font(this), [this](const QFont& font) { applyFont(font); });
}

// A control with a font of its own (Label1(5), larger and bold) takes the
// window's font at the same proportion to 8.25 points; the face it names is
// not one Linux has, and the window's font is chosen to fit the captions.
void frmURL::applyFont(const QFont& font) {
  setFont(font);
  for (const ControlRow& row : FrmUrlControls()) {
    const FontSpec& own = row.properties.font;
    if (own.points <= 0) continue;
    QFont scaled = font;
    scaled.setPointSizeF(font.pointSizeF() * own.points / kCaptionPoints);
    scaled.setBold(own.bold);
    control(row.name)->setFont(scaled);
  }
}

}  // namespace linkloom
