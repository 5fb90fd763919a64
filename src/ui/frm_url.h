#pragma once

// frmURL, the program's one window: a tab strip with three panels (the
// folders, the page options, About), OK, Exit and "Save these settings.".
// Its widgets are bound to the field model, which the generation and the
// settings read and write; its handlers move values and call them.

#include <QWidget>
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "form/fields.h"
#include "ui/window_placement.h"
#include "window/frm_url_events.h"

class QPushButton;

namespace linkloom {

class ClickableImage;
class TabStrip;

// What the window works on, owned by whoever makes the window.
struct WindowServices {
  FileSystem& fs;
  DriveTable& drives;
  MessageBoxService& message_boxes;
  Clock& clock;
  std::string settings_path;  // the settings store's file; empty for its usual place
};

class frmURL : public QWidget {
  Q_OBJECT

 public:
  // Builds the window and runs its start-up: centring and the settings load.
  explicit frmURL(const WindowServices& services);
  ~frmURL() override;

  Fields& fields() { return events_.fields(); }

 protected:
  // Enter that no field takes presses the default button, cmdGrab.
  void keyPressEvent(QKeyEvent* event) override;
  // Centres the window again once the window manager's frame is known.
  bool event(QEvent* event) override;
  // Hands the default button's look to cmdExit while it has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Layout (frm_url_layout.cpp), built from the layout table of the form
  // layer (form/frm_url_layout.h).
  void createWindow();
  void createControls();
  void setTabOrderChain();
  void setAccessKeyTargets();
  void chooseFont();
  void applyFont(const QFont& font);
  // The control named `name` in the layout table.
  template <typename Widget = QWidget>
  Widget* control(std::string_view name) const;

  // Behaviour (frm_url.cpp).
  void connectHandlers();
  void Form_Load();
  void Centre();
  void CentreByFrame();
  void TabStrip1_Click();
  void cmdGrab_Click();
  void cmdExit_Click();
  void Close();
  void ShowPointer();

  FrmUrlEvents events_;
  bool busy_pointer_shown_ = false;
  WindowCentring centring_;

  // Every control by its name in the layout table.
  std::map<std::string_view, QWidget*, std::less<>> controls_;
  // The controls the handlers use.
  TabStrip* TabStrip1 = nullptr;
  std::array<QWidget*, 3> pctStuff{};
  ClickableImage* Image1 = nullptr;
  QPushButton* cmdGrab = nullptr;
  QPushButton* cmdExit = nullptr;
};

template <typename Widget>
Widget* frmURL::control(std::string_view name) const {
  return qobject_cast<Widget*>(controls_.at(name));
}

}  // namespace linkloom
