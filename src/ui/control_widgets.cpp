#include "ui/control_widgets.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <string>

#include "ui/auto_size_label.h"
#include "ui/check_box_button.h"
#include "ui/clickable_image.h"
#include "ui/drive_combo.h"
#include "ui/folder_list_view.h"
#include "ui/program_icon.h"
#include "ui/tab_strip.h"
#include "ui/text_box_edit.h"
#include "ui/twips.h"
#include "window/program_texts.h"

namespace linkloom {
namespace {

// A caption's line in the window's 8.25-point font is 195 twips tall, as the
// auto-size labels show: a label whose box holds two lines is a paragraph.
constexpr int kCaptionLineTwips = 195;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <typename Field>
Field& FieldOf(Fields& fields, const ControlRow& row) {
  return *std::get<Field*>(FieldNamed(fields, row.name).value());
}

QColor QtColour(const Colour& colour) {
  if (colour.kind == Colour::Kind::kSystemText) {
    return QApplication::palette().color(QPalette::WindowText);
  }
  return QColor(colour.red, colour.green, colour.blue);
}

// Label1(10), the author's e-mail address, takes its caption's size here
// though the layout gives it a box of its own: at the fonts Qt finds the
// address is wider than that box, and the window's font, chosen so that
// every caption shows whole, would shrink every caption to fit it there.
bool SizesToCaption(const ControlRow& row) {
  return row.properties.auto_size || row.name == "Label1(10)";
}

QWidget* CreateLabel(const ControlRow& row, QWidget* container) {
  if (SizesToCaption(row)) {
    const Qt::Alignment side =
        row.properties.alignment == Alignment::kRight ? Qt::AlignRight : Qt::AlignLeft;
    return new AutoSizeLabel(CaptionOf(row), Twips(row.box), side, container);
  }
  auto* label = new QLabel(CaptionOf(row), container);
  if (row.box.height >= 2 * kCaptionLineTwips) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  return label;
}

// The default button takes Enter wherever the focus is; any other button
// takes it while it has the focus. The default button is not auto-default:
// such a button loses its default flag whenever the focus leaves it, outside
// a dialog.
QWidget* CreateButton(const ControlRow& row, QWidget* container) {
  auto* button = new QPushButton(CaptionOf(row), container);
  button->setAutoDefault(!row.properties.default_button);
  button->setDefault(row.properties.default_button);
  return button;
}

QWidget* CreateTextBox(const ControlRow& row, QWidget* container, Fields& fields) {
  TextBox& field = FieldOf<TextBox>(fields, row);
  if (!row.caption.empty()) field.SetText(std::string(row.caption));
  return new TextBoxEdit(field, container);
}

QWidget* CreateTabStrip(QWidget* container) {
  QStringList captions;
  for (std::string_view caption : TabStrip1Captions()) captions << Text(caption);
  return new TabStrip(captions, container);
}

QWidget* CreateImage(const ControlRow& row, QWidget* container) {
  QLabel* image = row.properties.clickable ? new ClickableImage(container) : new QLabel(container);
  if (row.properties.program_icon) image->setPixmap(ProgramIcon().pixmap(Twips(row.box).size()));
  return image;
}

QWidget* CreateWidget(const ControlRow& row, QWidget* container, Fields& fields) {
  switch (row.kind) {
    case ControlKind::kTabStrip:
      return CreateTabStrip(container);
    case ControlKind::kPanel:
      return new QWidget(container);
    case ControlKind::kCommandButton:
      return CreateButton(row, container);
    case ControlKind::kCheckBox:
      return new CheckBoxButton(CaptionOf(row), FieldOf<CheckBox>(fields, row), container);
    case ControlKind::kTextBox:
      return CreateTextBox(row, container, fields);
    case ControlKind::kFrame:
      return new QGroupBox(CaptionOf(row), container);
    case ControlKind::kDriveList:
      return new DriveCombo(FieldOf<DriveList>(fields, row), container);
    case ControlKind::kFolderList:
      return new FolderListView(FieldOf<FolderList>(fields, row), container);
    case ControlKind::kLabel:
      return CreateLabel(row, container);
    case ControlKind::kImage:
      return CreateImage(row, container);
  }
  return nullptr;
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

void SetBackColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// Qt passes a container's colours on to what it holds, where each control of
// the layout has its own: a colour the layout leaves unset is the
// container's here, so the labels of the options frame show its black text.
// Labels paint no background in Qt, as if all were transparent; an opaque
// one would paint the colour of the frame it lies on, which shows the same.
void SetColours(const ControlRow& row, QWidget* widget) {
  const ControlProperties& properties = row.properties;
  if (properties.fore_colour.kind != Colour::Kind::kUnset) {
    SetTextColour(widget, QtColour(properties.fore_colour));
  }
  if (properties.back_colour.kind != Colour::Kind::kUnset) {
    SetBackColour(widget, QtColour(properties.back_colour));
  } else if (row.kind == ControlKind::kFrame) {
    // A frame shows the desktop's colour, not its panel's grey.
    SetBackColour(widget, QApplication::palette().color(QPalette::Window));
  }
}

}  // namespace

QWidget* CreateControl(const ControlRow& row, QWidget* container, Fields& fields) {
  QWidget* widget = CreateWidget(row, container, fields);
  widget->setObjectName(Text(row.name));
  // An auto-size label has placed itself by its caption.
  if (qobject_cast<AutoSizeLabel*>(widget) == nullptr) widget->setGeometry(Twips(row.box));
  SetColours(row, widget);
  if (!row.properties.visible) widget->hide();
  return widget;
}

QString CaptionOf(const ControlRow& row) {
  return Text(row.caption.empty() ? ProgramText(row.name) : row.caption);
}

QWidget* TabFocusTarget(QWidget* control) {
  QWidget* target = control->focusProxy() != nullptr ? control->focusProxy() : control;
  return (target->focusPolicy() & Qt::TabFocus) != 0 ? target : nullptr;
}

}  // namespace linkloom
