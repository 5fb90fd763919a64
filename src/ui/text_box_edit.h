#pragma once

// A one-line edit bound to a TextBox of the field model, both ways: the
// model's text and selection show in the edit, and what the user types or
// selects goes into the model. The model counts characters (code points),
// Qt counts UTF-16 units; the edit converts between them.

#include <QLineEdit>

namespace linkloom {

class TextBox;

class TextBoxEdit : public QLineEdit {
  Q_OBJECT

 public:
  TextBoxEdit(TextBox& model, QWidget* parent);

  TextBox& model() const { return model_; }

 signals:
  // The edit took the focus and shows the model's caret and selection.
  void GotFocus();
  // A mouse click ended in the edit.
  void Click();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ShowModel();
  void TakeFromView();

  TextBox& model_;
  bool syncing_ = false;  // set while one side is copied to the other
};

// The UTF-16 offset of the character (code point) at `index` in `text`, or
// the text's length past its end.
int Utf16Offset(const QString& text, std::size_t index);
// The number of characters (code points) before the UTF-16 `offset`.
std::size_t CharacterIndex(const QString& text, int offset);

}  // namespace linkloom
