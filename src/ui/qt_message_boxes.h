#pragma once

// The message boxes of the window, shown as QMessageBox dialogs: code 48 a
// warning with OK, 52 a warning with Yes (the default) and No, 64 an
// information box with OK. The answer is 1 for OK, 6 for Yes, 7 for No, 0
// when the box was dismissed without one (Escape, the close box).

#include <QPointer>
#include <QWidget>

#include "platform/message_box.h"

namespace linkloom {

class QtMessageBoxes : public MessageBoxService {
 public:
  // Boxes are centred over `parent` once it is set.
  void set_parent(QWidget* parent) { parent_ = parent; }

  int Show(const std::string& text, int code, const std::string& caption) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace linkloom
