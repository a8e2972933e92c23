// File choosers and their filters, the recent-file list, the wait cursor, shell services and
// the status bar.
#include "CommandBars.h"
#include "EventWaits.h"
#include "FileDialogs.h"
#include "Ids.h"
#include "ModalDriver.h"
#include "ProfileStore.h"
#include "RecentFileList.h"
#include "Shell.h"
#include "StatusBar.h"
#include "WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

// These tests run the framework's services for real and check what a user would see or get back. A
// chooser call blocks until its dialog closes, so a test first queues answers with ModalDriver,
// then makes the call, and the answers act on the dialogs from inside it. ModalDriver also logs
// the dialogs it met, and several tests read that log by position. The queue, the log, the current
// profile store, the wait cursor and the URL opener are shared by the whole run, so a test has to
// leave them as the next one expects.
const QString kPictureFilter = QStringLiteral(
    "Picture Files (*.jpg;*.gif)|*.jpg;*.jpeg;*.gif|Bitmaps (*.bmp)|*.bmp|All Files (*.*)|*.*||");

// Makes a one-byte file. The folder must exist already, because opening a file for writing does
// not create folders. A failed QVERIFY here returns only from Touch; the calling test is marked as
// failed but runs on.
void Touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class TestFrameworkServices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The sandbox names the settings store of this run.
        store = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
        // Only a raw pointer is handed over. The member keeps ownership, so the store outlives
        // every test slot that reads or writes profile strings.
        ProfileStore::SetCurrent(store.get());
    }
    // Clearing the log per test is what lets a test use fixed positions: entry 0 is its own first
    // dialog, entry 1 the next.
    void init() { ModalDriver::ClearLog(); }
    // An answer that was queued but not used means an expected dialog did not appear. Left in the
    // queue, it would be given to a dialog of some later test.
    void cleanup() { QCOMPARE(ModalDriver::PendingAnswers(), 0); }

    void filterStringParses() {
        const std::vector<FileFilter> filters = ParseFilterString(kPictureFilter);
        QCOMPARE(filters.size(), std::size_t(3));
        QCOMPARE(filters[0].name, QStringLiteral("Picture Files (*.jpg;*.gif)"));
        // The label names two patterns, yet three are expected: the patterns come from the second
        // half of each "label|patterns" pair, split at the semicolons, and the label is only
        // shown.
        QCOMPARE(filters[0].patterns,
                 QStringList(
                     {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.gif")}));
        QCOMPARE(filters[2].patterns, QStringList({QStringLiteral("*.*")}));
    }

    void patternsIgnoreCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("camera upper case") << "IMG_0001.JPG"
                                           << "*.jpg" << true;
        QTest::newRow("mixed case") << "Beach.Jpg"
                                    << "*.jpg" << true;
        QTest::newRow("other extension") << "beach.jpeg"
                                         << "*.jpg" << false;
        // The pattern has to cover the whole name, so ".jpg" in the middle does not count.
        QTest::newRow("extension inside name") << "beach.jpg.txt"
                                               << "*.jpg" << false;
        // "*.*" stands for all files, as on Windows. Taken as an ordinary wildcard it would demand
        // a dot and miss "README".
        QTest::newRow("all files, no extension") << "README"
                                                 << "*.*" << true;
        QTest::newRow("question mark") << "IMG_7.GIF"
                                       << "img_?.gif" << true;
    }
    void patternsIgnoreCase() {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QTEST(MatchesFilter(name, {pattern}), "matches");
    }

    void folderListingShowsCameraNames() {
        QTemporaryDir dir;
        for (const char* name : {"IMG_0001.JPG", "beach.jpg", "Dunes.Gif", "notes.txt"})
            Touch(dir.filePath(QString::fromLatin1(name)));
        // The first filter is the picture one, so "notes.txt" has to drop out of the listing.
        const FileFilter pictures = ParseFilterString(kPictureFilter).front();
        // Listed the way the chooser lists, even by a case-sensitive listing.
        QStringList shown = QDir(dir.path())
                                .entryList(CaseInsensitivePatterns(pictures.patterns),
                                           QDir::Files | QDir::CaseSensitive, QDir::Name);
        // QDir::Name sorts by character code here, which puts capitals before small letters: "D",
        // "I", then "b". As the listing itself is case-sensitive, "IMG_0001.JPG" can only get in
        // through the rewritten patterns.
        QCOMPARE(shown, QStringList({QStringLiteral("Dunes.Gif"), QStringLiteral("IMG_0001.JPG"),
                                     QStringLiteral("beach.jpg")}));
    }

    void chooserListsCameraNamesUnderLowerCasePatterns() {
        QTemporaryDir dir;
        for (const char* name : {"IMG_0001.JPG", "beach.jpg", "notes.txt", "scan.BMP"})
            Touch(dir.filePath(QString::fromLatin1(name)));
        QStringList listed;
        // Queued before the call that opens the dialog, since that call does not return until the
        // dialog is closed. Capturing locals by reference works because the answer runs within
        // that call, while they still exist.
        ModalDriver::Answer([&](QWidget* modal) {
            auto* model = modal->findChild<QFileSystemModel*>();
            QVERIFY(model);
            const QModelIndex folder = model->index(dir.path());
            // The chooser reads the folder in the background.
            QTRY_COMPARE(model->rowCount(folder), 2);
            for (int row = 0; row < model->rowCount(folder); ++row)
                listed << model->index(row, 0, folder).data().toString();
            // Without a key that closes the dialog, ChooseOpenFile would keep waiting.
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        ChooseOpenFile(nullptr, {}, dir.path(), kPictureFilter, 1);
        listed.sort();
        QCOMPARE(listed,
                 QStringList({QStringLiteral("IMG_0001.JPG"), QStringLiteral("beach.jpg")}));
    }

    void openChooserReturnsPathAndFilter() {
        QTemporaryDir dir;
        Touch(dir.filePath(QStringLiteral("IMG_0001.JPG")));
        Touch(dir.filePath(QStringLiteral("beach.bmp")));
        QString title;
        ModalDriver::Answer([&](QWidget* modal) {
            title = modal->windowTitle();
            // The call below starts with filter 1 and the answer switches to 2, so the index
            // checked later must come from the dialog and not from the argument. Filters count
            // from 1, which makes 2 the bitmaps.
            AnswerFileDialog(modal, {dir.filePath(QStringLiteral("beach.bmp"))}, 2);
        });
        const FileChoice choice = ChooseOpenFile(nullptr, QStringLiteral("Import Pictures"),
                                                 dir.path(), kPictureFilter, 1);
        QVERIFY(choice.ok);
        QCOMPARE(choice.path(), dir.filePath(QStringLiteral("beach.bmp")));
        QCOMPARE(choice.filterIndex, 2);
        QCOMPARE(title, QStringLiteral("Import Pictures"));
        QCOMPARE(ModalDriver::Log().first().kind, QStringLiteral("file"));
    }

    void openChooserTakesSeveralFiles() {
        QTemporaryDir dir;
        Touch(dir.filePath(QStringLiteral("IMG_0001.JPG")));
        Touch(dir.filePath(QStringLiteral("IMG_0002.JPG")));
        ModalDriver::Answer([&](QWidget* modal) {
            AnswerFileDialog(modal, {dir.filePath(QStringLiteral("IMG_0001.JPG")),
                                     dir.filePath(QStringLiteral("IMG_0002.JPG"))});
        });
        const FileChoice choice = ChooseOpenFile(nullptr, {}, dir.path(), kPictureFilter, 1, true);
        QVERIFY(choice.ok);
        // Sorted first, because this test is about which files come back and not their order. The
        // order of typed names is checked in typedNamesAreTaken.
        QStringList paths = choice.paths;
        paths.sort();
        QCOMPARE(paths, QStringList({dir.filePath(QStringLiteral("IMG_0001.JPG")),
                                     dir.filePath(QStringLiteral("IMG_0002.JPG"))}));
        QCOMPARE(choice.filterIndex, 1);
    }

    // With no folder of its own (no album yet, an untitled one), a chooser opens in the
    // Pictures folder, then where the user last chose a file in this run.
    void choosersStartWhereTheUserLastWas() {
        const QString pictures = QDir::homePath() + QStringLiteral("/Pictures");
        // The folder must exist for a dialog to open in it; mkpath also succeeds when it is
        // already there. Test slots run in the order they are declared, so in a full run earlier
        // ones have already chosen files in folders they named themselves, which are deleted by
        // now, and the chooser must still start in Pictures.
        QVERIFY(QDir().mkpath(pictures));
        QString opened;
        ModalDriver::Answer([&](QWidget* modal) {
            opened = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        // The folder argument is empty, so the chooser has to find a starting place itself. This
        // one is cancelled; the next chooser accepts a file, and that choice is what moves the
        // starting place for the third.
        QVERIFY(!ChooseOpenFile(nullptr, {}, {}, kPictureFilter).ok);
        QCOMPARE(opened, pictures);

        QTemporaryDir dir;
        Touch(dir.filePath(QStringLiteral("Trip.abm")));
        ModalDriver::Answer([&](QWidget* modal) {
            AnswerFileDialog(modal, {dir.filePath(QStringLiteral("Trip.abm"))});
        });
        QVERIFY(ChooseOpenFile(nullptr, {}, {}, QStringLiteral("Albums|*.abm||")).ok);
        QString proposed;
        ModalDriver::Answer([&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            opened = chooser->directory().absolutePath();
            // value(0) gives an empty string when nothing is selected, so the test then fails at
            // its comparison instead of stopping on a bad index.
            proposed = chooser->selectedFiles().value(0);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        // "Untitled.abm" has no folder part. The folder must come from the last open chooser,
        // although this is a save chooser, and the bare name must still be proposed.
        QVERIFY(!ChooseSaveFile(nullptr, {}, QStringLiteral("Untitled.abm"),
                                QStringLiteral("Albums|*.abm||"), QStringLiteral("abm"))
                     .ok);
        QCOMPARE(opened, QDir(dir.path()).absolutePath());
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("Untitled.abm"));
    }

    void cancelledChooserGivesNothing() {
        ModalDriver::Answer([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        QVERIFY(!ChooseOpenFile(nullptr, {}, QDir::homePath(), kPictureFilter).ok);
    }

    // Names typed into the open chooser's name field are the files meant, whatever its filter
    // lists; each step is typed and ended with Enter, as a user does.
    void typedNamesAreTaken_data() {
        // Each row lists the texts typed one after another and the files expected at the end,
        // relative to the test folder. A step before the last either enters a folder or is refused
        // with a message box. Steps are told from the last one by their text, so a row must not
        // use its last text earlier as well.
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<bool>("several");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("quoted names, one the filter hides")
            << 1 << true << QStringList{R"("b.JPG" "A.jpg" "c.gif")"}
            << QStringList{"b.JPG", "A.jpg", "c.gif"};
        QTest::newRow("one name the filter hides") << 1 << false << QStringList{"c.gif"}
                                                   << QStringList{"c.gif"};
        QTest::newRow("a name with spaces") << 1 << false << QStringList{"my beach.jpg"}
                                            << QStringList{"my beach.jpg"};
        QTest::newRow("quoted names with spaces")
            << 2 << true << QStringList{R"("my beach.jpg" "c.gif")"}
            << QStringList{"my beach.jpg", "c.gif"};
        QTest::newRow("a folder, then names in it")
            << 1 << true << QStringList{"Trip", R"("e.jpg" "f.gif")"}
            << QStringList{"Trip/e.jpg", "Trip/f.gif"};
        QTest::newRow("a name in a folder") << 1 << false << QStringList{"Trip/f.gif"}
                                            << QStringList{"Trip/f.gif"};
        // With several set to false, two quoted names are refused. The chooser stays open, and the
        // second step then ends it.
        QTest::newRow("two names where one is asked for, then one")
            << 1 << false << QStringList{R"("b.JPG" "A.jpg")", R"("A.jpg")"}
            << QStringList{"A.jpg"};
        QTest::newRow("a name that is not there, then one that is")
            << 1 << true << QStringList{R"("b.JPG" "gone.jpg")", R"("b.JPG")"}
            << QStringList{"b.JPG"};
    }
    void typedNamesAreTaken() {
        QFETCH(int, filterIndex);
        QFETCH(bool, several);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, chosen);
        const QString filter = QStringLiteral(
            "JPEG Files (*.jpg)|*.jpg;*.jpeg|GIF Files (*.gif)|*.gif|All Files (*.*)|*.*||");
        QTemporaryDir dir;
        // Made before the files, since Touch cannot create "Trip/e.jpg" without its folder.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Trip")));
        for (const char* name : {"b.JPG", "A.jpg", "c.gif", "my beach.jpg", "notes.txt",
                                 "Trip/e.jpg", "Trip/f.gif"})
            Touch(dir.filePath(QString::fromLatin1(name)));
        int warnings = 0;
        ModalDriver::Answer([&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            QVERIFY(chooser);
            auto* model = chooser->findChild<QFileSystemModel*>();
            auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(model && edit);
            for (const QString& step : steps) {
                // The chooser lists its folder first, so its own completion takes part.
                const QModelIndex folder = model->index(chooser->directory().absolutePath());
                QTRY_VERIFY(model->rowCount(folder) > 0);
                // The box opens while Enter is being handled, so its answer must be queued before
                // the key is sent. For "Trip" nothing is queued, because entering a folder brings
                // no box; for "b.JPG" with "gone.jpg" one answer is queued and counted.
                if (step != steps.last() && !QFileInfo(chooser->directory().absoluteFilePath(step)).isDir())
                    ModalDriver::Answer([&](QWidget* box) {
                        ++warnings;
                        QTest::keyClick(box, Qt::Key_Return);
                    });
                // Enter may change the chooser's folder, so a folder step has to be resolved
                // against the folder that was current before it.
                const QString before = chooser->directory().absolutePath();
                // Typed where the user types: in the field, which has the keyboard.
                chooser->activateWindow();
                // A field gets the keyboard focus only in the active window, so activation is
                // waited for before the focus is set and checked.
                QTRY_COMPARE(QApplication::activeWindow(), chooser);
                edit->setFocus();
                QTRY_VERIFY(edit->hasFocus());
                // A refused step can leave its text in the field, and the next one would be typed
                // after it.
                edit->clear();
                QTest::keyClicks(edit, step);
                QTest::keyClick(edit, Qt::Key_Return);
                // The next step's names are relative to the new folder. Typing before the chooser
                // has got there would look for "e.jpg" in the old one.
                if (step != steps.last() && QFileInfo(QDir(before).absoluteFilePath(step)).isDir())
                    QTRY_COMPARE(chooser->directory().absolutePath(),
                                 QDir(before).absoluteFilePath(step));
            }
        });
        const FileChoice choice = ChooseOpenFile(nullptr, QStringLiteral("Import Pictures"),
                                                 dir.path(), filter, filterIndex, several);
        QVERIFY(choice.ok);
        QStringList expected;
        for (const QString& name : chosen)
            expected << QDir(dir.path()).absoluteFilePath(name);
        // Compared unsorted, so the paths must come back in the order they were typed: b.JPG,
        // A.jpg, c.gif, not alphabetically.
        QCOMPARE(choice.paths, expected);
        // Naming a file that the filter hides must not switch the filter.
        QCOMPARE(choice.filterIndex, filterIndex);
        // One warning is expected for a row of several steps whose first is not a folder,
        // otherwise none. "Trip" followed by names gives 0, the two names where one is asked for
        // give 1, and rows of a single step give 0.
        QCOMPARE(warnings, steps.size() > 1 && !QFileInfo(dir.filePath(steps.first())).isDir());
    }

    void saveChooserAddsTheDefaultExtension() {
        QTemporaryDir dir;
        ModalDriver::Answer([&](QWidget* modal) {
            AnswerFileDialog(modal, {dir.filePath(QStringLiteral("Holidays"))});
        });
        const FileChoice choice =
            ChooseSaveFile(nullptr, {}, dir.path(),
                           QStringLiteral("Albumora Files (*.abm)|*.abm||"), QStringLiteral("abm"));
        QVERIFY(choice.ok);
        QCOMPARE(choice.path(), dir.filePath(QStringLiteral("Holidays.abm")));
    }

    void saveChooserAsksBeforeReplacing_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("chosen");
        // The number is the message box button to press: 6 agrees to replace the file, 7 keeps it.
        QTest::newRow("replace") << 6 << true;
        QTest::newRow("keep") << 7 << false;
    }
    void saveChooserAsksBeforeReplacing() {
        QFETCH(int, answer);
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("Holidays.abm"));
        Touch(existing);
        // Answers are used in the order they are queued: this one for the chooser, the next for
        // the question it raises. A third is queued only for 7; after 6 the chooser closes, and an
        // unused answer would fail cleanup.
        ModalDriver::Answer([&](QWidget* modal) { AnswerFileDialog(modal, {existing}); });
        ModalDriver::Answer([answer](QWidget* box) { PressMessageBoxButton(box, answer); });
        // Kept: the chooser stays open and is cancelled.
        if (answer == 7)
            ModalDriver::Answer([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        const FileChoice choice =
            ChooseSaveFile(nullptr, {}, dir.path(),
                           QStringLiteral("Albumora Files (*.abm)|*.abm||"), QStringLiteral("abm"));
        QTEST(choice.ok, "chosen");
        // Entry 0 is the chooser and entry 1 the question about replacing.
        QCOMPARE(ModalDriver::Log().at(1).kind, QStringLiteral("message"));
        if (choice.ok)
            QCOMPARE(choice.path(), existing);
    }

    void saveChooserRefusesAMissingFolder() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("no such folder/Holidays.abm"));
        const QString good = dir.filePath(QStringLiteral("Holidays.abm"));
        bool stillOpen = false;
        ModalDriver::Answer([&](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(missing);
            // accept is a protected slot of QFileDialog, so it is invoked by name. The direct
            // connection runs it at once, and the box about the missing folder is met by the
            // second answer.
            QMetaObject::invokeMethod(modal, "accept", Qt::DirectConnection);
        });
        ModalDriver::Answer([](QWidget* box) { PressMessageBoxButton(box, ids::IDOK); });
        ModalDriver::Answer([&](QWidget* modal) {
            // Noted before the good path is given, as that closes the chooser. It shows that the
            // refusal left the dialog open for another try.
            stillOpen = modal->isVisible();
            AnswerFileDialog(modal, {good});
        });
        const FileChoice choice =
            ChooseSaveFile(nullptr, {}, dir.path(),
                           QStringLiteral("Albumora Files (*.abm)|*.abm||"), QStringLiteral("abm"));
        QVERIFY(stillOpen);
        QVERIFY(ModalDriver::Log().at(1).text.contains(QStringLiteral("does not exist")));
        QCOMPARE(choice.path(), good);
    }

    void recentListOrderAndDuplicates() {
        RecentFileList list(4);
        for (const char* p : {"/a/one.abm", "/a/two.abm", "/a/three.abm", "/a/one.abm",
                              "/a/four.abm", "/a/five.abm"})
            list.Add(QString::fromLatin1(p));
        // With room for four, adding "one" again moves it to the front: one, three, two. Then four
        // and five go in front, and "two", now the oldest, drops off the end.
        QCOMPARE(list.Paths(),
                 QStringList({"/a/five.abm", "/a/four.abm", "/a/one.abm", "/a/three.abm"}));
        // A list of size zero accepts the call and keeps nothing.
        RecentFileList none(0);
        none.Add(QStringLiteral("/a/one.abm"));
        QCOMPARE(none.Count(), 0);
    }

    void recentNamesAreShortened_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "/home/ann/Beach.abm"
                              << "/home/ann/Beach.abm";
        // The limit is 30 characters. The shown form has 28; keeping "/Albums" as well would make
        // 35, so leading folders go until the rest fits.
        QTest::newRow("folders dropped") << "/home/ann/Albums/2003/Holidays/beach.abm"
                                         << "/.../2003/Holidays/beach.abm";
        // The drive and the backslashes are kept. This form has 29 characters, and "\Pictures"
        // would bring it to 38.
        QTest::newRow("drive form") << "C:\\My Documents\\Pictures\\Holiday Album 2003.abm"
                                    << "C:\\...\\Holiday Album 2003.abm";
        // The file name alone has 35 characters. It is over the limit but shown whole, because a
        // name is not cut.
        QTest::newRow("only the name fits") << "/home/ann/a-very-long-album-name-for-2003.abm"
                                            << "a-very-long-album-name-for-2003.abm";
        QTest::newRow("exactly thirty") << "/home/ann/Albums/abcdefghij.ab"
                                        << "/home/ann/Albums/abcdefghij.ab";
    }
    void recentNamesAreShortened() {
        QFETCH(QString, path);
        RecentFileList list(4);
        list.Add(path);
        QTEST(list.DisplayName(0), "shown");
        // The rule for every row: at most 30 characters, or else a bare file name with no folder
        // left to drop.
        QVERIFY(list.DisplayName(0).size() <= 30 ||
                !list.DisplayName(0).contains(QLatin1Char('/')));
    }

    void recentNameInTheCurrentFolderIsTheFileName() {
        RecentFileList list(4);
        list.Add(QStringLiteral("/home/ann/Beach.abm"));
        QCOMPARE(list.DisplayName(0, QStringLiteral("/home/ann")), QStringLiteral("Beach.abm"));
    }

    void writeListReplacesTheSection() {
        const char* section = "Recent File List";
        for (int i = 1; i <= 4; ++i)
            WriteProfileString(section, QStringLiteral("File%1").arg(i).toUtf8().constData(),
                               "/old/stale.abm");
        // A key the list would not write itself. It has to vanish too, which shows that the whole
        // section is replaced and not just the numbered entries overwritten.
        WriteProfileString(section, "Stray", "left over");
        RecentFileList list(4);
        list.Add(QStringLiteral("/a/two.abm"));
        list.Add(QStringLiteral("/a/one.abm"));
        list.WriteList();
        // The album added last is the newest and becomes File1. The list holds two paths, so the
        // old File3 and File4 must be gone.
        QCOMPARE(GetProfileString(section, "File1", ""), std::string("/a/one.abm"));
        QCOMPARE(GetProfileString(section, "File2", ""), std::string("/a/two.abm"));
        QCOMPARE(GetProfileString(section, "File3", "none"), std::string("none"));
        QCOMPARE(GetProfileString(section, "File4", "none"), std::string("none"));
        QCOMPARE(GetProfileString(section, "Stray", "none"), std::string("none"));
        RecentFileList again(4);
        again.ReadList();
        QCOMPARE(again.Paths(), list.Paths());
    }

    void aMissingEntryKeepsTheOthersInPlace() {
        const char* section = "Recent File List";
        // A null key clears the whole section. The entries written by the previous test would
        // otherwise fill the gap at File1 that this test needs.
        WriteProfileString(section, nullptr, nullptr);
        WriteProfileString(section, "File2", "/a/second.abm");
        RecentFileList list(4);
        list.ReadList();
        QCOMPARE(list.Path(0), QString());
        QCOMPARE(list.Path(1), QStringLiteral("/a/second.abm"));
        // Count tells the entries that hold a path, not the places: the empty first place is not
        // counted, though "second" stays at index 1.
        QCOMPARE(list.Count(), 1);
        // Writing back keeps the gap as well, so File2 does not move up to File1.
        list.WriteList();
        QCOMPARE(GetProfileString(section, "File1", "none"), std::string("none"));
        QCOMPARE(GetProfileString(section, "File2", ""), std::string("/a/second.abm"));
    }

    void recentEntriesReplaceThePlaceholder() {
        CommandRouter router;
        QMenu menu;
        menu.addAction(
            router.CreateCommandAction(ids::ID_FILE_OPEN, QStringLiteral("&Open..."), &menu));
        menu.addSeparator();
        // The placeholder carries the first recent-file id, which marks the place where the
        // entries go. They take consecutive ids from there: 57616, 57617.
        QAction* placeholder = router.CreateCommandAction(ids::ID_FILE_MRU_FIRST,
                                                          QStringLiteral("Recent File"), &menu);
        placeholder->setProperty("grayed", true);
        placeholder->setEnabled(false);
        menu.addAction(placeholder);
        menu.addSeparator();
        menu.addAction(
            router.CreateCommandAction(ids::ID_APP_EXIT, QStringLiteral("E&xit"), &menu));

        auto texts = [&menu] {
            QStringList out;
            for (QAction* a : menu.actions())
                out << (a->isSeparator()
                            ? QStringLiteral("-")
                            : QStringLiteral("%1 %2").arg(CommandIdOf(a)).arg(a->text()));
            return out;
        };
        RecentFileList list(4);
        list.Add(QStringLiteral("/home/ann/Sun & Sea.abm"));
        list.Add(QStringLiteral("/home/ann/Beach.abm"));
        list.UpdateMenu(&menu, &router);
        // The "&" before the number makes it the access key. The one inside "Sun & Sea" is doubled
        // so that the menu shows it as a character instead of underlining the next letter.
        QCOMPARE(texts(), QStringList({"57601 &Open...", "-", "57616 &1 /home/ann/Beach.abm",
                                       "57617 &2 /home/ann/Sun && Sea.abm", "-", "57665 E&xit"}));
        list.Remove(0);
        // Index 0 again, because the second entry moved up when the first was removed.
        list.Remove(0);
        list.UpdateMenu(&menu, &router);
        // An emptied list brings the placeholder back with its own text, and the check after this
        // one wants it disabled again.
        QCOMPARE(texts(),
                 QStringList({"57601 &Open...", "-", "57616 Recent File", "-", "57665 E&xit"}));
        QVERIFY(!FindCommandAction(&menu, ids::ID_FILE_MRU_FIRST)->isEnabled());
    }

    void waitCursorsNest() {
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            WaitCursor outer;
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                WaitCursor inner;
                QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            }
            // The end of the inner cursor must not end the outer one. overrideCursor returns null
            // when none is set, so this is checked before the shape is read through it.
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void helpAndWebAddresses() {
        QList<QUrl> urls;
        // The opener records the addresses instead of starting a browser. It refers to the local
        // list, so it has to be taken out again before the test ends.
        SetUrlOpenerForTesting([&urls](const QUrl& u) {
            urls << u;
            return true;
        });
        QTemporaryDir help;
        Touch(help.filePath(QStringLiteral("albumora.html")));
        qputenv("ALBUMORA_HELP_DIR", help.path().toUtf8());
        QVERIFY(OpenHelp(130));
        QVERIFY(OpenHelpTopics());
        QVERIFY(OpenHelpOnHelp());
        QVERIFY(OpenWebAddress(QStringLiteral("www.korvanel.example/albumora")));
        qunsetenv("ALBUMORA_HELP_DIR");
        SetUrlOpenerForTesting({});
        QCOMPARE(urls.size(), 4);
        QCOMPARE(urls[0].toLocalFile(), help.filePath(QStringLiteral("albumora.html")));
        // The help number becomes the fragment of the one help page: 130 gives "context-130".
        QCOMPARE(urls[0].fragment(), QStringLiteral("context-130"));
        QCOMPARE(urls[1].fragment(), QStringLiteral("topics"));
        QCOMPARE(urls[2].fragment(), QStringLiteral("using-help"));
        QCOMPARE(urls[3].toString(), QStringLiteral("http://www.korvanel.example/albumora"));
    }

    void processesTakeArgumentsLiterally() {
        // A shell would split at ";" and expand "$HOME"; an argument vector passes them as is.
        QCOMPARE(RunProcessAndWait(QStringLiteral("test"),
                                   {QStringLiteral("a;b $HOME"), QStringLiteral("="),
                                    QStringLiteral("a;b $HOME")}),
                 0);
        // The program's own exit status comes back, while -1 below says that it could not be
        // started.
        QCOMPARE(RunProcessAndWait(QStringLiteral("sh"),
                                   {QStringLiteral("-c"), QStringLiteral("exit 3")}),
                 3);
        QCOMPARE(RunProcessAndWait(QStringLiteral("/no/such/program"), {}), -1);
        QVERIFY(!StartProcess(QStringLiteral("/no/such/program"), {}));
    }

    void statusBarPanes() {
        QMainWindow window;
        auto* bar = new StatusBar(&window);
        window.setStatusBar(bar);
        auto* focus = new QLineEdit(&window);
        window.setCentralWidget(focus);
        window.show();
        // The window must be active before the line edit can have the focus and receive the lock
        // keys.
        QVERIFY(QTest::qWaitForWindowActive(&window, 30000));
        focus->setFocus();
        QCOMPARE(bar->objectName(), QStringLiteral("bar59393"));
        bar->SetPaneText(0, QStringLiteral("Ready"));
        QCOMPARE(bar->PaneText(0), QStringLiteral("Ready"));
        // Here the display server does not tell the lock states: blank, whatever is pressed.
        QCOMPARE(bar->PaneText(StatusBar::CapsLock), QString());
        QTest::keyClick(focus, Qt::Key_CapsLock);
        QVERIFY(fixture::RunQueued()); // the bar looks at the keyboard once the key is done
        QCOMPARE(bar->PaneText(StatusBar::CapsLock), QString());
        // The indicators show what the keyboard says: a lock already on, a lock pressed.
        bool keyboard[3] = {false, true, false}; // Num Lock was on before
        // The reader looks at the local array, so the test changes the keyboard by changing the
        // array. Returning true says the states are known; the panes are compared straight after,
        // so setting a reader must take effect at once.
        bar->SetLockReader([&keyboard](bool& caps, bool& num, bool& scroll) {
            caps = keyboard[0];
            num = keyboard[1];
            scroll = keyboard[2];
            return true;
        });
        QCOMPARE(bar->PaneText(StatusBar::NumLock), QStringLiteral("NUM"));
        QCOMPARE(bar->PaneText(StatusBar::CapsLock), QString());
        keyboard[0] = true;
        QTest::keyClick(focus, Qt::Key_CapsLock);
        // The bar looks at the keyboard only after the key event is done, so the text is waited
        // for.
        QTRY_COMPARE(bar->PaneText(StatusBar::CapsLock), QStringLiteral("CAP"));
        keyboard[2] = true; // changed while another window had the keyboard
        // No key is sent this time, so the bar has to notice the change by itself within the
        // waiting time.
        QTRY_COMPARE(bar->PaneText(StatusBar::ScrollLock), QStringLiteral("SCRL"));
        // A reader that returns false means the states are unknown, and the panes go blank
        // although Num Lock was shown before. It also replaces the reader that refers to the local
        // array.
        bar->SetLockReader([](bool&, bool&, bool&) { return false; });
        QCOMPARE(bar->PaneText(StatusBar::NumLock), QString());
        // The router's prompts reach the message pane.
        CommandRouter router;
        // The sink holds a plain pointer to the bar. The router is declared after the window that
        // owns the bar, so it is destroyed first.
        router.SetStatusSink([bar](const QString& t) { bar->SetPaneText(0, t); });
        router.ShowPrompt(ids::ID_VIEW_MAXIMIZEOUTLINE);
        QCOMPARE(bar->PaneText(0), QStringLiteral("Make the outline window as large as possible"));
        router.ShowIdleMessage();
        QCOMPARE(bar->PaneText(0), QStringLiteral("Ready"));
    }

private:
    // Owns the store that initTestCase made current, for as long as the test object lives.
    std::unique_ptr<ProfileStore> store;
};

// Makes a QApplication, which the widgets here need, and runs the slots in order. The class is
// declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestFrameworkServices)
#include "tst_framework_services.moc"
