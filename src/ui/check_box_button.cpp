/*
 * Keeps a check box and its model's number in step. A model change runs ShowModel and a view
 * change runs TakeFromView; both hold syncing_ while they write, so the echo of one direction does
 * not start the other.
 */
#include "ui/check_box_button.h"

#include <QScopedValueRollback>

#include "form/fields.h"

namespace linkloom {
namespace {

Qt::CheckState StateOf(int value) {
  switch (value) {
    case 1:
      return Qt::Checked;
    case 2:
      return Qt::PartiallyChecked;
    // Any number other than 1 or 2 shows as unchecked.
    default:
      return Qt::Unchecked;
  }
}

int ValueOf(Qt::CheckState state) {
  switch (state) {
    case Qt::Checked:
      return 1;
    case Qt::PartiallyChecked:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

CheckBoxButton::CheckBoxButton(const QString& caption, CheckBox& model, QWidget* parent)
    : QCheckBox(caption, parent), model_(model) {
  setTristate(true);
  model_.changed.Connect([this] { ShowModel(); });
  connect(this, &QCheckBox::stateChanged, this, &CheckBoxButton::TakeFromView);
  ShowModel();
}

// Qt's own version would step a three-state box through the partial state as well.
void CheckBoxButton::nextCheckState() {
  setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void CheckBoxButton::ShowModel() {
  if (syncing_) return;
  const QScopedValueRollback guard(syncing_, true);
  setCheckState(StateOf(model_.Value()));
}

void CheckBoxButton::TakeFromView() {
  if (syncing_) return;
  const QScopedValueRollback guard(syncing_, true);
  (void)model_.SetValue(ValueOf(checkState()));
}

}  // namespace linkloom
