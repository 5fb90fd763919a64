// The layout of frmURL: every control at its place and size in twips, the
// tab order, the access keys and the window's font.

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "ui/auto_size_label.h"
#include "ui/check_box_button.h"
#include "ui/drive_combo.h"
#include "ui/folder_list_view.h"
#include "ui/font_fit.h"
#include "ui/frm_url.h"
#include "ui/layout_helpers.h"
#include "ui/program_icon.h"
#include "ui/tab_strip.h"
#include "ui/text_box_edit.h"
#include "ui/twips.h"

namespace linkloom {
namespace {

// The panels' back colour: light grey.
const QColor kPanelGrey(192, 192, 192);

}  // namespace

void frmURL::createWindow() {
  setObjectName(QStringLiteral("frmURL"));
  setWindowTitle(QString::fromUtf8(kCaption.data(), kCaption.size()));
  // A fixed single border: the system menu, minimise and close, no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(Px(6105), Px(4530));
  setWindowIcon(ProgramIcon());
  createTabStrip();
  createPanels();
  createButtons();
  createHiddenField();
  setTabOrderChain();
  chooseFont();
}

void frmURL::createTabStrip() {
  const QStringList captions{QStringLiteral("File information"), QStringLiteral("HTML Options    "),
                             QStringLiteral("About ...       ")};
  TabStrip1 = Place(new TabStrip(captions, this), "TabStrip1", Twips(120, 120, 5895, 3855));
}

// The three panels lie over the tab strip's client area, all visible; the
// first tab's panel is in front.
void frmURL::createPanels() {
  for (int k = 0; k < 3; ++k) {
    QWidget* panel = Place(new QWidget(this), QStringLiteral("pctStuff(%1)").arg(k),
                           Twips(240, 480, 5655, 3375));
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, kPanelGrey);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    pctStuff.at(k) = panel;
  }
  createFolderPanel();
  createOptionsPanel();
  createAboutPanel();
  pctStuff[0]->raise();
}

// A frame keeps the desktop's own colours, so the panel's grey shows only in
// the margin around it.
QGroupBox* frmURL::createFrame(int index, const QString& caption, const QRect& box,
                               QWidget* panel) {
  auto* frame = Place(new QGroupBox(caption, panel), QStringLiteral("Frame1(%1)").arg(index), box);
  QPalette palette = frame->palette();
  palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
  frame->setPalette(palette);
  frame->setAutoFillBackground(true);
  Frame1.at(index) = frame;
  return frame;
}

QLabel* frmURL::createLabel(int index, const QString& caption, const QRect& box, QWidget* frame) {
  Label1[index] = Named(new AutoSizeLabel(caption, box, Qt::AlignRight, frame),
                        QStringLiteral("Label1(%1)").arg(index));
  return Label1[index];
}

TextBoxEdit* frmURL::createTextBox(const char* name, TextBox& model, const QRect& box,
                                   QWidget* parent) {
  return Place(new TextBoxEdit(model, parent), name, box);
}

void frmURL::createFolderPanel() {
  QGroupBox* shortcuts = createFrame(2, QStringLiteral("Location of shortcuts"),
                                     Twips(120, 120, 2655, 3135), pctStuff[0]);
  Drive2 = Place(new DriveCombo(fields_.Drive2, shortcuts), "Drive2", Twips(120, 240, 2415, 315));
  dirURL =
      Place(new FolderListView(fields_.dirURL, shortcuts), "dirURL", Twips(120, 600, 2415, 1830));
  chkSubDir = Place(
      new CheckBoxButton(QStringLiteral("&Include subdirectories"), fields_.chkSubDir, shortcuts),
      "chkSubDir", Twips(120, 2760, 2415, 255));

  QGroupBox* target = createFrame(0, QStringLiteral("Target directory for HTML"),
                                  Twips(2880, 120, 2655, 3135), pctStuff[0]);
  Drive1 = Place(new DriveCombo(fields_.Drive1, target), "Drive1", Twips(120, 240, 2415, 315));
  dirHTML =
      Place(new FolderListView(fields_.dirHTML, target), "dirHTML", Twips(120, 600, 2415, 1830));
  Label = Place(new QLabel(QStringLiteral("Filename:"), target), "Label(5)",
                Twips(120, 2520, 2175, 255));
  txtHTML = createTextBox("txtHTML", fields_.txtHTML, Twips(120, 2760, 2415, 285), target);
}

void frmURL::createOptionsPanel() {
  QGroupBox* options =
      createFrame(1, QStringLiteral("HTML Options"), Twips(120, 120, 5415, 3135), pctStuff[1]);
  SetTextColour(options, Qt::black);
  createLabel(8, QStringLiteral("&Title"), Twips(60, 360, 500, 195), options);
  txtTitle = createTextBox("txtTitle", fields_.txtTitle, Twips(650, 360, 1575, 285), options);
  createLabel(0, QStringLiteral("&Picture"), Twips(2160, 360, 870, 195), options);
  txtPicture =
      createTextBox("txtPicture", fields_.txtPicture, Twips(3150, 360, 2055, 285), options);
  createLabel(1, QStringLiteral("&Color"), Twips(60, 720, 500, 195), options);
  txtColor = createTextBox("txtColor", fields_.txtColor, Twips(650, 720, 855, 285), options);
  createLabel(3, QStringLiteral("&New links"), Twips(2340, 720, 690, 195), options);
  txtLink = createTextBox("txtLink", fields_.txtLink, Twips(3150, 720, 855, 285), options);
  createLabel(2, QStringLiteral("T&ext"), Twips(60, 1080, 500, 195), options);
  txtText = createTextBox("txtText", fields_.txtText, Twips(650, 1080, 855, 285), options);
  createLabel(4, QStringLiteral("&Visited links"), Twips(2205, 1080, 825, 195), options);
  txtVlink = createTextBox("txtVlink", fields_.txtVlink, Twips(3150, 1080, 855, 285), options);
  // A label's access key moves the focus to the field after it.
  Label1[8]->setBuddy(txtTitle);
  Label1[0]->setBuddy(txtPicture);
  Label1[1]->setBuddy(txtColor);
  Label1[3]->setBuddy(txtLink);
  Label1[2]->setBuddy(txtText);
  Label1[4]->setBuddy(txtVlink);

  chkTarget = Place(
      new CheckBoxButton(
          QStringLiteral("&Insert target=\"_top\" tag into pages (use this if you have frames)."),
          fields_.chkTarget, options),
      "chkTarget", Twips(120, 1800, 4935, 195));
  chkName =
      Place(new CheckBoxButton(QStringLiteral("&Build a list of directory names at top of page."),
                               fields_.chkName, options),
            "chkName", Twips(120, 2160, 5055, 195));
  chkTable = Place(new CheckBoxButton(QStringLiteral("B&uild a 2-column table with links."),
                                      fields_.chkTable, options),
                   "chkTable", Twips(120, 2520, 5055, 195));
}

void frmURL::createButtons() {
  cmdGrab =
      Place(new QPushButton(QStringLiteral("&OK"), this), "cmdGrab", Twips(120, 4080, 975, 375));
  cmdExit =
      Place(new QPushButton(QStringLiteral("E&xit"), this), "cmdExit", Twips(1200, 4080, 975, 375));
  // cmdGrab is the default button; a focused cmdExit takes Enter itself and
  // borrows the default look. cmdGrab is not auto-default: such a button
  // loses its default flag whenever the focus leaves it, outside a dialog.
  cmdGrab->setAutoDefault(false);
  cmdGrab->setDefault(true);
  cmdExit->setAutoDefault(true);
  cmdExit->installEventFilter(this);
  chkSave =
      Place(new CheckBoxButton(QStringLiteral("&Save these settings."), fields_.chkSave, this),
            "chkSave", Twips(4200, 4080, 1815, 255));
}

// The field of the first-start read of the settings; never shown.
void frmURL::createHiddenField() {
  fields_.txtDummy.SetText("hidden!");
  txtDummy = createTextBox("txtDummy", fields_.txtDummy, Twips(4920, 120, 855, 285), this);
  txtDummy->hide();
}

// Labels and frames take no focus, so the chain holds only the fields.
void frmURL::setTabOrderChain() {
  const std::vector<QWidget*> chain{TabStrip1->tabs(), Drive2,  dirURL,   chkSubDir,  Drive1,
                                    dirHTML,           txtHTML, txtTitle, txtPicture, txtColor,
                                    txtLink,           txtText, txtVlink, chkTarget,  chkName,
                                    chkTable,          cmdGrab, cmdExit,  chkSave,    txtDummy};
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void frmURL::chooseFont() {
  FitWindowFont(*this, QApplication::font(this), [this](const QFont& font) { applyFont(font); });
}

// Label1(5) is set larger and bold, as the rest at 8.25 points is to it at
// 9.75.
void frmURL::applyFont(const QFont& font) {
  setFont(font);
  QFont title = font;
  title.setPointSizeF(font.pointSizeF() * 9.75 / 8.25);
  title.setBold(true);
  Label1.at(5)->setFont(title);
}

}  // namespace linkloom
