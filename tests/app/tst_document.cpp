// The document's life cycle in the real main window: open, save, save as, the backup copy,
// the automatic save, the re-entry guards and saves that fail.

#include "AlbumoraHtmlView.h"
#include "AppFixture.h"
#include "Ids.h"
#include "InstanceFixture.h"
#include "MessageBox.h"
#include "RecentFileList.h"
#include "SystemFixture.h"
#include "Unprivileged.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include <csignal>
#include <sys/mount.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fixture;

namespace {

// Another program replaces the album: a new file under its name, or the same file rewritten.
void ChangeElsewhere(const QString& album, const QByteArray& bytes, bool inPlace) {
    if (inPlace) {
        // Writing into the existing file keeps its identity, so only size, contents and times can
        // give the change away. UTIME_OMIT below leaves the access time as it is.
        WriteFile(album, bytes);
        // A time of change no clock tick could make equal to the one read.
        struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(album).constData(), times, 0);
        return;
    }
    // The new contents are written next to the album and renamed over it, so the name passes in
    // one step to a different file. Both names are in one folder, as rename() does not work across
    // file systems.
    const QString aside = album + ".sync-tmp";
    WriteFile(aside, bytes);
    QVERIFY(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(album).constData()) == 0);
}

// Hidden files are listed too, so a temporary file left behind by a save shows up in the
// comparisons. Folders are left out.
QStringList EntriesOf(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A process can end between the listing of /proc and this read; the result is then empty instead
// of an error.
QByteArray ProcFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads one hexadecimal mask from a /proc status file. In "SigIgn:\t0000000000001000" the name is
// cut off, the tab trimmed and the rest read as 0x1000, which is bit 12 and so signal 13.
quint64 StatusMask(const QByteArray& status, const char* name) {
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().toULongLong(nullptr, 16);
    // With no such line every bit is set, so a check that wants bits clear fails instead of
    // passing by accident.
    return ~0ull;
}

// The browser engine's helper processes this process started.
QStringList EngineHelpers() {
    QStringList pids;
    const QByteArray me = QByteArray::number(::getpid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        // The kernel keeps only the first 15 characters of a process name, hence the shortened
        // name looked for below.
        const QByteArray stat = ProcFile("/proc/" + pid + "/stat");
        // The name stands in parentheses and may hold spaces or parentheses itself, so the fields
        // are counted from the last closing one.
        const int close = stat.lastIndexOf(')');
        if (close < 0 || !stat.contains("(QtWebEngineProc"))
            continue;
        // For "812 (QtWebEngineProc) S 790 ..." this gives "S", "790" and so on: the state, then
        // the parent's id. Only direct children of this process match.
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest[1] == me)
            pids << pid;
    }
    return pids;
}

} // namespace

// Each test works on the one application started in initTestCase(), with init() bringing back an
// untitled document and the default settings. AddItem() changes the outline without setting the
// modified flag, so tests that need a modified document set it by hand. OutlineBytes() gives what
// the present outline should look like on disk and is compared with the file. Answers to dialogs
// are queued ahead and used in that order; cleanup() fails a test that leaves one over.
class TestDocument : public QObject {
    Q_OBJECT
    std::unique_ptr<CAlbumoraApp> app;
    // Shared by the whole run: files saved by one test or data row are still there for the next.
    QTemporaryDir dir;
    CAlbumoraDoc* doc() { return app->Document(); }
    QString path(const QString& name) { return dir.filePath(name); }

private slots:
    void initTestCase() {
        app = StartApp();
        QVERIFY(app);
    }
    void cleanupTestCase() { StopApp(app); }

    void init() {
        ModalDriver::ClearLog();
        // Tests change these two settings and do not put them back, so both are set again before
        // each test.
        Store().WriteProfileInt("Settings", "SaveBackup", 1);
        Store().WriteProfileInt("Settings", "AutoSave", 0);
        // Must come before New, which would otherwise ask about the changes of the previous test
        // with no answer queued.
        doc()->SetModifiedFlag(false);
        app->OnFileNew();
        QCOMPARE(doc()->GetTitle(), QStringLiteral("Untitled"));
    }
    void cleanup() { QCOMPARE(ModalDriver::PendingAnswers(), 0); }

    void titleFollowsTheDocument() {
        QCOMPARE(app->Frame()->windowTitle(), QStringLiteral("Untitled - Albumora"));
        AddItem("one");
        QVERIFY(doc()->DoSave(path("Title.abm")));
        QCOMPARE(app->Frame()->windowTitle(), QStringLiteral("Title.abm - Albumora"));
    }

    void backupKeepsThePreviousContents() {
        const QString trip = path("Trip.abm");
        AddItem("first", "caption", "C:\\Pictures\\A.jpg");
        QVERIFY(doc()->DoSave(trip));
        const QByteArray first = FileBytes(trip);
        QVERIFY(!QFile::exists(path("Trip.BAK")));  // nothing to back up yet
        QVERIFY(Messages().isEmpty());

        AddItem("second");
        // Adding the item did not mark the document, so the flag is set here.
        doc()->SetModifiedFlag(true);
        doc()->OnFileSave();
        const QByteArray second = FileBytes(trip);
        QCOMPARE(second, OutlineBytes());
        // The backup holds what the file contained just before this save. It is one step deep:
        // after the third save it holds the second contents and the first are gone.
        QCOMPARE(FileBytes(path("Trip.BAK")), first);

        AddItem("third");
        // The flag was not set after adding "third", yet Save still writes the file.
        doc()->OnFileSave();
        QCOMPARE(FileBytes(path("Trip.BAK")), second);
        QCOMPARE(FileBytes(trip), OutlineBytes());
        QVERIFY(!doc()->IsModified());
    }

    void noBackupWithTheSettingOff() {
        Store().WriteProfileInt("Settings", "SaveBackup", 0);
        const QString p = path("NoBackup.abm");
        AddItem("x");
        QVERIFY(doc()->DoSave(p));
        // The second save is the one that counts: at the first there was no file to back up.
        QVERIFY(doc()->DoSave(p));
        QVERIFY(!QFile::exists(path("NoBackup.BAK")));
    }

    void noBackupForABakPath_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("lower") << "one.bak";
        QTest::newRow("upper") << "two.BAK";
        // On a file system that tells case apart, three.BAK would be a second file beside
        // three.Bak, so the extension has to be compared without regard to case.
        QTest::newRow("mixed") << "three.Bak";
    }
    void noBackupForABakPath() {
        QFETCH(QString, name);
        // A folder of its own, so the listing below shows exactly what the two saves left.
        QTemporaryDir own;
        const QString p = own.filePath(name);
        AddItem("x");
        QVERIFY(doc()->DoSave(p));
        AddItem("y");
        QVERIFY(doc()->DoSave(p));
        QCOMPARE(EntriesOf(own.path()), QStringList{name});
        QCOMPARE(FileBytes(p), OutlineBytes());
    }

    void backupNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("backup");
        QTest::newRow("abm") << "/a/Trip.abm" << "/a/Trip.BAK";
        // The last four characters give way to ".BAK", whatever they are: "/a/Trip.album" loses
        // "lbum" and keeps "/a/Trip.a".
        QTest::newRow("other extension") << "/a/Trip.album" << "/a/Trip.a.BAK";
        QTest::newRow("bak in any case") << "/a/Trip.bAk" << "";
        // Fewer than four characters leave nothing to replace; the empty result means no backup.
        QTest::newRow("short") << "abc" << "";
        QTest::newRow("four") << "abcd" << ".BAK";
        // The length of the file name counts, not that of the path. Cutting four characters from
        // the whole path would take "s/ab" and give "/home/u/Album.BAK", outside the album's
        // folder.
        QTest::newRow("short name in a folder") << "/home/u/Albums/ab" << "";
    }
    void backupNames() {
        QFETCH(QString, path);
        QFETCH(QString, backup);
        QCOMPARE(CAlbumoraDoc::BackupPathFor(path), backup);
    }

    void openingAZeroByteFileGivesAnEmptyOutline() {
        const QString p = path("Empty.abm");
        WriteFile(p, {});
        AddItem("will go");
        // With the flag clear, opening asks nothing about the item that is about to go.
        doc()->SetModifiedFlag(false);
        QVERIFY(app->OpenDocumentFile(p));
        QCOMPARE(Tree().GetCount(), size_t(0));
        QCOMPARE(doc()->GetTitle(), QStringLiteral("Empty.abm"));
        QVERIFY(!doc()->IsModified());
        QVERIFY(Messages().isEmpty());
    }

    void aTruncatedFileLeavesANewUntitledDocument() {
        const QString good = path("Good.abm");
        AddItem("alpha", "first caption", "C:\\A.jpg");
        AddItem("beta", "second caption");
        QVERIFY(doc()->DoSave(good));
        QByteArray bytes = FileBytes(good);
        const QString cut = path("Cut.abm");
        // The start of the file is intact, so reading can get some way before it fails. The count
        // of 0 below shows that nothing half read stays in the outline.
        WriteFile(cut, bytes.left(bytes.size() - 7));

        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDOK); });
        QVERIFY(!app->OpenDocumentFile(cut));
        QCOMPARE(Messages(), QStringList{QStringLiteral("Unexpected file format.")});
        QCOMPARE(ModalDriver::Log().first().icon, int(MsgIcon::Warning));
        // The document was Good.abm before. A failed read does not bring it back but leaves an
        // untitled one with no path, so a later save cannot write over Good.abm.
        QCOMPARE(doc()->GetTitle(), QStringLiteral("Untitled"));
        QVERIFY(doc()->GetPathName().isEmpty());
        QVERIFY(!doc()->IsModified());
        QCOMPARE(Tree().GetCount(), size_t(0));
        // The state of being read has to end on the failing way out too.
        QVERIFY(!doc()->IsSerializing());

        // The document works normally afterwards.
        AddItem("gamma", "third");
        AddItem("delta");
        const QString again = path("Again.abm");
        QVERIFY(doc()->DoSave(again));
        QCOMPARE(FileBytes(again), OutlineBytes());
        // The good album was open when the other one failed, and it still reads back with both
        // items.
        QVERIFY(app->OpenDocumentFile(good));
        QCOMPARE(Tree().GetCount(), size_t(2));
    }

    void aTickDuringTheFormatMessageSavesNothing() {
        // The previous document must survive a timer tick while the open error shows.
        const QString previous = path("Previous.abm");
        AddItem("precious", "do not lose me");
        QVERIFY(doc()->DoSave(previous));
        const QByteArray kept = FileBytes(previous);
        const QString broken = path("Broken.abm");
        WriteFile(broken, QByteArray::fromHex("0200000001000000036162"));
        Store().WriteProfileInt("Settings", "AutoSave", 1);
        // This runs while the message is showing. It tries the frame's timer and the document's
        // own tick, since either could start a save.
        ModalDriver::Answer([&](QWidget* m) {
            app->Frame()->OnTimer();
            doc()->AutoSaveTick();
            PressMessageBoxButton(m, ids::IDOK);
        });
        QVERIFY(!app->OpenDocumentFile(broken));
        QCOMPARE(Messages(), QStringList{QStringLiteral("Unexpected file format.")});
        // A save during the message would have put an empty or half read outline in place of the
        // previous album.
        QCOMPARE(FileBytes(previous), kept);
    }

    void aPictureIsNotAnAlbum() {
        // A JPEG starts with FF D8 FF E0: a negative item count.
        const QString photo = path("photo.jpg");
        const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000");
        WriteFile(photo, jpeg);
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDOK); });
        QVERIFY(!app->OpenDocumentFile(photo));
        QCOMPARE(Messages(), QStringList{QStringLiteral("Unexpected file format.")});
        QCOMPARE(doc()->GetTitle(), QStringLiteral("Untitled"));
        // The refused picture is left byte for byte as it was.
        QCOMPARE(FileBytes(photo), jpeg);
    }

    void onlyPlainFilesOpen() {
        const QString fifo = path("pipe.abm");
        // Opening a pipe for reading normally blocks until something opens it for writing. Nothing
        // does here, so a plain open would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDOK); });
        QVERIFY(!app->OpenDocumentFile(fifo));  // refused at once, not waited for
        QCOMPARE(Messages(), QStringList{QStringLiteral("Failed to open document.")});
    }

    void savingThroughALinkWritesTheFileItNames() {
        QTemporaryDir own;
        QDir(own.path()).mkdir("data");
        const QString real = own.filePath("data/Trip.abm");
        const QString link = own.filePath("Trip.abm");
        AddItem("one");
        QVERIFY(doc()->DoSave(real));
        const QByteArray first = FileBytes(real);
        QVERIFY(QFile::link(real, link));
        QVERIFY(app->OpenDocumentFile(link));
        AddItem("two");
        // Renaming a new file over the link's own path would turn the link into a plain file and
        // leave the real album old. The checks below rule out both.
        QVERIFY(doc()->DoSave(link));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(FileBytes(real), OutlineBytes());
        // The backup goes beside the real file in "data", not beside the link.
        QCOMPARE(FileBytes(own.filePath("data/Trip.BAK")), first);
    }

    void aMissingFileLeavesTheDocumentAlone() {
        AddItem("kept");
        const QString saved = path("Kept.abm");
        QVERIFY(doc()->DoSave(saved));
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDOK); });
        QVERIFY(!app->OpenDocumentFile(path("Nowhere.abm")));
        QCOMPARE(Messages(), QStringList{QStringLiteral(
                                 "Nowhere.abm\nCannot find this file.\nPlease verify that the "
                                 "correct path and file name are given.")});
        // Unlike a file that cannot be read through, a missing one is refused before the open
        // document is given up: path and item are both still there.
        QCOMPARE(doc()->GetPathName(), QFileInfo(saved).absoluteFilePath());
        QCOMPARE(Tree().GetCount(), size_t(1));
    }

    void openingTheOpenDocumentAgainDoesNothing() {
        AddItem("one");
        const QString p = path("Same.abm");
        QVERIFY(doc()->DoSave(p));
        AddItem("unsaved");
        doc()->SetModifiedFlag(true);
        QVERIFY(app->OpenDocumentFile(p));  // no question, not read again
        // The file holds one item and the outline two, so a count of 2 shows that the file was not
        // read again.
        QCOMPARE(Tree().GetCount(), size_t(2));
        QVERIFY(Messages().isEmpty());
    }

    void theSaveChangesQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes") << int(IDYES) << true << true;
        QTest::newRow("no") << int(IDNO) << true << false;
        QTest::newRow("cancel") << int(ids::IDCANCEL) << false << false;
    }
    void theSaveChangesQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QFETCH(bool, saved);
        const QString p = path("Question.abm");
        AddItem("a");
        QVERIFY(doc()->DoSave(p));
        AddItem("b");
        doc()->SetModifiedFlag(true);
        // Taken with both items in the outline; the file equals it only if the question led to a
        // save.
        const QByteArray expected = OutlineBytes();
        ModalDriver::Answer([answer](QWidget* m) { PressMessageBoxButton(m, answer); });
        // The result tells the caller whether to go on. "No" goes on without saving, while
        // "cancel" stops.
        QCOMPARE(doc()->SaveModified(), goesOn);
        QCOMPARE(Messages(), QStringList{QStringLiteral("Save changes to Question.abm?")});
        QCOMPARE(FileBytes(p) == expected, saved);
        QVERIFY(!doc()->IsAskingToSave());
    }

    void autoSaveOfAnUntitledDocumentOffersUntitledAbm() {
        Store().WriteProfileInt("Settings", "AutoSave", 1);
        AddItem("new");
        doc()->SetModifiedFlag(true);
        QString proposed;
        ModalDriver::Answer([&](QWidget* m) {
            auto* chooser = qobject_cast<QFileDialog*>(m);
            QVERIFY(chooser);
            // Only the name is compared, as the folder the chooser starts in is not fixed here.
            proposed = QFileInfo(chooser->selectedFiles().value(0)).fileName();
            chooser->reject();
        });
        app->Frame()->OnTimer();
        QCOMPARE(proposed, QStringLiteral("Untitled.abm"));
        QVERIFY(doc()->IsModified());  // cancelled: asked again at the next tick

        // With the setting off, a tick does nothing.
        Store().WriteProfileInt("Settings", "AutoSave", 0);
        app->Frame()->OnTimer();
        // Still the one chooser from the first tick, so the second tick opened nothing.
        QCOMPARE(ModalDriver::Log().size(), 1);
    }

    void autoSaveSavesAModifiedDocumentWithAPath() {
        const QString p = path("Auto.abm");
        AddItem("one");
        QVERIFY(doc()->DoSave(p));
        const QByteArray before = FileBytes(p);
        // The outline now differs from the file but the flag is clear. The automatic save goes by
        // the flag, as the first tick shows.
        AddItem("two");
        Store().WriteProfileInt("Settings", "AutoSave", 1);
        app->Frame()->OnTimer();  // not modified: nothing to save
        QCOMPARE(FileBytes(p), before);
        doc()->SetModifiedFlag(true);
        app->Frame()->OnTimer();
        QCOMPARE(FileBytes(p), OutlineBytes());
        QVERIFY(!doc()->IsModified());
        QVERIFY(Messages().isEmpty());
    }

    void autoSaveWhileTheQuestionIsShownDoesNothing() {
        const QString p = path("Busy.abm");
        AddItem("one");
        QVERIFY(doc()->DoSave(p));
        const QByteArray before = FileBytes(p);
        AddItem("two");
        doc()->SetModifiedFlag(true);
        Store().WriteProfileInt("Settings", "AutoSave", 1);
        int shownWhileAsking = -1;
        ModalDriver::Answer([&](QWidget* m) {
            // Both ways into the automatic save are tried while the question waits. Writing now
            // would decide the matter before the user has answered.
            app->Frame()->OnTimer();  // a tick during the question
            doc()->AutoSaveTick();
            shownWhileAsking = int(ModalDriver::Log().size());
            PressMessageBoxButton(m, ids::IDCANCEL);
        });
        app->OnFileNew();  // asks, and is cancelled
        // The one entry is the question itself; -1 would mean that the answer never ran.
        QCOMPARE(shownWhileAsking, 1);
        QCOMPARE(FileBytes(p), before);
        QVERIFY(doc()->IsModified());
        QCOMPARE(Tree().GetCount(), size_t(2));
        QVERIFY(!doc()->IsAskingToSave());
    }

    void noSecondSaveDuringSaveAs() {
        AddItem("one");
        doc()->SetModifiedFlag(true);
        int dialogsDuringSave = -1;
        // The chooser runs its own event loop, so menu commands and timer ticks can arrive while
        // it is open. Any of the four calls getting through would open a second dialog or write
        // the file.
        ModalDriver::Answer([&](QWidget* m) {
            doc()->OnFileSave();      // guarded: nothing
            doc()->OnFileSaveAs();    // guarded: nothing
            app->Frame()->OnTimer();  // the automatic save is skipped too
            doc()->AutoSaveTick();
            dialogsDuringSave = int(ModalDriver::Log().size());
            qobject_cast<QDialog*>(m)->reject();
        });
        // Switched on so that the tick inside the chooser would have something to do if it were
        // not held back.
        Store().WriteProfileInt("Settings", "AutoSave", 1);
        doc()->OnFileSaveAs();
        QCOMPARE(dialogsDuringSave, 1);
        // The guard is let go after a cancelled chooser as well; if it stayed set, later saves
        // would do nothing.
        QVERIFY(!doc()->IsSaving());
        QVERIFY(doc()->IsModified());
    }

    void noSecondQuestionDuringTheQuestion() {
        AddItem("one");
        doc()->SetModifiedFlag(true);
        // Starts as true, so the false checked below can only come from the inner call.
        bool nested = true;
        ModalDriver::Answer([&](QWidget* m) {
            nested = doc()->SaveModified();  // answered "stop" at once, no second box
            PressMessageBoxButton(m, IDNO);
        });
        // The outer question is answered "No" and so goes on, although the inner call was told to
        // stop.
        QVERIFY(doc()->SaveModified());
        QVERIFY(!nested);
        QCOMPARE(ModalDriver::Log().size(), 1);
    }

    void saveAsThroughTheChooser() {
        AddItem("chosen");
        const QString p = path("Chosen.abm");
        ModalDriver::Answer([p](QWidget* m) { AnswerFileDialog(m, {p}); });
        doc()->OnFileSaveAs();
        QCOMPARE(FileBytes(p), OutlineBytes());
        QCOMPARE(doc()->GetTitle(), QStringLiteral("Chosen.abm"));
        // Saving under a new name also puts the album first in the list of recent files, by its
        // absolute path.
        QCOMPARE(app->RecentFiles()->Path(0), QFileInfo(p).absoluteFilePath());
    }

    void aFailedSaveLeavesTheOldFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("disk full") << "full"
                                   << "Album.abm\nDestination disk drive is full.";
        QTest::newRow("no permission")
            << "readonly" << "Unable to write to Album.abm, it is read-only or opened by someone else.";
    }
    void aFailedSaveLeavesTheOldFile() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString where = path("mnt-" + kind);
        ScratchMount mount(where, "size=256k");
        // Mounting needs rights that an ordinary user may lack; the row is then skipped, not
        // failed.
        if (!mount.Mounted())
            QSKIP("needs the right to mount a small file system");
        const QString p = where + "/Album.abm";

        AddItem("small", "the first version");
        QVERIFY(doc()->DoSave(p));
        AddItem("second");
        // The first save has nothing to back up, so a second is needed before both files exist to
        // be compared after the failure.
        QVERIFY(doc()->DoSave(p));  // Album.BAK now exists too
        const QByteArray old = FileBytes(p);
        const QByteArray oldBackup = FileBytes(where + "/Album.BAK");

        // 400 items of 200 and 1000 characters come to at least 480,000 bytes, against the 262,144
        // of a 256k disk.
        if (kind == "full") {
            // Far more than the disk holds.
            for (int i = 0; i < 400; ++i)
                AddItem(std::string(200, 'a' + i % 26), std::string(1000, 'c'));
        } else {
            AddItem("third");
            // Done after the two good saves, so both files are in place when writing stops being
            // possible.
            QVERIFY(mount.RemountReadOnly());
        }
        doc()->SetModifiedFlag(true);
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDOK); });
        // Save goes to Save As for a read-only file; saving to the path is what fails.
        if (kind == "full")
            doc()->OnFileSave();
        else
            QVERIFY(!doc()->DoSave(p));
        QCOMPARE(Messages().value(0), message);
        QCOMPARE(FileBytes(p), old);
        QCOMPARE(FileBytes(where + "/Album.BAK"), oldBackup);
        // A partly written temporary file would show up here. The sort tells case apart, so
        // "Album.BAK" comes before "Album.abm".
        QCOMPARE(EntriesOf(where), (QStringList{"Album.BAK", "Album.abm"}));
        // The changes exist only in memory, so the document must still count as modified, and the
        // two guards must be free for another try.
        QVERIFY(doc()->IsModified());
        QVERIFY(!doc()->IsSaving());
        QVERIFY(!doc()->IsSerializing());
    }

    void aFailedSaveAsLeavesNothingAtTheNewPath() {
        const QString where = path("mnt-saveas");
        // Half the size of the other test's disk: the same 480,000 bytes meet 131,072.
        ScratchMount mount(where, "size=128k");
        if (!mount.Mounted())
            QSKIP("needs the right to mount a small file system");
        for (int i = 0; i < 400; ++i)
            AddItem(std::string(200, 'x'), std::string(1000, 'y'));
        doc()->SetModifiedFlag(true);
        const QString p = where + "/New.abm";
        // The two answers are used in the order queued: the chooser first, then the message about
        // the full disk.
        ModalDriver::Answer([p](QWidget* m) { AnswerFileDialog(m, {p}); });
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDOK); });
        doc()->OnFileSaveAs();
        // The chooser has the first entry in the list, so the message is the second.
        QCOMPARE(Messages().value(1), QStringLiteral("New.abm\nDestination disk drive is full."));
        QVERIFY(EntriesOf(where).isEmpty());
        // The new path is taken over only by a save that succeeds.
        QCOMPARE(doc()->GetTitle(), QStringLiteral("Untitled"));
    }

    void aFolderThatVanishedIsNamedAndNothingIsLost() {
        QTemporaryDir own;
        const QString folder = own.filePath("Trips");
        QVERIFY(QDir().mkdir(folder));
        const QString p = folder + "/Gone.abm";
        AddItem("one");
        QVERIFY(doc()->DoSave(p));
        AddItem("two");
        doc()->SetModifiedFlag(true);
        // Takes the album along with its folder, so the outline in memory is the only copy left.
        QVERIFY(QDir(folder).removeRecursively());
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDOK); });
        QVERIFY(!doc()->DoSave(p));
        QCOMPARE(Messages(), QStringList{QStringLiteral("Gone.abm\nInvalid filename.")});
        QVERIFY(doc()->IsModified());
        QCOMPARE(Tree().GetCount(), size_t(2));
        // The save must not quietly make the folder again.
        QVERIFY(!QFileInfo::exists(folder));
    }


    // What another program wrote is never overwritten unseen.
    void aSaveOverAnAlbumChangedElsewhereAsksFirst_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<int>("answer"); // IDYES save over, IDNO save as, IDCANCEL
        QTest::newRow("replaced, save over") << false << int(IDYES);
        QTest::newRow("replaced, save as") << false << int(IDNO);
        QTest::newRow("replaced, cancel") << false << int(ids::IDCANCEL);
        QTest::newRow("rewritten, cancel") << true << int(ids::IDCANCEL);
        QTest::newRow("rewritten, save over") << true << int(IDYES);
    }
    void aSaveOverAnAlbumChangedElsewhereAsksFirst() {
        QFETCH(bool, inPlace);
        QFETCH(int, answer);
        Store().WriteProfileInt("Settings", "SaveBackup", 0);
        // The row's name goes into the file name with its spaces turned into dashes, as in
        // "Shared-replaced,-save-over.abm", so rows do not meet each other's files.
        const QString p = path(QString("Shared-%1.abm").arg(QTest::currentDataTag()).replace(' ', '-'));
        AddItem("mine");
        QVERIFY(doc()->DoSave(p));
        AddItem("more of mine");
        doc()->SetModifiedFlag(true);
        const QByteArray mine = OutlineBytes();
        // The saved file twice over: it differs from both the old and the new outline, so the
        // comparison below shows whose bytes are on disk.
        const QByteArray theirs = QByteArray(FileBytes(p)).append(FileBytes(p));
        ChangeElsewhere(p, theirs, inPlace);
        const QString other = path(QString("Mine-%1.abm").arg(QTest::currentDataTag()).replace(' ', '-'));
        QStringList buttons;
        ModalDriver::Answer([&](QWidget* m) {
            // The texts are gathered before a button is pressed, while the box is still there.
            for (QAbstractButton* b : m->findChildren<QAbstractButton*>())
                buttons << b->text();
            QVERIFY(PressMessageBoxButton(m, answer));
        });
        // "Save As" opens a chooser after the question and needs a second answer, queued behind
        // the first.
        if (answer == IDNO)
            ModalDriver::Answer([&](QWidget* m) { QVERIFY(AnswerFileDialog(m, {other})); });
        doc()->OnFileSave();
        QVERIFY(Messages().first().contains("changed on disk by another program"));
        QVERIFY2(buttons.contains("Save &Over It") && buttons.contains("Save &As..."),
                 qPrintable(buttons.join('|')));
        // Only "save over" replaces the other program's bytes; the other two answers leave them
        // alone.
        QCOMPARE(FileBytes(p), answer == IDYES ? mine : theirs);
        // Saving over and saving elsewhere both store the changes; after a cancel they are still
        // unsaved.
        QCOMPARE(doc()->IsModified(), answer == ids::IDCANCEL);
        if (answer == IDNO) {
            QCOMPARE(FileBytes(other), mine);
            QCOMPARE(doc()->GetPathName(), other);
        }
        // Once saved over, the album is ours again: the next save asks nothing.
        if (answer == IDYES) {
            // Clears the first question from the log, or it would be taken for one asked by the
            // next save.
            ModalDriver::ClearLog();
            AddItem("still mine");
        doc()->SetModifiedFlag(true);
            doc()->OnFileSave();
            QVERIFY(Messages().isEmpty());
            QCOMPARE(FileBytes(p), OutlineBytes());
        }
    }

    void theAutomaticSaveSkipsAnAlbumChangedElsewhere() {
        Store().WriteProfileInt("Settings", "SaveBackup", 0);
        const QString p = path("AutoShared.abm");
        AddItem("mine");
        QVERIFY(doc()->DoSave(p));
        AddItem("more");
        doc()->SetModifiedFlag(true);
        const QByteArray theirs = "not ours";
        ChangeElsewhere(p, theirs, false);
        Store().WriteProfileInt("Settings", "AutoSave", 1);
        app->Frame()->OnTimer();
        QVERIFY(Messages().isEmpty()); // no question in the middle of the user's work
        QCOMPARE(FileBytes(p), theirs);
        // Skipping is not saving: the flag stays, so the user's own changes still count as
        // unsaved.
        QVERIFY(doc()->IsModified());
        QVERIFY2(app->Frame()->MessagePaneText().contains("not saved automatically"),
                 qPrintable(app->Frame()->MessagePaneText()));
    }

    void closingAsksBeforeSavingOverAnAlbumChangedElsewhere() {
        Store().WriteProfileInt("Settings", "SaveBackup", 0);
        const QString p = path("CloseShared.abm");
        AddItem("mine");
        QVERIFY(doc()->DoSave(p));
        AddItem("more");
        doc()->SetModifiedFlag(true);
        ChangeElsewhere(p, "theirs", false);
        // Save changes? Yes; then the question about the other version: Cancel.
        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressMessageBoxButton(m, IDYES)); });
        // Queued second, so it meets the question about the other version and not the one about
        // saving.
        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressMessageBoxButton(m, ids::IDCANCEL)); });
        // close() gives false when the window refuses, which is how the cancelled save keeps the
        // program open.
        QVERIFY(!app->Frame()->close());
        QCOMPARE(Messages().size(), 2);
        QVERIFY(Messages().at(1).contains("changed on disk by another program"));
        QVERIFY(app->Frame()->isVisible());
        QCOMPARE(FileBytes(p), QByteArray("theirs"));
        QVERIFY(doc()->IsModified());
    }

    void theWindowSaysOnceThatTheAlbumChanged() {
        Store().WriteProfileInt("Settings", "SaveBackup", 0);
        const QString p = path("Noticed.abm");
        AddItem("mine");
        QVERIFY(doc()->DoSave(p));
        app->OnActivated();
        QVERIFY(Messages().isEmpty()); // unchanged: nothing to say
        // Theirs has two items.
        QByteArray theirs;
        {
            // A real album is written here because the last part of the test reloads it; made-up
            // bytes would be refused as a wrong format.
            OutlineTree t;
            t.InsertItem("one");
            t.InsertItem("two");
            std::string bytes;
            ArchiveWriter w(bytes);
            WriteOutline(t, w);
            // The writer may still hold bytes back, so it is flushed before the string is copied.
            w.Flush();
            theirs = QByteArray::fromStdString(bytes);
        }
        ChangeElsewhere(p, theirs, false);
        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressMessageBoxButton(m, IDNO)); }); // keep mine
        app->OnActivated();
        QCOMPARE(Messages().size(), 1);
        // No answer is queued for this one: a change already declined is remembered and not
        // brought up again.
        app->OnActivated(); // said once
        QCOMPARE(Messages().size(), 1);
        QCOMPARE(Tree().GetCount(), size_t(1));
        // A further change is said again; Reload reads theirs.
        ChangeElsewhere(p, theirs, true);
        // The rewrite put the same bytes there with another time of change, and it still counts as
        // a new change. So the notice cannot rest on the contents alone.
        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressMessageBoxButton(m, IDYES)); });
        app->OnActivated();
        QCOMPARE(Messages().size(), 2);
        QCOMPARE(Tree().GetCount(), size_t(2));
        // Reloading takes the file's two items in place of the one in memory, keeps the path and
        // leaves nothing to save.
        QVERIFY(!doc()->IsModified());
        QCOMPARE(doc()->GetPathName(), p);
    }

    void anAlbumOpenInAnotherWindowOffersToGoThere_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("go there") << int(IDYES);
        QTest::newRow("open it here") << int(IDNO);
    }
    void anAlbumOpenInAnotherWindowOffersToGoThere() {
        QFETCH(int, answer);
        const QString p = path(QString("Elsewhere-%1.abm").arg(answer));
        AddItem("one");
        QVERIFY(doc()->DoSave(p));
        // The album must not be open here any more, or opening it again would do nothing and no
        // question would come.
        app->OnFileNew();
        instance_fixture::Servers servers;
        // Registers another instance in the same folder, with the path of this album as its open
        // document.
        QVERIFY(!servers.AddWithDocument(InstanceFolder(), "Elsewhere.abm - Albumora",
                                         QFile::encodeName(p).toStdString())
                     .empty());
        QStringList buttons;
        ModalDriver::Answer([&](QWidget* m) {
            for (QAbstractButton* b : m->findChildren<QAbstractButton*>())
                buttons << b->text();
            QVERIFY(PressMessageBoxButton(m, answer));
        });
        // True only if the album was opened in this window; going to the other one counts as not
        // opened here.
        QCOMPARE(app->OpenDocumentFile(p), answer == IDNO);
        QCOMPARE(Messages().size(), 1);
        QVERIFY2(Messages().first().contains("is open in another Albumora window"),
                 qPrintable(Messages().first()));
        QVERIFY(buttons.contains("&Go to That Window") && buttons.contains("Open It &Here"));
        // After going to the other window this document is still the untitled one, with an empty
        // path.
        QCOMPARE(doc()->GetPathName(), answer == IDNO ? p : QString());
        QCOMPARE(servers.Forwarded().size(), std::size_t(answer == IDYES ? 1 : 0));
    }

    void aFailedBackupIsWarnedOfAfterTheSave() {
        const QString p = path("Warned.abm");
        AddItem("one");
        QVERIFY(doc()->DoSave(p));
        // A file cannot be renamed over a folder, and a folder with something in it cannot be
        // removed by a plain rmdir either.
        QVERIFY(QDir().mkpath(path("Warned.BAK/inside"))); // no file can take the backup's name
        AddItem("two");
        doc()->SetModifiedFlag(true);
        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressMessageBoxButton(m, ids::IDOK)); });
        // The save succeeds although the backup did not; the user gets a warning, not a failure.
        QVERIFY(doc()->DoSave(p));
        QCOMPARE(Messages(), QStringList{QString("Warning:  Cannot save backup file %1.").arg(path("Warned.BAK"))});
        QCOMPARE(FileBytes(p), OutlineBytes());
    }

    void theEngineHelpersStartWithDefaultSignals() {
        // The program catches the size limit's signal and the end signals; the engine's own
        // processes must not inherit anything of that.
        const QStringList helpers = EngineHelpers();
        // With no helpers found the loop would check nothing and the test would pass empty.
        QVERIFY(!helpers.isEmpty());
        for (const QString& pid : helpers) {
            const QByteArray status = ProcFile("/proc/" + pid + "/status");
            // Handlers go back to the default when a process starts another program, but ignored
            // and blocked signals are passed on. Both masks are therefore read. Signal n is bit n
            // - 1: SIGHUP is 1 and so bit 0, SIGTERM is 15 and so bit 14.
            const quint64 ignored = StatusMask(status, "SigIgn:");
            for (int sig : {SIGXFSZ, SIGTERM, SIGHUP})
                QVERIFY2(!(ignored & (1ull << (sig - 1))),
                         qPrintable(pid + " ignores " + QString::number(sig)));
            QCOMPARE(StatusMask(status, "SigBlk:"), 0ull);
        }
        // The other half of the rule: this program does catch the signal, so the clean helpers are
        // not just the result of nothing being set up.
        QVERIFY(StatusMask(ProcFile("/proc/self/status"), "SigCgt:") & (1ull << (SIGXFSZ - 1)));
    }

    void aReadOnlyFileIsSavedUnderANewName() {
        const QString p = path("Locked.abm");
        AddItem("one");
        QVERIFY(doc()->DoSave(p));
        QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup);
        // Asks whether this user may really write the file, which root may whatever the permission
        // bits say.
        if (QFileInfo(p).isWritable()) {
            // This user may write read-only files (root): the test runs again as a process of
            // a user's, which may not.
            QVERIFY2(!qEnvironmentVariableIsSet(fixture::kWithoutFilePowers),
                     "the powers over file permissions could not be given up");
            // Runs only this test in a second process. The variable checked above is set there, so
            // a file still writable fails the test instead of starting yet another process.
            QVERIFY(fixture::RunTestWithoutFilePowers(QTest::currentTestFunction()));
            return;
        }
        // From here on the file really is read-only, in the first process or in the second.
        doc()->SetModifiedFlag(true);
        QString offered;
        ModalDriver::Answer([&](QWidget* m) {
            // The title is read before the chooser is dismissed and shows that Save turned into
            // Save As instead of failing on the locked file.
            offered = qobject_cast<QFileDialog*>(m)->windowTitle();
            qobject_cast<QDialog*>(m)->reject();
        });
        doc()->OnFileSave();
        QCOMPARE(offered, QStringLiteral("Save As"));
    }
};

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
