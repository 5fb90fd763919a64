#pragma once

// What each window test builds: a window of its own on a temporary tree.
//
// Two drives are made of temporary folders, "a" and "b" (with "/" before
// them); the program's working folder is a/work. HOME is a/home, whose
// Favorites folder, the default for both folder lists, holds the shortcuts
// A and B and the subfolders News (with the shortcut D) and software. The
// settings store is a file of its own, and XDG_CONFIG_HOME points beside it,
// so no real settings are read or written.

#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/drives.h"
#include "testing/test_support.h"
#include "ui/frm_url.h"

class QWidget;

namespace linkloom {

class WindowFixture {
 public:
  WindowFixture();
  ~WindowFixture();

  // Builds the window, which runs its start-up, shows it and waits until it
  // is the active window.
  frmURL& Open();
  frmURL& window() { return *window_; }

  // The window's widget named `name` (a name from the layout table).
  template <typename Widget = QWidget>
  Widget* Find(const QString& name) const {
    return window_->findChild<Widget*>(name);
  }

  // Stores settings before the window opens: the settings of a first start,
  // with `edit` applied to them. The drive lists do not move the folder
  // lists here, so a stored drive may differ from a stored folder's drive.
  void StoreSettings(const std::function<void(Fields&)>& edit);
  // Every stored setting by its name.
  std::map<std::string, std::string> StoredSettings();

  // Brings panel `tab` (1 to 3) to the front by clicking its tab.
  void ClickTab(int tab);
  // The object name of the widget with the focus; the tab strip's row of
  // tabs answers for "TabStrip1".
  QString FocusName() const;
  // The name and value of every field widget, to compare before and after.
  QStringList FieldValues() const;

  testing::TempDir root;
  const std::string drive_a = root / "a";
  const std::string drive_b = root / "b";
  const std::string home = drive_a + "/home";
  const std::string favorites = home + "/Favorites";
  const std::string store_path = root / "config/linkloom/registry.db";
  DriveTable drives;
  testing::FaultyFileSystem fs;
  testing::ScriptedMessageBoxes boxes;
  testing::FixedClock clock;

 private:
  WindowServices Services();

  testing::ScopedEnvironment environment_;
  std::unique_ptr<frmURL> window_;
};

// A shortcut file's text for the address `url`.
std::string ShortcutTo(const std::string& url);

}  // namespace linkloom
