/*
 * Holds the state behind a form's controls and the rules for changing it. Setters check or clamp
 * their input, store it and then emit a signal, so listeners read the new state. Folder lists take
 * their content from the file system and the drive table, and FollowDrives links drive choices to
 * them. FieldNamed turns a control's name into a typed pointer, through which MainValue and
 * SetMainValue read and write any field as text.
 */
#include "form/fields.h"

#include <cassert>
#include <cerrno>

#include "form/frm_url_layout.h"
#include "platform/encoding.h"

namespace linkloom {

void TextBox::SetText(std::string text) {
  text_ = std::move(text);
  sel_start_ = 0;
  sel_length_ = 0;
  changed.Emit();
}

// Drops the selected length, so a caller restoring a selection must set the start first and the
// length second.
void TextBox::SetSelStart(std::size_t start) {
  sel_start_ = std::min(start, CountCharacters(text_));
  sel_length_ = 0;
  changed.Emit();
}

void TextBox::SetSelLength(std::size_t length) {
  // The subtraction cannot wrap, because the start never exceeds the character count: SetText
  // zeroes it and SetSelStart clamps it. With 5 characters and a start of 3, a length of 10
  // becomes 2.
  sel_length_ = std::min(length, CountCharacters(text_) - sel_start_);
  changed.Emit();
}

Status CheckBox::SetValue(int value) {
  // A refused value leaves the old one in place and emits nothing.
  if (value < 0 || value > 2) return Status::FromErrno(EINVAL);
  value_ = value;
  changed.Emit();
  return Status();
}

namespace {

// `folder` without "." and ".." steps, doubled or trailing separators;
// empty when it is not absolute.
std::string NormalFolder(const std::string& folder) {
  if (!IsAbsolutePath(folder)) return std::string();
  return NormalPath(folder);
}

}  // namespace

FolderList::FolderList(FileSystem& fs, DriveTable& drives) : fs_(fs), drives_(drives) {
  // When the current drive's folder cannot be opened or listed, the list still gets a path, but no
  // subfolders. The drive table must hold at least one drive here.
  if (!SetPathToDrive(drives_.current_drive()).ok()) path_ = drives_.drives().front();
}

Status FolderList::SetPath(const std::string& folder) {
  const std::string path = NormalFolder(folder);
  if (path.empty()) return Status::Error("Not an absolute path");
  FolderId id;
  Status status = fs_.EnterableFolder(path, &id);
  if (!status.ok()) return status;
  // Names go into a local list first, so a failure at any step up to here leaves the old path, id
  // and subfolders together and emits nothing.
  std::vector<std::string> names;
  status = fs_.ListSubfolders(path, &names);
  if (!status.ok()) return status;

  path_ = path;
  id_ = id;
  subfolders_.clear();
  subfolders_.reserve(names.size());
  for (const std::string& name : names) subfolders_.push_back(JoinPath(path_, name));
  changed.Emit();
  return Status();
}

Status FolderList::SetPathToDrive(const std::string& drive) {
  if (!drives_.IsDrive(drive)) return Status::Error("No such drive");
  return SetPath(drives_.CurrentFolder(drive));
}

DriveList::DriveList(const DriveTable& drives) : drives_(drives), drive_(drives.current_drive()) {}

Status DriveList::SetDrive(const std::string& text) {
  if (!drives_.IsDrive(text)) return Status::Error("No such drive");
  // Choosing the same drive again succeeds without a signal, so a folder list following this drive
  // keeps the folder it is in.
  if (text == drive_) return Status();
  drive_ = text;
  Change.Emit();
  return Status();
}

void Pointer::Set(MousePointer pointer) {
  pointer_ = pointer;
  changed.Emit();
}

namespace {

// A text box with the most characters its control in the layout takes.
TextBox TextBoxOf(std::string_view name) {
  // The name must be that of a text box in the layout; the row is dereferenced on that assumption,
  // and the assert checks it only in debug builds.
  const ControlRow* row = FindControl(name);
  assert(row != nullptr && row->kind == ControlKind::kTextBox);
  return TextBox(row->properties.max_length);
}

}  // namespace

Fields::Fields(FileSystem& fs, DriveTable& drives, MessageBoxService& boxes)
    : txtHTML(TextBoxOf("txtHTML")),
      txtTitle(TextBoxOf("txtTitle")),
      txtPicture(TextBoxOf("txtPicture")),
      txtColor(TextBoxOf("txtColor")),
      txtText(TextBoxOf("txtText")),
      txtLink(TextBoxOf("txtLink")),
      txtVlink(TextBoxOf("txtVlink")),
      txtDummy(TextBoxOf("txtDummy")),
      Drive1(drives),
      Drive2(drives),
      dirURL(fs, drives),
      dirHTML(fs, drives),
      message_boxes(boxes) {}

namespace {

// Merges several lambdas into one visitor for std::visit. A field type without a matching lambda
// then fails to compile.
template <typename... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};
// C++20 deduces this for aggregates by itself; clang before 17 needs the guide.
template <typename... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

}  // namespace

// The result points into `fields`, so it must not outlive that object. Names match exactly,
// including case.
std::optional<FieldRef> FieldNamed(Fields& fields, std::string_view name) {
  const std::pair<std::string_view, FieldRef> bound[] = {
      {"txtHTML", &fields.txtHTML},       {"txtTitle", &fields.txtTitle},
      {"txtPicture", &fields.txtPicture}, {"txtColor", &fields.txtColor},
      {"txtText", &fields.txtText},       {"txtLink", &fields.txtLink},
      {"txtVlink", &fields.txtVlink},     {"txtDummy", &fields.txtDummy},
      {"chkSubDir", &fields.chkSubDir},   {"chkTarget", &fields.chkTarget},
      {"chkName", &fields.chkName},       {"chkTable", &fields.chkTable},
      {"chkSave", &fields.chkSave},       {"Drive1", &fields.Drive1},
      {"Drive2", &fields.Drive2},         {"dirURL", &fields.dirURL},
      {"dirHTML", &fields.dirHTML}};
  for (const auto& [control, field] : bound) {
    if (control == name) return field;
  }
  return std::nullopt;
}

std::string MainValue(FieldRef field) {
  return std::visit(Overloaded{[](TextBox* box) { return box->Text(); },
                               [](CheckBox* box) { return std::to_string(box->Value()); },
                               [](FolderList* list) { return list->Path(); },
                               [](DriveList* list) { return list->Drive(); }},
                    field);
}

Status SetMainValue(FieldRef field, const std::string& text) {
  return std::visit(Overloaded{[&](TextBox* box) {
                                 box->SetText(text);
                                 return Status();
                               },
                               [&](CheckBox* box) {
                                 // Takes just the one-character texts MainValue gives: "2" becomes
                                 // 2, while "", "3" and "01" are refused before the box is
                                 // touched.
                                 if (text.size() != 1 || text[0] < '0' || text[0] > '2') {
                                   return Status::FromErrno(EINVAL);
                                 }
                                 return box->SetValue(text[0] - '0');
                               },
                               [&](FolderList* list) { return list->SetPath(text); },
                               [&](DriveList* list) { return list->SetDrive(text); }},
                    field);
}

// The pairing is crossed: Drive1 moves dirHTML and Drive2 moves dirURL. The handlers keep a
// reference, so `fields` must stay at its address while they can run. A drive whose folder cannot
// be entered leaves the folder list where it was, since the status is dropped.
void FollowDrives(Fields& fields) {
  fields.Drive1.Change.Connect(
      [&fields] { (void)fields.dirHTML.SetPathToDrive(fields.Drive1.Drive()); });
  fields.Drive2.Change.Connect(
      [&fields] { (void)fields.dirURL.SetPathToDrive(fields.Drive2.Drive()); });
}

}  // namespace linkloom
