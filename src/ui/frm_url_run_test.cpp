// OK and what follows it, driven through the widgets: the busy pointer, the
// empty-name message, the completion prompt, the quit sequence, and the page
// that cannot be written.

#include <sys/resource.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>

#include "ui/window_fixture.h"
#include "window/generator.h"

namespace linkloom {
namespace {

using testing::ReadFile;

std::string Prompt(const std::string& name) {
  return "The " + name +
         " file has been created! Select Yes to create another HTML file, or No to Exit";
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Types `text` in place of whatever the field holds.
void Retype(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// How the page comes to be impossible to write.
enum class Fault { kFolderInTheWay, kFolderRemoved, kFileSizeLimit };

// While it lives, files may not grow past `bytes` (a write past that fails
// with EFBIG, as the program ignores the signal that would end it).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_handler_);
  }

 private:
  rlimit saved_{};
  void (*saved_handler_)(int) = nullptr;
};

}  // namespace

class FrmUrlRunTest : public QObject {
  Q_OBJECT

 private slots:
  void enterRunsOkUnderTheBusyPointer() {
    WindowFixture f;
    f.Open();
    std::vector<Qt::CursorShape> pointers;
    f.fs.before_listing = [&](const std::string&) {
      const QCursor* cursor = QGuiApplication::overrideCursor();
      pointers.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
    };
    f.boxes.answers = {MessageAnswer::kNone};  // the prompt dismissed: the window stays
    f.ClickTab(2);
    QTest::keyClick(&f.window(), 'T', Qt::AltModifier);
    QTest::keyClick(f.window().focusWidget(), Qt::Key_Return);
    QVERIFY(Contains(ReadFile(f.favorites + "/links.htm"), "HREF=\"ftp://d.example/\""));
    // One listing for each folder of the tree: Favorites, News and software.
    QCOMPARE(pointers, std::vector<Qt::CursorShape>(3, Qt::WaitCursor));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(f.boxes.shown.size(), std::size_t{1});
    QCOMPARE(f.boxes.shown[0].text, Prompt("links.htm"));
    QCOMPARE(f.boxes.shown[0].code, MessageCode::kQuestionYesNo);
    QCOMPARE(f.boxes.shown[0].caption, std::string("Linkloom"));
    QVERIFY(f.window().isVisible());
  }

  // OK keeps the default button's frame wherever the focus goes, except
  // while Exit has the focus, which takes Enter itself; Enter in a field
  // still runs OK after the focus has crossed both buttons.
  void okStaysTheDefaultButtonAsTheFocusMoves() {
    WindowFixture f;
    f.Open();
    auto* ok = f.Find<QPushButton>(QStringLiteral("cmdGrab"));
    auto* exit = f.Find<QPushButton>(QStringLiteral("cmdExit"));
    const struct {
      Qt::Key key;
      const char* focus;
      bool ok_default;
      bool exit_default;
    } steps[] = {
        {Qt::Key_Tab, "cmdGrab", true, false},     {Qt::Key_Tab, "cmdExit", false, true},
        {Qt::Key_Tab, "chkSave", true, false},     {Qt::Key_Backtab, "cmdExit", false, true},
        {Qt::Key_Backtab, "cmdGrab", true, false}, {Qt::Key_Backtab, "chkTable", true, false}};
    f.ClickTab(2);
    f.Find(QStringLiteral("chkTable"))->setFocus();
    QVERIFY(ok->isDefault());
    for (const auto& step : steps) {
      QTest::keyClick(f.window().focusWidget(), step.key,
                      step.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      const QString where = QStringLiteral("on ") + step.focus;
      QCOMPARE(f.FocusName(), QString::fromLatin1(step.focus));
      QVERIFY2(ok->isDefault() == step.ok_default, qPrintable(where));
      QVERIFY2(exit->isDefault() == step.exit_default, qPrintable(where));
    }
    f.boxes.answers = {MessageAnswer::kNone};
    QTest::keyClick(&f.window(), 'T', Qt::AltModifier);
    QTest::keyClick(f.window().focusWidget(), Qt::Key_Return);
    QCOMPARE(f.boxes.shown.size(), std::size_t{1});
    QCOMPARE(f.boxes.shown[0].text, Prompt("links.htm"));
  }

  // A run moves the shortcut folder list through every folder of the tree;
  // the list on screen is not built again for each move, only once the run
  // is over, back where it was.
  void theFolderListStaysOnTheScannedFolderThroughoutARun() {
    WindowFixture f;
    f.Open();
    auto* list = f.Find<QTreeWidget>(QStringLiteral("dirURL"));
    const auto shown = [list] {
      return list->currentItem()->data(0, Qt::UserRole).toByteArray().toStdString();
    };
    std::vector<std::string> shown_while_listing;
    f.fs.before_listing = [&](const std::string&) { shown_while_listing.push_back(shown()); };
    f.boxes.answers = {MessageAnswer::kYes};
    QTest::mouseClick(f.Find<QPushButton>(QStringLiteral("cmdGrab")), Qt::LeftButton);
    // Favorites, News and software are listed; the list never leaves Favorites.
    QCOMPARE(shown_while_listing, std::vector<std::string>(3, f.favorites));
    QCOMPARE(shown(), f.favorites);
  }

  void emptyFileNameShowsItsMessageAndNothingElse() {
    WindowFixture f;
    f.Open();
    Retype(f.Find<QLineEdit>(QStringLiteral("txtHTML")), QString());
    const QStringList before = f.FieldValues();
    QTest::mouseClick(f.Find<QPushButton>(QStringLiteral("cmdGrab")), Qt::LeftButton);
    QCOMPARE(f.boxes.shown.size(), std::size_t{1});
    QCOMPARE(f.boxes.shown[0].text, std::string(kNoFileNameMessage));
    QCOMPARE(f.boxes.shown[0].code, MessageCode::kInformation);
    QCOMPARE(f.boxes.shown[0].caption, std::string("Linkloom"));
    QVERIFY(!std::filesystem::exists(f.favorites + "/links.htm"));
    QCOMPARE(f.FieldValues(), before);
    QVERIFY(f.window().isVisible());
  }

  // After Yes every field stays as it was, the name with ".htm" included,
  // and OK writes the page again in place of the first.
  void yesKeepsEveryFieldAndOkReplacesThePage() {
    WindowFixture f;
    f.Open();
    Retype(f.Find<QLineEdit>(QStringLiteral("txtHTML")), QStringLiteral("page"));
    Retype(f.Find<QLineEdit>(QStringLiteral("txtTitle")), QStringLiteral("My Links"));
    f.boxes.answers = {MessageAnswer::kYes, MessageAnswer::kYes};
    auto* ok = f.Find<QPushButton>(QStringLiteral("cmdGrab"));
    QStringList expected = f.FieldValues();
    expected.replaceInStrings(QStringLiteral("txtHTML=page"), QStringLiteral("txtHTML=page.htm"));

    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(f.window().isVisible());
    QCOMPARE(f.FieldValues(), expected);
    QVERIFY(Contains(ReadFile(f.favorites + "/page.htm"), "<TITLE>My Links</TITLE>"));

    testing::WriteFile(f.favorites + "/Zed.url", ShortcutTo("http://zed.example/"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(Contains(ReadFile(f.favorites + "/page.htm"), "HREF=\"http://zed.example/\""));
    QVERIFY(!std::filesystem::exists(f.favorites + "/page.htm.htm"));
    QCOMPARE(f.boxes.shown.size(), std::size_t{2});
    QCOMPARE(f.boxes.shown[1].text, Prompt("page.htm"));
    QVERIFY(f.window().isVisible());
  }

  // No and Exit save the fields when "Save these settings." is checked, then
  // close the window; the close box never saves.
  void leavingSavesOnlyWhenAsked_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("save");
    QTest::addColumn<std::string>("saved_name");  // empty when nothing is saved
    QTest::newRow("No, saving") << "No" << true << std::string("page.htm");
    QTest::newRow("No, not saving") << "No" << false << std::string();
    QTest::newRow("Exit, saving") << "Exit" << true << std::string("page");
    QTest::newRow("Exit, not saving") << "Exit" << false << std::string();
    QTest::newRow("close box") << "close" << true << std::string();
  }
  void leavingSavesOnlyWhenAsked() {
    QFETCH(QString, how);
    QFETCH(bool, save);
    QFETCH(std::string, saved_name);
    WindowFixture f;
    frmURL& window = f.Open();
    Retype(f.Find<QLineEdit>(QStringLiteral("txtHTML")), QStringLiteral("page"));
    Retype(f.Find<QLineEdit>(QStringLiteral("txtTitle")), QStringLiteral("Changed"));
    if (!save)
      QTest::mouseClick(f.Find(QStringLiteral("chkSave")), Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(window.fields().chkSave.Value(), save ? 1 : 0);

    if (how == "No") {
      f.boxes.answers = {MessageAnswer::kNo};
      QTest::mouseClick(f.Find<QPushButton>(QStringLiteral("cmdGrab")), Qt::LeftButton);
    } else if (how == "Exit") {
      QTest::mouseClick(f.Find<QPushButton>(QStringLiteral("cmdExit")), Qt::LeftButton);
    } else {
      window.close();
    }
    QVERIFY(!window.isVisible());
    std::map<std::string, std::string> stored = f.StoredSettings();
    const bool saved = !saved_name.empty();
    QCOMPARE(stored["Filename"], saved ? saved_name : std::string("links.htm"));
    QCOMPARE(stored["Title"], std::string(saved ? "Changed" : ""));
    QCOMPARE(stored["Save"], std::string("1"));
  }

  // The window reads the shortcut files of the stored kinds, quietly only
  // ".url" files when the stored value cannot be used, and its own saving
  // leaves the stored kinds as they are.
  void storedKindsAreReadAndLeftAlone_data() {
    QTest::addColumn<std::string>("stored");  // empty: none stored
    QTest::addColumn<bool>("webloc_read");
    QTest::newRow("none stored") << std::string() << false;
    QTest::newRow("url,webloc") << std::string("url,webloc") << true;
    QTest::newRow("a value that is no list of kinds") << std::string("url,,lnk") << false;
  }
  void storedKindsAreReadAndLeftAlone() {
    QFETCH(std::string, stored);
    QFETCH(bool, webloc_read);
    WindowFixture f;
    testing::WriteFile(f.favorites + "/Mac.webloc",
                       "<plist><dict><key>URL</key><string>http://mac.example/</string></dict>"
                       "</plist>");
    f.StoreSettings([](Fields&) {});
    if (!stored.empty()) {
      QVERIFY(SettingsSession(f.store_path).SaveKinds(stored).ok());
    }
    f.Open();
    f.boxes.answers = {MessageAnswer::kNo};  // No: save and leave
    QTest::mouseClick(f.Find<QPushButton>(QStringLiteral("cmdGrab")), Qt::LeftButton);
    const std::string page = ReadFile(f.favorites + "/links.htm");
    QVERIFY(Contains(page, "HREF=\"http://a.example/\""));
    QCOMPARE(Contains(page, "HREF=\"http://mac.example/\">Mac<"), webloc_read);
    QCOMPARE(f.boxes.shown.size(), std::size_t{1});  // the prompt alone
    QVERIFY(!f.window().isVisible());

    std::string kinds;
    const Status read = SettingsSession(f.store_path).ReadKinds(&kinds);
    QCOMPARE(read.ok(), !stored.empty());
    QCOMPARE(kinds, stored);
  }

  // The window writes the page in the stored style, quietly the classic one
  // when the stored value is no style, and leaves the stored style alone.
  void storedStyleIsReadAndLeftAlone_data() {
    QTest::addColumn<std::string>("stored");  // empty: none stored
    QTest::addColumn<bool>("modern");
    QTest::newRow("none stored") << std::string() << false;
    QTest::newRow("modern") << std::string("modern") << true;
    QTest::newRow("classic") << std::string("classic") << false;
    QTest::newRow("a value that is no style") << std::string("Modern ") << false;
  }
  void storedStyleIsReadAndLeftAlone() {
    QFETCH(std::string, stored);
    QFETCH(bool, modern);
    WindowFixture f;
    f.StoreSettings([](Fields&) {});
    if (!stored.empty()) {
      QVERIFY(SettingsSession(f.store_path).SaveStyle(stored).ok());
    }
    f.Open();
    f.boxes.answers = {MessageAnswer::kNo};  // No: save and leave
    QTest::mouseClick(f.Find<QPushButton>(QStringLiteral("cmdGrab")), Qt::LeftButton);
    const std::string page = ReadFile(f.favorites + "/links.htm");
    QCOMPARE(page.starts_with("<!DOCTYPE html>\n"), modern);
    QCOMPARE(Contains(page, "HREF=\"http://a.example/\""), !modern);
    QCOMPARE(Contains(page, "<a href=\"http://a.example/\">"), modern);
    QCOMPARE(f.boxes.shown.size(), std::size_t{1});  // the prompt alone

    std::string style;
    const Status read = SettingsSession(f.store_path).ReadStyle(&style);
    QCOMPARE(read.ok(), !stored.empty());
    QCOMPARE(style, stored);
  }

  // Instead of the completion prompt: why the page could not be written.
  void pageThatCannotBeWrittenIsReported_data() {
    QTest::addColumn<int>("fault_number");  // a Fault
    QTest::addColumn<int>("error");
    QTest::newRow("a folder has the page's name")
        << static_cast<int>(Fault::kFolderInTheWay) << EISDIR;
    QTest::newRow("the output folder was removed")
        << static_cast<int>(Fault::kFolderRemoved) << ENOENT;
    QTest::newRow("the write is cut short") << static_cast<int>(Fault::kFileSizeLimit) << EFBIG;
  }
  void pageThatCannotBeWrittenIsReported() {
    QFETCH(int, fault_number);
    QFETCH(int, error);
    const auto fault = static_cast<Fault>(fault_number);
    WindowFixture f;
    const std::string out = f.drive_a + "/out";
    testing::MakeFolder(out);
    f.StoreSettings([&](Fields& fields) { QVERIFY(fields.dirHTML.SetPath(out).ok()); });
    f.Open();
    std::optional<FileSizeLimit> limit;
    switch (fault) {
      case Fault::kFolderInTheWay:
        testing::MakeFolder(out + "/links.htm");
        break;
      case Fault::kFolderRemoved:
        std::filesystem::remove_all(out);
        break;
      case Fault::kFileSizeLimit:
        testing::WriteFile(out + "/links.htm", "old page");
        limit.emplace(64);
        break;
    }
    QTest::mouseClick(f.Find<QPushButton>(QStringLiteral("cmdGrab")), Qt::LeftButton);
    limit.reset();
    if (fault == Fault::kFileSizeLimit) {
      QCOMPARE(ReadFile(out + "/links.htm"), std::string("old page"));
      QCOMPARE(std::distance(std::filesystem::directory_iterator(out),
                             std::filesystem::directory_iterator()),
               1);
    }
    QCOMPARE(f.boxes.shown.size(), std::size_t{1});
    QCOMPARE(
        f.boxes.shown[0].text,
        std::string("Sorry, the links.htm file could not be created: ") + std::strerror(error));
    QCOMPARE(f.boxes.shown[0].code, MessageCode::kWarning);
    QCOMPARE(f.boxes.shown[0].caption, std::string("Linkloom"));
    QVERIFY(f.window().isVisible());
  }
};

int RunRunTests(int argc, char** argv) {
  FrmUrlRunTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace linkloom

#include "frm_url_run_test.moc"
