/*
 * Shows a message as a modal dialog and turns the button that ended it into an answer. Show picks
 * the icon and buttons from the code, then blocks in exec() until the dialog closes. The dialog
 * class keeps Escape and the close box from counting as a button, which is how the answer can be
 * kNone.
 */
#include "ui/qt_message_boxes.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

namespace linkloom {
namespace {

// A message box that only its buttons answer. Escape and the close box
// dismiss it with no answer, where QMessageBox would take them for No.
class MessageDialog : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Cancel)) {
      // Going straight to QDialog closes the box without recording a clicked button.
      QDialog::reject();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
};

MessageAnswer AnswerOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok:
      return MessageAnswer::kOk;
    case QMessageBox::Yes:
      return MessageAnswer::kYes;
    case QMessageBox::No:
      return MessageAnswer::kNo;
    default:
      return MessageAnswer::kNone;
  }
}

}  // namespace

MessageAnswer QtMessageBoxes::Show(const std::string& text, MessageCode code,
                                   const std::string& caption) {
  MessageDialog box(parent_);
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(QString::fromStdString(text));
  if (code == MessageCode::kQuestionYesNo) {
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
  } else {
    box.setIcon(code == MessageCode::kInformation ? QMessageBox::Information
                                                  : QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Ok);
  }
  box.exec();
  // After a dismissal clickedButton() is null, standardButton() gives NoButton, and AnswerOf falls
  // to its default, kNone.
  return AnswerOf(box.standardButton(box.clickedButton()));
}

}  // namespace linkloom
