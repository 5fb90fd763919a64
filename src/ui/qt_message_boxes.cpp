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
      QDialog::reject();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
};

int AnswerOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok:
      return kAnswerOk;
    case QMessageBox::Yes:
      return kAnswerYes;
    case QMessageBox::No:
      return kAnswerNo;
    default:
      return kAnswerNone;
  }
}

}  // namespace

int QtMessageBoxes::Show(const std::string& text, int code, const std::string& caption) {
  MessageDialog box(parent_);
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(QString::fromStdString(text));
  if (code == kMessageQuestionYesNo) {
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
  } else {
    box.setIcon(code == kMessageInformation ? QMessageBox::Information : QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Ok);
  }
  box.exec();
  return AnswerOf(box.standardButton(box.clickedButton()));
}

}  // namespace linkloom
