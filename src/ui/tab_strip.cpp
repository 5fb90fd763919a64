/*
 * Draws a tab row with a frame beneath it and passes the tab bar's changes on as Click. The row's
 * height comes from the tab bar's size hint, which both the placing of the bar and the painting of
 * the frame use, so the two stay in step.
 */
#include "ui/tab_strip.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace linkloom {

TabStrip::TabStrip(const QStringList& captions, QWidget* parent)
    : QWidget(parent), tabs_(new QTabBar(this)) {
  tabs_->setObjectName(QStringLiteral("TabStrip1.tabs"));
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(false);
  tabs_->setElideMode(Qt::ElideNone);
  tabs_->setDrawBase(false);
  for (const QString& caption : captions) tabs_->addTab(caption);
  setFocusProxy(tabs_);
  // Connected after the tabs are added, so the first one becoming current emits no Click.
  connect(tabs_, &QTabBar::currentChanged, this, &TabStrip::Click);
  PlaceTabs();
}

// With no tabs currentIndex() is -1, so this gives 0.
int TabStrip::SelectedIndex() const { return tabs_->currentIndex() + 1; }

int TabStrip::TabRowHeight() const { return tabs_->sizeHint().height(); }

void TabStrip::paintEvent(QPaintEvent*) {
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.shape = QTabBar::RoundedNorth;
  frame.tabBarSize = tabs_->size();
  frame.tabBarRect = tabs_->geometry();
  const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
  // The frame starts slightly under the tabs: a row of 30 with an overlap of 2 puts its top at 28.
  frame.rect = rect().adjusted(0, TabRowHeight() - overlap, 0, 0);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

void TabStrip::resizeEvent(QResizeEvent*) { PlaceTabs(); }

void TabStrip::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) PlaceTabs();
  QWidget::changeEvent(event);
}

void TabStrip::PlaceTabs() {
  tabs_->setGeometry(0, 0, width(), TabRowHeight());
  update();
}

}  // namespace linkloom
