// Renders each tab of the window, as it looks at a first start, to a PNG
// file: linkloom_screenshots HOME OUTPUT_FOLDER. HOME becomes the home and
// working folder and holds the settings store, so that no real settings are
// read or written; its Favorites folder, if any, is what the lists show.

#include <QApplication>
#include <QDir>
#include <QTabBar>
#include <cstdlib>
#include <iostream>

#include "cli/exit_status.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/file_system.h"
#include "ui/frm_url.h"
#include "ui/qt_message_boxes.h"

namespace {

constexpr const char* kTabFiles[] = {"tab-1-file-information.png", "tab-2-html-options.png",
                                     "tab-3-about.png"};

// Points HOME, the settings and the working folder at `home`.
bool UseHome(const char* home) {
  const QByteArray config = QByteArray(home) + "/.config";
  return qputenv("HOME", home) && qputenv("XDG_CONFIG_HOME", config) &&
         QDir::setCurrent(QString::fromLocal8Bit(home));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || argv[1][0] != '/') {
    std::cerr << "usage: linkloom_screenshots HOME OUTPUT_FOLDER (HOME an absolute path)\n";
    return linkloom::kExitUsage;
  }
  const QString output = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  if (!UseHome(argv[1])) {
    std::cerr << "linkloom_screenshots: cannot use " << argv[1] << " as the home folder\n";
    return linkloom::kExitNotWritten;
  }
  QApplication app(argc, argv);
  linkloom::SystemFileSystem fs;
  linkloom::DriveTable drives;
  linkloom::QtMessageBoxes message_boxes;
  linkloom::SystemClock clock;
  linkloom::frmURL window(linkloom::WindowServices{fs, drives, message_boxes, clock, {}});
  window.show();
  auto* tabs = window.findChild<QTabBar*>();
  for (int tab = 0; tab < 3; ++tab) {
    tabs->setCurrentIndex(tab);
    const QString file = output + QLatin1Char('/') + QLatin1String(kTabFiles[tab]);
    if (!window.grab().save(file)) {
      std::cerr << "linkloom_screenshots: cannot write " << file.toStdString() << '\n';
      return linkloom::kExitNotWritten;
    }
    std::cout << "Wrote " << file.toStdString() << '\n';
  }
  return 0;
}
