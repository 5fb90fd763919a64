#pragma once

// The Qt widget for each control of the window's layout: the widget class of
// its kind, bound to its field, named, placed at its rectangle in its
// container, with its caption, colours and visibility. The window sets the
// fonts, the tab order and the access keys' targets once every control is
// made.

#include <QString>

#include "form/fields.h"
#include "form/frm_url_layout.h"

class QWidget;

namespace linkloom {

// Makes the widget for `row` inside `container`, owned by it. A control that
// shows a field is bound to the field of its name in `fields`; a text box
// with a caption sets its field's text to it first.
QWidget* CreateControl(const ControlRow& row, QWidget* container, Fields& fields);

// What the control shows as its caption: the layout's, or the program's own
// text where the layout leaves it to the program.
QString CaptionOf(const ControlRow& row);

// The widget that takes the focus for `control`: the control itself or, for
// a tab strip, its row of tabs; null when it takes none from the Tab key.
QWidget* TabFocusTarget(QWidget* control);

}  // namespace linkloom
