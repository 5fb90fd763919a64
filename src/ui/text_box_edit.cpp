#include "ui/text_box_edit.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QValidator>
#include <algorithm>

#include "form/fields.h"
#include "platform/encoding.h"

namespace linkloom {
namespace {

// Keeps the user from typing or pasting past the model's most characters,
// as the field's own limit does: what goes past it is dropped. A longer text
// set by the program stays, and may be shortened but not lengthened.
class LengthLimit : public QValidator {
 public:
  LengthLimit(const TextBox& model, QObject* parent) : QValidator(parent), model_(model) {}

  State validate(QString& input, int& pos) const override {
    const std::size_t length = CharacterIndex(input, input.size());
    // The model still holds the text before this change.
    const std::size_t allowed = std::max(model_.MaxLength(), CountCharacters(model_.Text()));
    if (length <= allowed) return Acceptable;
    // What was just typed or pasted ends at the caret.
    const std::size_t caret = CharacterIndex(input, pos);
    const int from = Utf16Offset(input, caret - std::min(length - allowed, caret));
    input.remove(from, pos - from);
    pos = from;
    return CharacterIndex(input, input.size()) <= allowed ? Acceptable : Invalid;
  }

 private:
  const TextBox& model_;
};

}  // namespace

int Utf16Offset(const QString& text, std::size_t index) {
  int offset = 0;
  for (std::size_t i = 0; i < index && offset < text.size(); ++i) {
    offset += text.at(offset).isHighSurrogate() && offset + 1 < text.size() ? 2 : 1;
  }
  return offset;
}

std::size_t CharacterIndex(const QString& text, int offset) {
  std::size_t index = 0;
  for (int i = 0; i < offset && i < text.size(); ++i) {
    if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate()) ++index;
  }
  return index;
}

TextBoxEdit::TextBoxEdit(TextBox& model, QWidget* parent) : QLineEdit(parent), model_(model) {
  if (model_.MaxLength() > 0) setValidator(new LengthLimit(model_, this));
  model_.changed.Connect([this] { ShowModel(); });
  connect(this, &QLineEdit::textEdited, this, &TextBoxEdit::TakeFromView);
  connect(this, &QLineEdit::cursorPositionChanged, this, &TextBoxEdit::TakeFromView);
  connect(this, &QLineEdit::selectionChanged, this, &TextBoxEdit::TakeFromView);
  ShowModel();
}

// The field keeps its caret and selection while it has no focus, and gets
// them back with the focus. Qt would select the whole text when the focus
// comes by Tab, Shift+Tab or an access key, and drops the selection when
// it goes; neither reaches the model.
void TextBoxEdit::focusInEvent(QFocusEvent* event) {
  {
    const QScopedValueRollback guard(syncing_, true);
    QLineEdit::focusInEvent(event);
  }
  ShowModel();
  emit GotFocus();
}

void TextBoxEdit::focusOutEvent(QFocusEvent* event) {
  const QScopedValueRollback guard(syncing_, true);
  QLineEdit::focusOutEvent(event);
}

void TextBoxEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit Click();
  }
}

void TextBoxEdit::ShowModel() {
  if (syncing_) return;
  const QScopedValueRollback guard(syncing_, true);
  const QString shown = QString::fromStdString(model_.Text());
  if (shown != text()) setText(shown);
  const int start = Utf16Offset(shown, model_.SelStart());
  const int end = Utf16Offset(shown, model_.SelStart() + model_.SelLength());
  if (end > start) {
    setSelection(start, end - start);
  } else {
    setCursorPosition(start);
  }
}

void TextBoxEdit::TakeFromView() {
  if (syncing_) return;
  const QScopedValueRollback guard(syncing_, true);
  const QString shown = text();
  if (shown != QString::fromStdString(model_.Text())) model_.SetText(shown.toStdString());
  const int start = hasSelectedText() ? selectionStart() : cursorPosition();
  const int end = hasSelectedText() ? selectionEnd() : start;
  model_.SetSelStart(CharacterIndex(shown, start));
  model_.SetSelLength(CharacterIndex(shown, end) - CharacterIndex(shown, start));
}

}  // namespace linkloom
