/*
 * Fills a combo box from the drive table once, then carries the chosen drive between box and
 * model, with syncing_ keeping one side's change from coming back as a new one.
 */
#include "ui/drive_combo.h"

#include <QScopedValueRollback>
#include <QStyle>

#include "form/fields.h"

namespace linkloom {

DriveCombo::DriveCombo(DriveList& model, QWidget* parent) : QComboBox(parent), model_(model) {
  const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
  for (const std::string& drive : model_.drives().drives()) {
    // The drive's own bytes travel with the item; the text is for showing.
    addItem(icon, QString::fromStdString(drive), QByteArray::fromStdString(drive));
  }
  model_.Change.Connect([this] { ShowModel(); });
  // Connected after the items are added: adding the first one changes the current index, which
  // would otherwise set the model's drive.
  connect(this, &QComboBox::currentIndexChanged, this, &DriveCombo::TakeFromView);
  ShowModel();
}

void DriveCombo::ShowModel() {
  if (syncing_) return;
  const QScopedValueRollback guard(syncing_, true);
  setCurrentIndex(findData(QByteArray::fromStdString(model_.Drive())));
}

void DriveCombo::TakeFromView() {
  if (syncing_) return;
  bool refused = false;
  {
    const QScopedValueRollback guard(syncing_, true);
    refused = !model_.SetDrive(currentData().toByteArray().toStdString()).ok();
  }
  // Must follow the guard's scope, since ShowModel does nothing while syncing_ is set.
  if (refused) ShowModel();
}

}  // namespace linkloom
