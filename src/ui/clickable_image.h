#pragma once

// Image1: a picture that reports clicks and never takes the focus.

#include <QLabel>

namespace linkloom {

class ClickableImage : public QLabel {
  Q_OBJECT

 public:
  explicit ClickableImage(QWidget* parent);

 signals:
  void Click();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace linkloom
