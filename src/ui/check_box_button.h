#pragma once

// A check box bound to a CheckBox of the field model, both ways. It shows
// all three values (2 greyed), but a click only ever gives 0 or 1: a checked
// box becomes unchecked, any other becomes checked.

#include <QCheckBox>

namespace linkloom {

class CheckBox;

class CheckBoxButton : public QCheckBox {
  Q_OBJECT

 public:
  CheckBoxButton(const QString& caption, CheckBox& model, QWidget* parent);

 protected:
  void nextCheckState() override;

 private:
  void ShowModel();
  void TakeFromView();

  CheckBox& model_;
  bool syncing_ = false;
};

}  // namespace linkloom
