/*
 * Finds captions that do not show whole and shrinks the window's font until none are left or the
 * smallest size is reached. FitWindowFont hands a size to the caller's apply, then CaptionsCutOff
 * measures the widgets again, so apply must have set the fonts by the time it returns. CaptionFits
 * picks the measurement by widget class.
 */
#include "ui/font_fit.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>

#include "ui/auto_size_label.h"
#include "ui/tab_strip.h"

namespace linkloom {
namespace {

constexpr qreal kSmallestPoints = 6.0;

// True also before the window itself is on screen, as long as nothing between the widget and the
// window is hidden, so fitting can run before the first show.
bool Shown(const QWidget& widget, const QWidget& window) { return widget.isVisibleTo(&window); }

bool InsideParent(const QWidget& widget) {
  return widget.parentWidget() == nullptr ||
         widget.parentWidget()->rect().contains(widget.geometry());
}

// An auto-size label grows with its caption; it must not grow into the
// controls beside it.
bool ClearOfSiblings(const QWidget& widget) {
  if (qobject_cast<const AutoSizeLabel*>(&widget) == nullptr) return true;
  for (const QObject* child : widget.parentWidget()->children()) {
    const auto* sibling = qobject_cast<const QWidget*>(child);
    if (sibling == nullptr || sibling == &widget || sibling->isHidden()) continue;
    if (sibling->geometry().intersects(widget.geometry())) return false;
  }
  return true;
}

bool TextFits(const QWidget& widget, const QString& text, int room) {
  // TextShowMnemonic leaves the ampersand of an access key out of the measured width.
  const QSize size = widget.fontMetrics().size(Qt::TextShowMnemonic, text);
  return size.width() <= room && size.height() <= widget.height();
}

bool ButtonFits(const QPushButton& button) {
  const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button);
  // The margin is taken off both sides: a button 80 wide with a margin of 4 leaves 72 for its
  // text.
  return TextFits(button, button.text(), button.width() - 2 * margin);
}

bool CheckBoxFits(const QCheckBox& box) {
  return box.sizeHint().width() <= box.width() && box.fontMetrics().height() <= box.height();
}

bool LabelFits(const QLabel& label) {
  // A label showing a picture has no caption to cut off.
  if (!label.pixmap().isNull()) return true;
  // Wrapped text is limited by height: the lines it needs at the present width must fit the box.
  if (label.wordWrap()) return label.heightForWidth(label.width()) <= label.height();
  return label.sizeHint().width() <= label.width() &&
         label.fontMetrics().height() <= label.height();
}

// The row of tabs fits the strip's width and no sibling lying over the
// strip (a panel) covers it.
bool TabsFit(const TabStrip& strip) {
  if (strip.tabs()->sizeHint().width() > strip.width()) return false;
  const int row_bottom = strip.y() + strip.TabRowHeight();
  for (const QObject* child : strip.parentWidget()->children()) {
    const auto* sibling = qobject_cast<const QWidget*>(child);
    if (sibling == nullptr || sibling == &strip || sibling->isHidden()) continue;
    // Panels may lie over the strip's page area, but not its tabs: with the strip at y 10 and a
    // row 20 tall, a sibling at 30 passes and one at 29 fails.
    if (sibling->geometry().intersects(strip.geometry()) && sibling->y() < row_bottom) return false;
  }
  return true;
}

bool CaptionFits(const QWidget& widget) {
  if (const auto* box = qobject_cast<const QCheckBox*>(&widget)) return CheckBoxFits(*box);
  if (const auto* button = qobject_cast<const QPushButton*>(&widget)) return ButtonFits(*button);
  if (const auto* frame = qobject_cast<const QGroupBox*>(&widget)) {
    return frame->minimumSizeHint().width() <= frame->width();
  }
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    // An auto-size label matches its own caption, so it is the checks against its container and
    // siblings that can fail it.
    return LabelFits(*label) && InsideParent(*label) && ClearOfSiblings(*label);
  }
  if (const auto* strip = qobject_cast<const TabStrip*>(&widget)) return TabsFit(*strip);
  return true;
}

}  // namespace

QStringList CaptionsCutOff(const QWidget& window) {
  QStringList cut_off;
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (Shown(*widget, window) && !CaptionFits(*widget)) cut_off << widget->objectName();
  }
  return cut_off;
}

QFont FitWindowFont(const QWidget& window, QFont font,
                    const std::function<void(const QFont&)>& apply) {
  // A font set in pixels reports a point size of -1; QFontInfo then gives the size of the font in
  // use.
  const qreal start = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
  for (qreal size = start;; size -= 0.5) {
    font.setPointSizeF(size);
    apply(font);
    // The size test comes first, so the last size is returned whether or not the captions fit.
    // From 9 points the sizes run 9, 8.5 and so on to 6, where 5.5 would fall below the limit. A
    // font that starts under 6 is applied once, unchanged in size.
    if (size - 0.5 < kSmallestPoints || CaptionsCutOff(window).isEmpty()) return font;
  }
}

}  // namespace linkloom
