// The window's field handlers driven through its widgets: selection on focus
// and click, drive changes, the start-up's stored drives, the About icon.

#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

#include "ui/text_box_edit.h"
#include "ui/window_fixture.h"

namespace linkloom {
namespace {

const QString kSixty = QStringLiteral("0123456789").repeated(6);

}  // namespace

class FrmUrlFieldsTest : public QObject {
  Q_OBJECT

 private slots:
  // Tab: the focus selects 50 characters from the caret; a click first
  // moves the caret to the start.
  void textFieldsSelectTheFirstFiftyCharacters_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");  // the field before it in the tab order
    QTest::addColumn<int>("tab");         // the tab of its panel
    QTest::addColumn<bool>("click");
    const struct {
      const char* field;
      const char* before;
      int tab;
    } fields[] = {{"txtHTML", "dirHTML", 1},     {"txtTitle", "txtHTML", 2},
                  {"txtPicture", "txtTitle", 2}, {"txtColor", "txtPicture", 2},
                  {"txtLink", "txtColor", 2},    {"txtText", "txtLink", 2},
                  {"txtVlink", "txtText", 2}};
    for (const auto& row : fields) {
      QTest::addRow("%s by Tab", row.field) << row.field << row.before << row.tab << false;
      QTest::addRow("%s by a click", row.field) << row.field << row.before << row.tab << true;
    }
  }
  void textFieldsSelectTheFirstFiftyCharacters() {
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(int, tab);
    QFETCH(bool, click);
    WindowFixture f;
    f.Open();
    f.ClickTab(tab);
    auto* edit = f.Find<TextBoxEdit>(field);
    edit->model().SetText(kSixty.toStdString());
    edit->model().SetSelStart(30);
    if (click) {
      QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    } else {
      f.Find(before)->setFocus();
      QTest::keyClick(f.Find(before), Qt::Key_Tab);
    }
    QCOMPARE(f.FocusName(), field);
    QCOMPARE(edit->model().SelStart(), std::size_t{0});
    QCOMPARE(edit->model().SelLength(), std::size_t{50});
    QCOMPARE(edit->selectedText(), kSixty.left(50));
  }

  void clickOnAShortTextSelectsItAll() {
    WindowFixture f;
    f.Open();
    auto* edit = f.Find<TextBoxEdit>(QStringLiteral("txtHTML"));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    QCOMPARE(edit->selectedText(), QStringLiteral("links.htm"));
    QCOMPARE(edit->model().SelLength(), std::size_t{9});
  }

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
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), QString::fromStdString(f.drive_b));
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
    testing::MakeFolder(out);
    f.StoreSettings([&](Fields& fields) {
      QVERIFY(fields.dirHTML.SetPath(out).ok());
      QVERIFY(fields.Drive1.SetDrive(other_drive ? f.drive_b : f.drive_a).ok());
    });
    frmURL& window = f.Open();
    QCOMPARE(window.fields().dirHTML.Path(), other_drive ? f.drive_b : out);
    QCOMPARE(f.Find<QTreeWidget>(QStringLiteral("dirHTML"))->currentItem()->text(0),
             QString::fromLatin1(other_drive ? "b" : "out"));
    QCOMPARE(f.Find<QComboBox>(QStringLiteral("Drive1"))->currentText(),
             QString::fromStdString(other_drive ? f.drive_b : f.drive_a));
    QCOMPARE(window.fields().dirURL.Path(), f.favorites);
  }

  void aboutIconAnswersAClick() {
    WindowFixture f;
    f.Open();
    f.ClickTab(3);
    QTest::mouseClick(f.Find(QStringLiteral("Image1")), Qt::LeftButton);
    QCOMPARE(f.boxes.shown.size(), std::size_t{1});
    QCOMPARE(f.boxes.shown[0].text, std::string("Go Eagles! Dallas Sucks!"));
    QCOMPARE(f.boxes.shown[0].code, 48);
    QCOMPARE(f.boxes.shown[0].caption, std::string("Marbeck's NFL Analysis"));
  }
};

int RunFieldsTests(int argc, char** argv) {
  FrmUrlFieldsTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace linkloom

#include "frm_url_fields_test.moc"
