#pragma once

// A drive list bound to a DriveList of the field model, both ways: it lists
// the drives of the drive table by their texts and shows the model's drive;
// choosing another drive sets the model's drive, which raises its Change.

#include <QComboBox>

namespace linkloom {

class DriveList;

class DriveCombo : public QComboBox {
  Q_OBJECT

 public:
  DriveCombo(DriveList& model, QWidget* parent);

 private:
  void ShowModel();
  void TakeFromView();

  DriveList& model_;
  bool syncing_ = false;
};

}  // namespace linkloom
