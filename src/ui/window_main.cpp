#include "ui/window_main.h"

#include <QApplication>
#include <iostream>

#include "cli/exit_status.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/file_system.h"
#include "ui/frm_url.h"
#include "ui/program_icon.h"
#include "ui/qt_message_boxes.h"

namespace linkloom {

int RunWindow(int& argc, char** argv) {
  QApplication app(argc, argv);
  // Qt has taken its own options out; anything left is not for the window.
  if (argc > 1) {
    std::cerr << "linkloom: unknown option " << argv[1] << "\nRun 'linkloom --help' for more.\n";
    return kExitUsage;
  }
  QApplication::setWindowIcon(ProgramIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral("linkloom"));

  SystemFileSystem fs;
  DriveTable drives;
  QtMessageBoxes message_boxes;
  // A SOURCE_DATE_EPOCH that is no time is quietly left aside.
  std::optional<std::int64_t> fixed_time;
  if (!SourceDateEpoch(&fixed_time).ok()) fixed_time.reset();
  SystemClock clock(fixed_time);
  frmURL window(WindowServices{fs, drives, message_boxes, clock, {}});
  message_boxes.set_parent(&window);
  window.show();
  return QApplication::exec();
}

}  // namespace linkloom
