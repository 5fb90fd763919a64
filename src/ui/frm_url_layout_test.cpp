// The window's layout as the user meets it: every control where the layout
// table puts it, the panels under the tabs, the tab order, the access keys,
// captions that show whole, the colour fields' limit, the check boxes' three
// values and the folder lists.

#include "form/frm_url_layout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "ui/auto_size_label.h"
#include "ui/font_fit.h"
#include "ui/tab_strip.h"
#include "ui/text_box_edit.h"
#include "ui/twips.h"
#include "ui/window_fixture.h"

namespace linkloom {
namespace {

// The panel in front: the one whose own margin shows at the panels' top left.
QWidget* FrontPanel(frmURL& window) {
  const QWidget* any_panel = window.findChild<QWidget*>(QStringLiteral("pctStuff(0)"));
  return window.childAt(any_panel->pos() + QPoint(2, 2));
}

// The entries of a folder list from top to bottom.
QStringList Entries(const QTreeWidget& list) {
  QStringList entries;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&list)); *it; ++it) {
    entries << (*it)->text(0);
  }
  return entries;
}

// A double-click as the platform delivers it: press, release, double-click,
// release.
void DoubleClick(QWidget* widget, QPoint pos) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// Where a widget shows something: a label its text, any other widget its
// whole box; in its container's coordinates.
QRect Shown(const QWidget& widget) {
  const auto* label = qobject_cast<const QLabel*>(&widget);
  if (label == nullptr || label->text().isEmpty() || label->wordWrap()) return widget.geometry();
  const QRect text =
      widget.style()->itemTextRect(label->fontMetrics(), label->contentsRect(),
                                   static_cast<int>(label->alignment()), true, label->text());
  return text.translated(widget.pos());
}

// The pairs of visible widgets that share a container and show something on
// the same spot, leaving out the panels, which lie over the tab strip and
// each other by design.
QStringList Overlaps(const QWidget& window) {
  QStringList overlaps;
  QList<const QWidget*> containers{&window};
  for (const QWidget* widget : window.findChildren<QWidget*>()) containers << widget;
  for (const QWidget* container : containers) {
    QList<QWidget*> children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    children.removeIf([](const QWidget* child) {
      return child->isHidden() || child->objectName().startsWith("pctStuff");
    });
    for (int i = 0; i < children.size(); ++i) {
      for (int j = i + 1; j < children.size(); ++j) {
        if (Shown(*children[i]).intersects(Shown(*children[j]))) {
          overlaps << children[i]->objectName() + " & " + children[j]->objectName();
        }
      }
    }
  }
  return overlaps;
}

QString Name(std::string_view name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The caption a widget shows: a button's or a check box's text, a frame's
// title, a label's or a text box's text.
QString ShownCaption(const QWidget& widget) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
  if (const auto* frame = qobject_cast<const QGroupBox*>(&widget)) return frame->title();
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) return edit->text();
  return QString();
}

// Where a control differs from its row: its container, its place (an
// auto-size label keeps its top and the edge it is aligned to, and takes its
// caption's size), its visibility and its caption. Label1(10) takes its
// caption's size in Qt, which the layout does not give it.
QStringList Misplaced(const frmURL& window, const ControlRow& row) {
  const auto* widget = window.findChild<QWidget*>(Name(row.name));
  if (widget == nullptr) return {"missing"};
  QStringList wrong;
  if (widget->parentWidget()->objectName() != Name(row.container)) wrong << "container";
  const QRect box = Twips(row.box);
  const QRect placed = widget->geometry();
  if (qobject_cast<const AutoSizeLabel*>(widget) != nullptr) {
    if (!row.properties.auto_size && row.name != "Label1(10)") wrong << "sized to its caption";
    const bool right = row.properties.alignment == Alignment::kRight;
    if (placed.top() != box.top() ||
        (right ? placed.right() != box.right() : placed.left() != box.left())) {
      wrong << "anchor";
    }
  } else if (row.properties.auto_size) {
    wrong << "not sized to its caption";
  } else if (placed != box) {
    wrong << "rectangle";
  }
  if (widget->isVisibleTo(&window) != row.properties.visible) wrong << "visibility";
  const QString caption = ShownCaption(*widget);
  if (!row.caption.empty() ? caption != Name(row.caption)
                           : row.kind == ControlKind::kLabel && caption.isEmpty()) {
    wrong << "caption " + caption;
  }
  return wrong;
}

}  // namespace

class FrmUrlLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void opensCentredWithTheFirstPanelInFrontAndTheFocusOnTheTabs() {
    WindowFixture f;
    frmURL& window = f.Open();
    const QRect screen = window.screen()->geometry();
    // Under a window manager, the window is centred again once it is framed.
    QTRY_COMPARE(window.frameGeometry().center().x(), screen.center().x());
    QTRY_VERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 1);
    QCOMPARE(FrontPanel(window)->objectName(), QStringLiteral("pctStuff(0)"));
    QCOMPARE(f.FocusName(), QStringLiteral("TabStrip1"));
  }

  void everyControlSitsWhereTheLayoutTableSays() {
    WindowFixture f;
    frmURL& window = f.Open();
    QStringList wrong;
    for (const ControlRow& row : FrmUrlControls()) {
      const QStringList faults = Misplaced(window, row);
      if (!faults.isEmpty()) wrong << Name(row.name) + ": " + faults.join(", ");
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));

    const WindowRow& frame = FrmUrlWindow();
    QCOMPARE(window.objectName(), Name(frame.name));
    QCOMPARE(window.windowTitle(), Name(frame.caption));
    QCOMPARE(window.size(), QSize(Px(frame.client_width), Px(frame.client_height)));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const QTabBar* tabs = f.Find<TabStrip>(QStringLiteral("TabStrip1"))->tabs();
    QStringList captions;
    for (int tab = 0; tab < tabs->count(); ++tab) captions << tabs->tabText(tab);
    QStringList described;
    for (std::string_view caption : TabStrip1Captions()) described << Name(caption);
    QCOMPARE(captions, described);
  }

  // Tab visits, from the tabs on, every control of the layout that takes the
  // focus and is shown, by tab index, and comes back to the tabs.
  void tabKeyFollowsTheTabIndexes() {
    WindowFixture f;
    frmURL& window = f.Open();
    QStringList expected;
    for (const ControlRow* row : InTabOrder()) {
      const QWidget* control = f.Find(Name(row->name));
      const QWidget* target = control->focusProxy() ? control->focusProxy() : control;
      if ((target->focusPolicy() & Qt::TabFocus) && target->isVisibleTo(&window)) {
        expected << Name(row->name);
      }
    }
    expected << expected.first();
    QStringList visited{f.FocusName()};
    for (int i = 1; i < expected.size(); ++i) {
      QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
      visited << f.FocusName();
    }
    QCOMPARE(visited, expected);
  }

  void tabClicksRaiseTheirPanel_data() {
    QTest::addColumn<QList<int>>("tabs");
    QTest::addColumn<QString>("front");
    QTest::newRow("HTML Options") << QList<int>{2} << "pctStuff(1)";
    QTest::newRow("About") << QList<int>{3} << "pctStuff(2)";
    QTest::newRow("File information again") << QList<int>{2, 1} << "pctStuff(0)";
    QTest::newRow("About after HTML Options") << QList<int>{2, 3} << "pctStuff(2)";
  }
  void tabClicksRaiseTheirPanel() {
    QFETCH(QList<int>, tabs);
    QFETCH(QString, front);
    WindowFixture f;
    frmURL& window = f.Open();
    for (int tab : tabs) f.ClickTab(tab);
    QCOMPARE(FrontPanel(window)->objectName(), front);
    // Covered panels stay visible and enabled.
    for (int k = 0; k < 3; ++k) {
      const QWidget* panel = f.Find(QStringLiteral("pctStuff(%1)").arg(k));
      QVERIFY(panel->isVisible());
      QVERIFY(panel->isEnabled());
    }
  }

  void tabKeyWalksTheChainAndComesBack() {
    const QStringList chain{"TabStrip1", "Drive2",  "dirURL",   "chkSubDir",  "Drive1",
                            "dirHTML",   "txtHTML", "txtTitle", "txtPicture", "txtColor",
                            "txtLink",   "txtText", "txtVlink", "chkTarget",  "chkName",
                            "chkTable",  "cmdGrab", "cmdExit",  "chkSave",    "TabStrip1"};
    WindowFixture f;
    frmURL& window = f.Open();
    QStringList visited{f.FocusName()};
    for (int i = 1; i < chain.size(); ++i) {
      QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
      visited << f.FocusName();
    }
    QCOMPARE(visited, chain);
  }

  // The fields lie on a covered panel: the keys reach them all the same.
  void labelAccessKeysMoveTheFocusToTheirFields_data() {
    QTest::addColumn<char>("key");
    QTest::addColumn<QString>("field");
    QTest::newRow("Title") << 'T' << "txtTitle";
    QTest::newRow("Picture") << 'P' << "txtPicture";
    QTest::newRow("Color") << 'C' << "txtColor";
    QTest::newRow("New links") << 'N' << "txtLink";
    QTest::newRow("Text") << 'E' << "txtText";
    QTest::newRow("Visited links") << 'V' << "txtVlink";
  }
  void labelAccessKeysMoveTheFocusToTheirFields() {
    QFETCH(char, key);
    QFETCH(QString, field);
    WindowFixture f;
    frmURL& window = f.Open();
    QTest::keyClick(&window, key, Qt::AltModifier);
    QCOMPARE(f.FocusName(), field);
  }

  void checkBoxAccessKeysToggleTheirBoxes_data() {
    QTest::addColumn<char>("key");
    QTest::addColumn<QString>("box");
    QTest::addColumn<Qt::CheckState>("state");
    QTest::newRow("Save these settings") << 'S' << "chkSave" << Qt::Unchecked;
    QTest::newRow("Build a list") << 'B' << "chkName" << Qt::Checked;
    QTest::newRow("Build a table") << 'U' << "chkTable" << Qt::Checked;
  }
  void checkBoxAccessKeysToggleTheirBoxes() {
    QFETCH(char, key);
    QFETCH(QString, box);
    QFETCH(Qt::CheckState, state);
    WindowFixture f;
    frmURL& window = f.Open();
    QTest::keyClick(&window, key, Qt::AltModifier);
    QTRY_COMPARE(f.Find<QCheckBox>(box)->checkState(), state);
    QCOMPARE(f.FocusName(), box);
  }

  void everyCaptionShowsWholeAndNothingOverlaps() {
    WindowFixture f;
    frmURL& window = f.Open();
    const QStringList cut_off = CaptionsCutOff(window);
    QVERIFY2(cut_off.isEmpty(), qPrintable(cut_off.join(", ")));
    const QStringList overlaps = Overlaps(window);
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(", ")));
  }

  // Typing stops at six characters; a longer stored colour shows whole and
  // may be shortened, but not lengthened.
  void colourFieldsTakeSixTypedCharacters_data() {
    QTest::addColumn<QString>("field");
    for (const char* field : {"txtColor", "txtText", "txtLink", "txtVlink"}) {
      QTest::newRow(field) << field;
    }
  }
  void colourFieldsTakeSixTypedCharacters() {
    QFETCH(QString, field);
    WindowFixture f;
    f.StoreSettings([&](Fields& fields) {
      for (TextBox* box : {&fields.txtColor, &fields.txtText, &fields.txtLink, &fields.txtVlink}) {
        box->SetText("ABCDEFGH");
      }
    });
    f.Open();
    auto* edit = f.Find<QLineEdit>(field);
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGH"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, "X");
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGH"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFG"));
    edit->selectAll();
    QTest::keyClicks(edit, "1234567");
    QCOMPARE(edit->text(), QStringLiteral("123456"));
    QCOMPARE(QString::fromStdString(qobject_cast<TextBoxEdit*>(edit)->model().Text()),
             QStringLiteral("123456"));
  }

  void storedTwoShowsGreyedAndClicksGiveOnlyZeroOrOne() {
    WindowFixture f;
    f.StoreSettings([](Fields& fields) { (void)fields.chkTarget.SetValue(2); });
    frmURL& window = f.Open();
    auto* box = f.Find<QCheckBox>(QStringLiteral("chkTarget"));
    QCOMPARE(box->checkState(), Qt::PartiallyChecked);
    f.ClickTab(2);
    for (int expected : {1, 0, 1}) {
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
      QCOMPARE(window.fields().chkTarget.Value(), expected);
    }
  }

  // The list shows the folders from the root down to the folder shown, then
  // its subfolders; a double-click or Enter opens an entry.
  void folderListShowsThePathAndOpensEntries() {
    WindowFixture f;
    frmURL& window = f.Open();
    auto* list = f.Find<QTreeWidget>(QStringLiteral("dirURL"));
    QStringList down_to_favorites{"/"};
    down_to_favorites << QString::fromStdString(f.favorites).split('/', Qt::SkipEmptyParts);
    QCOMPARE(Entries(*list), down_to_favorites + QStringList({"News", "software"}));
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("Favorites"));

    const QList<QTreeWidgetItem*> news =
        list->findItems("News", Qt::MatchExactly | Qt::MatchRecursive);
    list->scrollToItem(news[0]);
    DoubleClick(list->viewport(), list->visualItemRect(news[0]).center());
    QCOMPARE(window.fields().dirURL.Path(), f.favorites + "/News");
    QCOMPARE(Entries(*list), down_to_favorites + QStringList(QStringLiteral("News")));

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);  // from News to Favorites
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(window.fields().dirURL.Path(), f.favorites);
    QCOMPARE(window.fields().dirHTML.Path(), f.favorites);  // the other list stays
  }
};

int RunLayoutTests(int argc, char** argv) {
  FrmUrlLayoutTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace linkloom

#include "frm_url_layout_test.moc"
