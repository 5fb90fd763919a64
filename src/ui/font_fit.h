#pragma once

// The window's font is chosen so that every caption shows whole in its box:
// the desktop's font, made smaller until all of them fit.

#include <QFont>
#include <QStringList>
#include <functional>

class QWidget;

namespace linkloom {

// The object names of the widgets of `window` whose captions do not show
// whole with the fonts they have now: check boxes, buttons, frames and
// labels wider or taller than their boxes or reaching out of their
// container, and tabs wider than their strip or covered by a panel.
QStringList CaptionsCutOff(const QWidget& window);

// Tries `font` at its own size and then half a point smaller each time,
// down to 6 points, handing each size to `apply`, until every caption of
// `window` shows whole. Returns the font it stopped at.
QFont FitWindowFont(const QWidget& window, QFont font,
                    const std::function<void(const QFont&)>& apply);

}  // namespace linkloom
