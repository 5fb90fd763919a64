#pragma once

// The window's controls bound to the field model: each binding shows its
// field in its control and hands what the user does back to the field, so
// that the generation and the settings, which read the fields alone, see
// what the window shows.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "form/fields.h"

namespace linkloom {

class ControlBinding {
 public:
  virtual ~ControlBinding() = default;
  virtual HWND control() const = 0;
};

// An edit control and its TextBox. The field's selection counts
// characters, the control's UTF-16 units.
class TextBoxBinding : public ControlBinding {
 public:
  // `got_focus` runs when the control gets the focus, `click` when a click
  // with the left button ends inside it; both after the control's own
  // handling, with the field up to date.
  TextBoxBinding(TextBox& model, HWND edit, std::function<void()> got_focus,
                 std::function<void()> click);
  ~TextBoxBinding() override;
  HWND control() const override { return edit_; }
  TextBox& model() { return model_; }

  // Shows the field's text and selection.
  void ShowModel();
  // Takes the control's text and selection into the field.
  void TakeFromView();

 private:
  static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                   UINT_PTR id, DWORD_PTR self);

  TextBox& model_;
  HWND edit_;
  std::function<void()> got_focus_;
  std::function<void()> click_;
  bool syncing_ = false;
};

// A three-state check box and its CheckBox: a click gives 1 after 0 or 2,
// and 0 after 1; the greyed state comes only from the field.
class CheckBoxBinding : public ControlBinding {
 public:
  CheckBoxBinding(CheckBox& model, HWND button);
  HWND control() const override { return button_; }
  void Clicked();
  void ShowModel();

 private:
  CheckBox& model_;
  HWND button_;
};

// A drop-down list of the drive table's drives and its DriveList.
class DriveListBinding : public ControlBinding {
 public:
  DriveListBinding(DriveList& model, HWND combo);
  HWND control() const override { return combo_; }
  // The user chose another drive.
  void Selected();
  void ShowModel();

 private:
  DriveList& model_;
  HWND combo_;
  bool syncing_ = false;
};

// A list box showing a FolderList as a folder list does: the folders from
// the drive's root down to the folder shown, each under the one before, the
// folder shown selected, then its subfolders one step further in.
class FolderListBinding : public ControlBinding {
 public:
  FolderListBinding(FolderList& model, HWND list);
  ~FolderListBinding() override;
  HWND control() const override { return list_; }
  // Shows the selected entry's folder (a double-click, or Enter).
  void Open();
  void ShowModel();
  void Draw(const DRAWITEMSTRUCT& item) const;
  // The entries' height for the font `font`.
  void FitItemHeight(HFONT font);

  struct Entry {
    std::string path;
    int depth = 0;
    bool open = false;  // on the way down to the folder shown, or that folder
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  FolderList& model_;
  HWND list_;
  std::vector<Entry> entries_;
  HICON open_icon_ = nullptr;
  HICON closed_icon_ = nullptr;
};

// The folders from the root of the path's drive down to `path` itself:
// "C:\", "C:\Users", "C:\Users\me" for "C:\Users\me". A path without a drive
// letter is one folder.
std::vector<std::string> FoldersDownTo(const std::string& path);

// Character index `index` of `text` as a UTF-16 offset, and back; both stop
// at the end of the text.
int Utf16Offset(const std::wstring& text, std::size_t index);
std::size_t CharacterIndex(const std::wstring& text, int offset);

// The control's text, as UTF-16.
std::wstring WindowText(HWND control);

}  // namespace linkloom
