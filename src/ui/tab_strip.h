#pragma once

// TabStrip1: a row of tabs over a framed client area. Unlike QTabWidget it
// owns no pages: the window's panels lie over its client area, and selecting
// a tab only reports the click so that the window can raise a panel.

#include <QWidget>

class QTabBar;

namespace linkloom {

class TabStrip : public QWidget {
  Q_OBJECT

 public:
  TabStrip(const QStringList& captions, QWidget* parent);

  // The selected tab, counted from 1.
  int SelectedIndex() const;
  QTabBar* tabs() const { return tabs_; }
  // The height of the row of tabs, where the client area begins.
  int TabRowHeight() const;

 signals:
  // The selected tab changed, by mouse or keyboard.
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void PlaceTabs();

  QTabBar* tabs_;
};

}  // namespace linkloom
