#pragma once

// The model of the window's fields. The generation and the settings read and
// write the window only through these objects; the Qt window binds its widgets
// to them, and the command line fills them from its options.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "form/message_box.h"
#include "platform/drives.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace linkloom {

// Callbacks run, in the order they were connected, when something changes.
class Signal {
 public:
  void Connect(std::function<void()> slot) { slots_.push_back(std::move(slot)); }
  void Emit() const {
    for (const auto& slot : slots_) slot();
  }

 private:
  std::vector<std::function<void()>> slots_;
};

// A one-line text field. The selection counts characters, not bytes.
class TextBox {
 public:
  // `max_length` is the most characters the user may type; 0 for no limit.
  // It limits typing only, as it does in the window: the program may set
  // any text.
  explicit TextBox(std::size_t max_length = 0) : max_length_(max_length) {}

  const std::string& Text() const { return text_; }
  // Sets the text and puts the caret at its start with nothing selected.
  void SetText(std::string text);
  std::size_t MaxLength() const { return max_length_; }

  std::size_t SelStart() const { return sel_start_; }
  std::size_t SelLength() const { return sel_length_; }
  // Moves the caret, at most to the end of the text; the selection empties.
  void SetSelStart(std::size_t start);
  // Selects from the caret onward, at most to the end of the text.
  void SetSelLength(std::size_t length);

  Signal changed;  // text or selection

 private:
  std::string text_;
  std::size_t max_length_;
  std::size_t sel_start_ = 0;
  std::size_t sel_length_ = 0;
};

// A check box: 0 unchecked, 1 checked, 2 greyed.
class CheckBox {
 public:
  int Value() const { return value_; }
  // Refuses any value but 0, 1 and 2, keeping the one it has.
  Status SetValue(int value);

  Signal changed;

 private:
  int value_ = 0;
};

// A folder list: shows one folder and lists that folder's subfolders.
class FolderList {
 public:
  // Starts at the current folder of the current drive.
  FolderList(FileSystem& fs, DriveTable& drives);

  // The full path of the folder shown, with no "/" at the end unless it is
  // the root. Names keep the spelling they were set with; links are not
  // resolved.
  const std::string& Path() const { return path_; }

  // Shows the absolute `folder` and lists its subfolders. On failure the
  // list keeps showing what it showed.
  Status SetPath(const std::string& folder);
  // Shows the current folder of the drive named by `drive` (a drive text).
  Status SetPathToDrive(const std::string& drive);

  std::size_t ListCount() const { return subfolders_.size(); }
  // The full path of subfolder k, 0 <= k < ListCount(), in listing order.
  const std::string& List(std::size_t k) const { return subfolders_.at(k); }
  // The identity of the folder shown.
  FolderId id() const { return id_; }

  Signal changed;

 private:
  FileSystem& fs_;
  DriveTable& drives_;
  std::string path_;
  std::vector<std::string> subfolders_;
  FolderId id_;
};

// A drive list: shows one drive of the drive table.
class DriveList {
 public:
  // Starts at the current drive.
  explicit DriveList(const DriveTable& drives);

  const std::string& Drive() const { return drive_; }
  // Selects the drive that `text` names; refuses text that names no drive.
  // Raises Change when the drive shown changes, whoever sets it.
  Status SetDrive(const std::string& text);
  const DriveTable& drives() const { return drives_; }

  Signal Change;

 private:
  const DriveTable& drives_;
  std::string drive_;
};

enum class MousePointer { kDefault, kHourglass };

// The window's mouse pointer, as the program sets it.
class Pointer {
 public:
  MousePointer Get() const { return pointer_; }
  void Set(MousePointer pointer);

  Signal changed;

 private:
  MousePointer pointer_ = MousePointer::kDefault;
};

// Every field of the window that the program's logic reads or writes.
struct Fields {
  Fields(FileSystem& fs, DriveTable& drives, MessageBoxService& message_boxes);

  // Each text box limits typing as the window's layout says.
  TextBox txtHTML, txtTitle, txtPicture;
  TextBox txtColor, txtText, txtLink, txtVlink;
  TextBox txtDummy;
  CheckBox chkSubDir, chkTarget, chkName, chkTable, chkSave;
  DriveList Drive1;    // drive of the output folder
  DriveList Drive2;    // drive of the shortcut folder
  FolderList dirURL;   // the shortcut folder
  FolderList dirHTML;  // the output folder
  Pointer MousePointer;
  MessageBoxService& message_boxes;
};

// Any one field, to save or load by its main value.
using FieldRef = std::variant<TextBox*, CheckBox*, FolderList*, DriveList*>;

// The field bound to the control `name` of the window's layout
// (frm_url_layout.h); nothing for a control that has none, such as a label.
std::optional<FieldRef> FieldNamed(Fields& fields, std::string_view name);

// The text by which a field is saved: a text box's text, a check box's value
// in decimal, a folder list's path, a drive list's drive.
std::string MainValue(FieldRef field);

// Sets a field from its main value. A check box takes only "0", "1" and
// "2"; a folder or drive list only what it can show. A refused text leaves
// the field as it was.
Status SetMainValue(FieldRef field, const std::string& text);

// Makes each folder list follow its drive list: a change of drive moves the
// folder list to that drive's current folder (a refusal leaves it in place).
void FollowDrives(Fields& fields);

}  // namespace linkloom
