// The window's field handlers driven through its widgets: selection on focus
// and click, drive changes, the start-up's stored drives, the About icon.

#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

#include "ui/text_box_edit.h"
#include "ui/window_fixture.h"

namespace linkloom {
namespace {

// Sixty characters, ten more than one selection takes: from caret 3 the limit of 50 decides the
// length, from caret 30 the end of the text does.
const QString kSixty = QStringLiteral("0123456789").repeated(6);

}  // namespace

// Qt Test runs each private slot as a test, once for every row of its _data slot if it has one.
// Each test makes its own WindowFixture and calls Open, so no state passes between them. Input
// goes in as key and mouse events on the widgets, and most tests then compare both the widget and
// the field model behind it. Settings must be stored before Open, because the window loads them
// while it is being built.
class FrmUrlFieldsTest : public QObject {
  Q_OBJECT

 private slots:
  // The focus selects 50 characters from the caret, or up to the end of the
  // text, however it comes (Tab, Shift+Tab, an access key); a click first
  // moves the caret to the start.
  void textFieldsSelectFiftyCharactersFromTheCaret_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("tab");              // the tab of its panel
    QTest::addColumn<QString>("from");         // the field that has the focus before
    QTest::addColumn<QKeyCombination>("key");  // that moves it; none for a click
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    const QKeyCombination tab(Qt::Key_Tab);
    // A default QKeyCombination holds no real key, so it can mark the rows that use the mouse.
    const QKeyCombination click;
    const struct {
      const char* field;
      const char* before;
      // Tabs count from 1, while the panels they raise count from 0.
      int tab;
    } fields[] = {{"txtHTML", "dirHTML", 1},     {"txtTitle", "txtHTML", 2},
                  {"txtPicture", "txtTitle", 2}, {"txtColor", "txtPicture", 2},
                  {"txtLink", "txtColor", 2},    {"txtText", "txtLink", 2},
                  {"txtVlink", "txtText", 2}};
    for (const auto& row : fields) {
      // With the caret at 30 of 60, Tab selects the remaining 30 characters; a click starts over
      // at 0 and gets the full 50.
      QTest::addRow("%s by Tab", row.field)
          << row.field << row.tab << row.before << tab << 30 << 30 << 30;
      QTest::addRow("%s by a click", row.field)
          << row.field << row.tab << row.before << click << 30 << 0 << 50;
    }
    // From caret 3 there are 57 characters left, so the selection stops at 50, before the end of
    // the text.
    QTest::newRow("txtHTML by Tab, caret near the start")
        << "txtHTML" << 1 << "dirHTML" << tab << 3 << 3 << 50;
    // Going backwards, the field that has the focus first is the one after txtColor in the tab
    // order.
    QTest::newRow("txtColor by Shift+Tab")
        << "txtColor" << 2 << "txtLink" << QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab) << 3
        << 3 << 50;
    // The focus starts on txtHTML, which is on another panel than txtTitle, and Alt+T goes through
    // the label's access key instead of the tab order.
    QTest::newRow("txtTitle by its access key")
        << "txtTitle" << 2 << "txtHTML" << QKeyCombination(Qt::AltModifier, Qt::Key_T) << 3 << 3
        << 50;
  }
  void textFieldsSelectFiftyCharactersFromTheCaret() {
    QFETCH(QString, field);
    QFETCH(int, tab);
    QFETCH(QString, from);
    QFETCH(QKeyCombination, key);
    QFETCH(int, caret);
    QFETCH(int, start);
    QFETCH(int, length);
    WindowFixture f;
    f.Open();
    f.ClickTab(tab);
    auto* edit = f.Find<TextBoxEdit>(field);
    edit->model().SetText(kSixty.toStdString());
    // Text and caret are set while the focus is elsewhere, since its arrival makes a new selection
    // from the caret.
    edit->model().SetSelStart(caret);
    if (key == QKeyCombination()) {
      QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    } else {
      // The key is sent to the field that is being left, as it is the one that holds the focus.
      f.Find(from)->setFocus();
      QTest::keyClick(f.Find(from), key.key(), key.keyboardModifiers());
    }
    // Checked first, so that a key that failed to move the focus shows up as that and not as a
    // wrong selection.
    QCOMPARE(f.FocusName(), field);
    QCOMPARE(edit->model().SelStart(), std::size_t(start));
    QCOMPARE(edit->model().SelLength(), std::size_t(length));
    QCOMPARE(edit->selectedText(), kSixty.mid(start, length));
  }

  // Qt drops the selection of an edit that loses the focus; the field keeps
  // its caret and selection, and shows them again when the focus is back.
  void aFieldKeepsItsSelectionWhileTheFocusIsAway() {
    WindowFixture f;
    f.Open();
    auto* edit = f.Find<TextBoxEdit>(QStringLiteral("txtHTML"));
    edit->model().SetText(kSixty.toStdString());
    edit->model().SetSelStart(3);
    f.Find(QStringLiteral("dirHTML"))->setFocus();
    QTest::keyClick(f.Find(QStringLiteral("dirHTML")), Qt::Key_Tab);
    QCOMPARE(edit->selectedText(), kSixty.mid(3, 50));
    // The next field is on the second panel, still covered here; a covered panel's fields take the
    // focus all the same.
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(f.FocusName(), QStringLiteral("txtTitle"));
    QCOMPARE(edit->model().SelStart(), std::size_t{3});
    QCOMPARE(edit->model().SelLength(), std::size_t{50});
    // The caret is still at 3, so the selection shown on return is again characters 3 to 52.
    QTest::keyClick(f.Find(QStringLiteral("txtTitle")), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(f.FocusName(), QStringLiteral("txtHTML"));
    QCOMPARE(edit->selectedText(), kSixty.mid(3, 50));
  }

  // The start-up text "links.htm" has 9 characters, fewer than 50, so the selection ends with the
  // text. The click lands near the right edge, away from the start, so selecting the whole text
  // shows that the caret went back to 0 first.
  void clickOnAShortTextSelectsItAll() {
    WindowFixture f;
    f.Open();
    auto* edit = f.Find<TextBoxEdit>(QStringLiteral("txtHTML"));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    QCOMPARE(edit->selectedText(), QStringLiteral("links.htm"));
    QCOMPARE(edit->model().SelLength(), std::size_t{9});
  }

  // Drive1 belongs to dirHTML and Drive2 to dirURL; each row names the list that must follow and
  // the one that must stay.
  void driveChangeMovesOnlyItsFolderList_data() {
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("moved");
    QTest::addColumn<QString>("kept");
    QTest::newRow("output drive") << "Drive1"
                                  << "dirHTML"
                                  << "dirURL";
    QTest::newRow("shortcut drive") << "Drive2"
                                    << "dirURL"
                                    << "dirHTML";
  }
  void driveChangeMovesOnlyItsFolderList() {
    QFETCH(QString, drive);
    QFETCH(QString, moved);
    QFETCH(QString, kept);
    WindowFixture f;
    f.Open();
    auto* list = f.Find<QComboBox>(drive);
    QCOMPARE(list->currentText(), QString::fromStdString(f.drive_a));
    list->setFocus();
    // One step down in the closed list picks the next drive, so the test relies on drive_b
    // following drive_a.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), QString::fromStdString(f.drive_b));
    // The current entry shows only the last part of its path: "b" for the root of drive_b,
    // "Favorites" for the folder both lists start in.
    QCOMPARE(f.Find<QTreeWidget>(moved)->currentItem()->text(0), QStringLiteral("b"));
    QCOMPARE(f.Find<QTreeWidget>(kept)->currentItem()->text(0), QStringLiteral("Favorites"));
    const Fields& fields = f.window().fields();
    const FolderList& moved_model = moved == "dirHTML" ? fields.dirHTML : fields.dirURL;
    const FolderList& kept_model = moved == "dirHTML" ? fields.dirURL : fields.dirHTML;
    QCOMPARE(moved_model.Path(), f.drive_b);
    QCOMPARE(kept_model.Path(), f.favorites);
  }

  // The settings load sets the output folder, then the output drive: a drive
  // other than the one shown moves the folder list to that drive.
  void storedOutputDriveMovesTheOutputFolderOnlyWhenItDiffers_data() {
    QTest::addColumn<bool>("other_drive");
    QTest::newRow("stored drive differs") << true;
    QTest::newRow("stored drive is the one shown") << false;
  }
  void storedOutputDriveMovesTheOutputFolderOnlyWhenItDiffers() {
    QFETCH(bool, other_drive);
    WindowFixture f;
    const std::string out = f.drive_a + "/out";
    // The folder has to exist on disk before it is set and later loaded as the output folder.
    testing::MakeFolder(out);
    f.StoreSettings([&](Fields& fields) {
      QVERIFY(fields.dirHTML.SetPath(out).ok());
      QVERIFY(fields.Drive1.SetDrive(other_drive ? f.drive_b : f.drive_a).ok());
    });
    frmURL& window = f.Open();
    // With drive_b stored, the load first shows drive_a's "out" and then moves to drive_b. With
    // drive_a stored, the drive is already the one shown, so "out" stays.
    QCOMPARE(window.fields().dirHTML.Path(), other_drive ? f.drive_b : out);
    QCOMPARE(f.Find<QTreeWidget>(QStringLiteral("dirHTML"))->currentItem()->text(0),
             QString::fromLatin1(other_drive ? "b" : "out"));
    QCOMPARE(f.Find<QComboBox>(QStringLiteral("Drive1"))->currentText(),
             QString::fromStdString(other_drive ? f.drive_b : f.drive_a));
    // The output drive must leave the shortcut folder alone in both rows.
    QCOMPARE(window.fields().dirURL.Path(), f.favorites);
  }

  void aboutIconAnswersAClick() {
    WindowFixture f;
    f.Open();
    f.ClickTab(3);
    QTest::mouseClick(f.Find(QStringLiteral("Image1")), Qt::LeftButton);
    // The fixture records message boxes in a list. The count is compared first because a failed
    // QCOMPARE leaves the test, so shown[0] is not read from an empty list.
    QCOMPARE(f.boxes.shown.size(), std::size_t{1});
    QCOMPARE(f.boxes.shown[0].text, std::string("Go Eagles! Dallas Sucks!"));
    QCOMPARE(f.boxes.shown[0].code, MessageCode::kWarning);
    QCOMPARE(f.boxes.shown[0].caption, std::string("Marbeck's NFL Analysis"));
  }
};

// Returns qExec's result, which is 0 when every test passed.
int RunFieldsTests(int argc, char** argv) {
  FrmUrlFieldsTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace linkloom

#include "frm_url_fields_test.moc"
