#pragma once

// The message boxes of the window, shown as QMessageBox dialogs: a warning
// with OK, a warning with Yes (the default) and No, or an information box
// with OK. A box dismissed without a button (Escape, the close box) answers
// MessageAnswer::kNone.

#include <QPointer>
#include <QWidget>

#include "form/message_box.h"

namespace linkloom {

class QtMessageBoxes : public MessageBoxService {
 public:
  // Boxes are centred over `parent` once it is set.
  void set_parent(QWidget* parent) { parent_ = parent; }

  MessageAnswer Show(const std::string& text, MessageCode code,
                     const std::string& caption) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace linkloom
