// The generation run through the window, on Qt's offscreen platform: the
// fields set as `linkloom generate TREE -o PAGE --subdirs --no-target
// --no-index --no-table` sets them, OK pressed, the prompt answered Yes.
//
//   linkloom_window_bench TREE PAGE RUNS
//
// Prints "run_ms=T" for each of RUNS runs: from the press of OK until the
// window has handled every event that followed. The first run is timed too,
// as a user's first press of OK would be.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "form/message_box.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/file_system.h"
#include "ui/frm_url.h"

namespace linkloom {
namespace {

// Answers Yes to every prompt and keeps the last one shown.
class YesMessageBoxes : public MessageBoxService {
 public:
  MessageAnswer Show(const std::string& text, MessageCode code, const std::string&) override {
    last_text = text;
    last_code = code;
    return MessageAnswer::kYes;
  }

  std::string last_text;
  std::optional<MessageCode> last_code;
};

bool SetFields(Fields& fields, const std::string& tree, const std::filesystem::path& page) {
  fields.txtHTML.SetText(page.filename().string());
  return fields.dirURL.SetPath(tree).ok() &&
         fields.dirHTML.SetPath(page.parent_path().string()).ok() &&
         fields.chkSubDir.SetValue(1).ok() && fields.chkTarget.SetValue(0).ok() &&
         fields.chkName.SetValue(0).ok() && fields.chkTable.SetValue(0).ok();
}

// Presses OK and returns how long the window took, or a negative time when
// the run did not end at the completion prompt.
double TimedRun(QPushButton& ok, YesMessageBoxes& boxes) {
  boxes.last_code.reset();
  const auto start = std::chrono::steady_clock::now();
  ok.click();
  QCoreApplication::processEvents();
  const auto end = std::chrono::steady_clock::now();
  if (boxes.last_code != MessageCode::kQuestionYesNo) return -1;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

int Run(const std::string& tree, const std::filesystem::path& page, int runs) {
  PosixFileSystem fs;
  DriveTable drives;
  YesMessageBoxes boxes;
  SystemClock clock;
  frmURL window(WindowServices{fs, drives, boxes, clock, {}});
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) std::cerr << "window_bench: window not exposed\n";
  if (!SetFields(window.fields(), tree, page)) {
    std::cerr << "window_bench: cannot show " << tree << " or " << page << '\n';
    return 1;
  }
  auto* ok = window.findChild<QPushButton*>(QStringLiteral("cmdGrab"));
  for (int run = 0; run < runs; ++run) {
    const double ms = TimedRun(*ok, boxes);
    if (ms < 0) {
      std::cerr << "window_bench: the run ended with: " << boxes.last_text << '\n';
      return 1;
    }
    std::cout << "run_ms=" << ms << std::endl;
  }
  return 0;
}

}  // namespace
}  // namespace linkloom

int main(int argc, char** argv) {
  if (argc != 4 || std::atoi(argv[3]) < 1) {
    std::cerr << "usage: linkloom_window_bench TREE PAGE RUNS\n";
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return linkloom::Run(std::filesystem::absolute(argv[1]).string(),
                       std::filesystem::absolute(argv[2]), std::atoi(argv[3]));
}
