#pragma once

// Small steps the window's layout repeats: naming a control after its name
// in the layout table, placing it, colouring its text.

#include <QPalette>
#include <QRect>
#include <QString>
#include <QWidget>

namespace linkloom {

template <typename Widget>
Widget* Named(Widget* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

template <typename Widget>
Widget* Place(Widget* widget, const QString& name, const QRect& box) {
  widget->setGeometry(box);
  return Named(widget, name);
}

inline void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

}  // namespace linkloom
