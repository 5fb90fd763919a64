#pragma once

// What frmURL does on its events, whichever toolkit draws it: the start-up
// after centring, the text fields' selection, OK with the completion prompt
// after it, the quit sequence's save, and the About icon. Each window binds
// its controls to fields() and calls these from its handlers; what is left
// to the window is its own: centring, raising panels, closing itself, and
// the pointer on screen.

#include <string>

#include "form/fields.h"
#include "platform/clock.h"
#include "settings/settings_session.h"
#include "window/generator.h"

namespace linkloom {

// What a window does after OK.
enum class AfterRun {
  kStay,   // for another run: the prompt's Yes, no answer, or a message instead of it
  kClose,  // the prompt's No: the quit sequence has saved what it should; close
};

class FrmUrlEvents {
 public:
  // `settings_path` names the settings store (see SettingsSession); empty
  // for its usual place.
  FrmUrlEvents(FileSystem& fs, DriveTable& drives, MessageBoxService& message_boxes, Clock& clock,
               const std::string& settings_path);

  Fields& fields() { return fields_; }

  // Start-up, once the window is centred: each folder list follows its drive
  // list, then the settings load, whose drives may move the folder lists at
  // once, and the values the command line stored beside them (the kinds of
  // shortcut file, the page's style, the order, the exclude patterns, the
  // depth, the columns and the style sheet) are read for the runs. Nothing
  // here shows a message.
  void Form_Load();

  // A text field got the focus: 50 characters from the caret are selected.
  static void TextBox_GotFocus(TextBox& field);
  // A click in a text field: its first 50 characters are selected.
  static void TextBox_Click(TextBox& field);

  // OK: the generation command, then the completion prompt; when the page
  // could not be written, why, instead of the prompt. No runs the quit
  // sequence's save and asks the window to close.
  AfterRun cmdGrab_Click();
  // The quit sequence's first step (after No, or Exit): the settings are
  // stored when "Save these settings." is checked; quietly not when they
  // cannot be. The window then closes itself.
  void SaveOnQuit();
  void Image1_Click();

 private:
  AfterRun CompletionPrompt();

  Fields fields_;
  Generator generator_;
  SettingsSession settings_;
};

}  // namespace linkloom
