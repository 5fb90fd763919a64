#pragma once

// frmURL, the program's one window: a tab strip with three panels (the
// folders, the page options, About), OK, Exit and "Save these settings.".
// Its widgets are bound to the field model, which the generation and the
// settings read and write; its handlers move values and call them.

#include <QWidget>
#include <array>
#include <map>
#include <string>

#include "form/fields.h"
#include "gen/generator.h"
#include "settings/settings_session.h"
#include "ui/window_placement.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace linkloom {

class CheckBoxButton;
class ClickableImage;
class DriveCombo;
class FolderListView;
class TabStrip;
class TextBoxEdit;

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

  Fields& fields() { return fields_; }

 protected:
  // Enter that no field takes presses the default button, cmdGrab.
  void keyPressEvent(QKeyEvent* event) override;
  // Centres the window again once the window manager's frame is known.
  bool event(QEvent* event) override;
  // Hands the default button's look to cmdExit while it has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Layout (frm_url_layout.cpp, frm_url_about.cpp).
  void createWindow();
  void createTabStrip();
  void createPanels();
  QGroupBox* createFrame(int index, const QString& caption, const QRect& box, QWidget* panel);
  QLabel* createLabel(int index, const QString& caption, const QRect& box, QWidget* frame);
  TextBoxEdit* createTextBox(const char* name, TextBox& model, const QRect& box, QWidget* parent);
  void createFolderPanel();
  void createOptionsPanel();
  void createAboutPanel();
  void createButtons();
  void createHiddenField();
  void setTabOrderChain();
  void chooseFont();
  void applyFont(const QFont& font);

  // Behaviour (frm_url.cpp).
  void connectHandlers();
  void Form_Load();
  void Centre();
  void CentreByFrame();
  void TabStrip1_Click();
  void TextBox_GotFocus(TextBox& field);
  void TextBox_Click(TextBox& field);
  void cmdGrab_Click();
  void cmdExit_Click();
  void Image1_Click();
  void CompletionPrompt();
  void QuitSequence();
  void ShowPointer();

  Fields fields_;
  Generator generator_;
  SettingsSession settings_;
  bool busy_pointer_shown_ = false;
  WindowCentring centring_;

  TabStrip* TabStrip1 = nullptr;
  std::array<QWidget*, 3> pctStuff{};
  std::array<QGroupBox*, 4> Frame1{};
  std::map<int, QLabel*> Label1;
  QLabel* Label = nullptr;  // Label(5), "Filename:"
  ClickableImage* Image1 = nullptr;
  DriveCombo* Drive1 = nullptr;
  DriveCombo* Drive2 = nullptr;
  FolderListView* dirURL = nullptr;
  FolderListView* dirHTML = nullptr;
  TextBoxEdit* txtHTML = nullptr;
  TextBoxEdit* txtTitle = nullptr;
  TextBoxEdit* txtPicture = nullptr;
  TextBoxEdit* txtColor = nullptr;
  TextBoxEdit* txtText = nullptr;
  TextBoxEdit* txtLink = nullptr;
  TextBoxEdit* txtVlink = nullptr;
  TextBoxEdit* txtDummy = nullptr;
  CheckBoxButton* chkSubDir = nullptr;
  CheckBoxButton* chkTarget = nullptr;
  CheckBoxButton* chkName = nullptr;
  CheckBoxButton* chkTable = nullptr;
  CheckBoxButton* chkSave = nullptr;
  QPushButton* cmdGrab = nullptr;
  QPushButton* cmdExit = nullptr;
};

}  // namespace linkloom
