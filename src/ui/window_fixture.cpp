/*
 * Sets up the temporary tree, the settings store and the window of a window test, and reads the
 * window's state back as plain strings. The constructor writes the tree. StoreSettings is for use
 * before Open, and the methods that look into the window need Open to have run. Settings reach a
 * later window through the store file, while the file system, drives, message boxes and clock are
 * handed to it by Services.
 */
#include "ui/window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "settings/settings_session.h"
#include "ui/tab_strip.h"

namespace linkloom {
namespace {

void MakeTree(const WindowFixture& f) {
  testing::MakeFolder(f.drive_a + "/work");
  testing::MakeFolder(f.drive_b);
  testing::WriteFile(f.favorites + "/A.url", ShortcutTo("http://a.example/"));
  testing::WriteFile(f.favorites + "/B.url", ShortcutTo("http://b.example/"));
  testing::WriteFile(f.favorites + "/News/D.url", ShortcutTo("ftp://d.example/"));
  testing::MakeFolder(f.favorites + "/software");
}

}  // namespace

std::string ShortcutTo(const std::string& url) {
  return "[InternetShortcut]\r\nURL=" + url + "\r\n";
}

WindowFixture::WindowFixture()
    : drives({drive_a, drive_b}, drive_a + "/work"),
      environment_({{"HOME", home}, {"XDG_CONFIG_HOME", root / "config"}}) {
  MakeTree(*this);
}

// The window goes first, while the services and the environment it was given still exist.
WindowFixture::~WindowFixture() { window_.reset(); }

WindowServices WindowFixture::Services() {
  return WindowServices{fs, drives, boxes, clock, store_path};
}

frmURL& WindowFixture::Open() {
  window_ = std::make_unique<frmURL>(Services());
  window_->show();
  // A window that stays inactive gives only a warning, and the test goes on.
  if (!QTest::qWaitForWindowActive(window_.get())) qWarning("the window did not become active");
  return *window_;
}

void WindowFixture::StoreSettings(const std::function<void(Fields&)>& edit) {
  Fields fields(fs, drives, boxes);
  SettingsSession settings(store_path);
  // Loaded first, so that whatever `edit` leaves alone is saved as it was loaded.
  settings.LoadInto(fields);
  edit(fields);
  const Status saved = settings.SaveFrom(fields);
  // QVERIFY2 returns from this function only: the calling test records the failure but runs on.
  QVERIFY2(saved.ok(), saved.reason().c_str());
}

std::map<std::string, std::string> WindowFixture::StoredSettings() {
  std::map<std::string, std::string> stored;
  // Qualified because the plain name finds this method here.
  const linkloom::StoredSettings all = SettingsSession(store_path).ReadAll();
  for (const auto& [name, value] : all.values()) {
    stored[name] = value.value_or("(missing)");
  }
  return stored;
}

void WindowFixture::ClickTab(int tab) {
  QTabBar* tabs = Find<TabStrip>(QStringLiteral("TabStrip1"))->tabs();
  // tabRect counts from 0, so tab 1 clicks the middle of tabRect(0).
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab - 1).center());
}

QString WindowFixture::FocusName() const {
  const QWidget* focus = window_->focusWidget();
  if (focus == nullptr) return QString();
  if (qobject_cast<const TabStrip*>(focus->parentWidget()))
    return focus->parentWidget()->objectName();
  return focus->objectName();
}

QStringList WindowFixture::FieldValues() const {
  QStringList values;
  for (const QLineEdit* edit : window_->findChildren<QLineEdit*>()) {
    values << edit->objectName() + "=" + edit->text();
  }
  for (const QCheckBox* box : window_->findChildren<QCheckBox*>()) {
    values << box->objectName() + "=" + QString::number(box->checkState());
  }
  for (const QComboBox* list : window_->findChildren<QComboBox*>()) {
    values << list->objectName() + "=" + list->currentText();
  }
  for (const QTreeWidget* list : window_->findChildren<QTreeWidget*>()) {
    // Needs a current item in every tree; the item's stored data is compared, not its shown text.
    values << list->objectName() + "=" + list->currentItem()->data(0, Qt::UserRole).toString();
  }
  return values;
}

}  // namespace linkloom
