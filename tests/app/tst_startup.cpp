// Start-up: the browser check, the command line with disc mode, the start-up document chosen by
// "RadioButton", and what a user sees when that document cannot be opened.

#include "AppFixture.h"
#include "DiscMode.h"
#include "Ids.h"
#include "MessageBox.h"
#include "StatusBar.h"

#include <QTemporaryDir>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared by hand here, so the signature has to match the definition or the test does not link.
void SetHtmlComponentVersionForTesting(const QString& version);

using namespace fixture;

namespace {

// The test fills %1 with the bare file name, so a box that showed the whole path would not match.
const QString kOpenError = QStringLiteral(
    "%1\nCannot find this file.\nPlease verify that the correct path and file name are given.");
const QString kStartupFailed = QStringLiteral(
    "Go to the Options menu and select \"Settings\" and specify a valid filename.");

// Disc mode is set once for the whole process, so each command line is parsed in a child.
int ParseInChild(const QStringList& args, QString* fileName) {
    // Two results come back by two routes: the file name as UTF-8 through the pipe, disc mode as
    // the exit status, 1 for on and 0 for off. A failed pipe gives -1, which matches neither.
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    pid_t pid = ::fork();
    // The child works on its own copy of the process, so the mode it sets ends with it and the
    // next row starts unset. It leaves by _exit, which skips the exit handlers and static
    // destructors inherited from the test program.
    if (pid == 0) {
        ::close(fds[0]);
        CStartupCommandLineInfo info;
        ParseCommandLine(info, args);
        QByteArray name = info.fileName.toUtf8();
        (void)!::write(fds[1], name.constData(), size_t(name.size()));
        ::close(fds[1]);
        ::_exit(IsDiscMode() ? 1 : 0);
    }
    ::close(fds[1]);
    // The parent's write end is closed by now, so read returns 0 once the child has closed its
    // own. Left open, it would keep the loop waiting for ever. With no file name the loop body
    // does not run and the result is an empty string.
    QByteArray got;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        got.append(buf, int(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    *fileName = QString::fromUtf8(got);
    // A child that was killed has no exit status; -1 then fails the row instead of passing for
    // "disc mode off".
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Builds a real album file with the program's own writer, one inserted item for each title, so the
// start-up tests read what the program itself would save.
void SaveAlbum(const QString& path, const QList<QByteArray>& titles) {
    OutlineTree tree;
    for (const QByteArray& t : titles) {
        HTREEITEM h = tree.InsertItem(t.toStdString());
        tree.SetItemData(h, std::make_unique<CItemData>());
    }
    // The writer fills this string, so it is declared before the writer and read only after Flush.
    std::string bytes;
    ArchiveWriter w(bytes);
    WriteOutline(tree, w);
    w.Flush();
    WriteFile(path, QByteArray::fromStdString(bytes));
}

} // namespace

// Start-up depends on stored settings, so each test writes its own between init and cleanup and
// then starts the application. The temporary folder is shared by the whole class: files stay from
// test to test, so no test may create Gone.abm, which has to be missing.
class TestStartup : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Kept as a member because a failed check returns from the test at once; cleanup can then
    // still stop the application.
    std::unique_ptr<CAlbumoraApp> app;

private slots:
    void init() {
        ModalDriver::ClearLog();
        // A null entry name drops the whole section, as in the MFC call of this name. Without
        // that, a RadioButton or File1 left by the previous row would decide the next start.
        Store().WriteProfileString("Settings", nullptr, nullptr);
        Store().WriteProfileString("Recent File List", nullptr, nullptr);
    }
    void cleanup() {
        StopApp(app);
        // An answer still queued means that a box the test expected did not appear.
        QCOMPARE(ModalDriver::PendingAnswers(), 0);
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("discMode");
        QTest::addColumn<QString>("file");
        // Read with the next row: the switch is expected to count as the last argument, and to be
        // passed over when a file follows it.
        QTest::newRow("file then /cd") << QStringList{"Trip.abm", "/cd"} << true << "Trip.abm";
        QTest::newRow("/cd then file") << QStringList{"/cd", "Trip.abm"} << false << "Trip.abm";
        // The whole word has to match; a switch that merely begins with "cd" does not set the
        // mode.
        QTest::newRow("/CDROM") << QStringList{"Trip.abm", "/CDROM"} << false << "Trip.abm";
        // Either prefix will do, and upper or lower case makes no difference.
        QTest::newRow("-Dvd") << QStringList{"Trip.abm", "-Dvd"} << true << "Trip.abm";
        QTest::newRow("/DVD alone") << QStringList{"/DVD"} << true << "";
        QTest::newRow("spaces in the switch") << QStringList{"a.abm", "/ cd "} << true << "a.abm";
        // On this platform an absolute path starts with the same character as a switch, yet it
        // must be taken as the file.
        QTest::newRow("absolute path") << QStringList{"/home/u/Trip.abm"} << false
                                       << "/home/u/Trip.abm";
        QTest::newRow("first file counts") << QStringList{"one.abm", "two.abm"} << false
                                           << "one.abm";
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(bool, discMode);
        QFETCH(QString, file);
        QString got;
        QCOMPARE(ParseInChild(args, &got), discMode ? 1 : 0);
        QCOMPARE(got, file);
    }

    void anOldOrMissingBrowserEngineEndsStartUp_data() {
        QTest::addColumn<QString>("version");
        QTest::newRow("missing") << "";
        // Refused although the message also speaks of version 4: the limit is 5.
        QTest::newRow("4.72") << "4.72.3110.8";
        QTest::newRow("no number") << "unknown";
    }
    void anOldOrMissingBrowserEngineEndsStartUp() {
        QFETCH(QString, version);
        SetHtmlComponentVersionForTesting(version);
        // Queued before InitInstance, because the box is modal and the call would not return
        // without an answer.
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDOK); });
        CAlbumoraApp refused;
        QVERIFY(!refused.InitInstance({}));
        QVERIFY(!refused.Frame());
        QCOMPARE(Messages(), QStringList{QStringLiteral(
                                 "Albumora requires Microsoft Internet Explorer 5 or later.\r\n\r\n"
                                 "You must install Microsoft Internet Explorer 4 or later in order "
                                 "to run Albumora.")});
        // A version above the limit lets the same process start, which shows that the refusal came
        // from the version alone and left nothing behind.
        SetHtmlComponentVersionForTesting(QStringLiteral("5.50.4134.0600"));
        app = StartApp();
        QVERIFY(app);
        // The version set for testing outlives this test, so the value of qWebEngineVersion() is
        // put back for the tests that follow.
        SetHtmlComponentVersionForTesting(QString::fromLatin1(qWebEngineVersion()));
    }

    void aMissingStartUpDocument_data() {
        QTest::addColumn<int>("radio");
        QTest::newRow("named file") << 1;
        QTest::newRow("last file") << 2;
    }
    void aMissingStartUpDocument() {
        QFETCH(int, radio);
        const QString missing = dir.filePath(QStringLiteral("Gone.abm"));
        // Both possible sources name the missing file in both rows, so the radio value alone picks
        // the one that is used: 1 for StartupFileName, 2 for File1.
        Store().WriteProfileInt("Settings", "RadioButton", radio);
        Store().WriteProfileString("Settings", "StartupFileName", missing.toUtf8().constData());
        Store().WriteProfileString("Recent File List", "File1", missing.toUtf8().constData());
        // Two boxes follow each other, the failed opening and then the hint about Settings, and
        // each takes one answer from the queue.
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDOK); });
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDOK); });
        app = StartApp();
        QVERIFY(app);
        QCOMPARE(Messages(), (QStringList{kOpenError.arg("Gone.abm"), kStartupFailed}));
        // Index 1 is the hint; the comparison above has already shown that there are two entries.
        QCOMPARE(ModalDriver::Log()[1].icon, int(MsgIcon::Information));
        QCOMPARE(ModalDriver::Log()[1].helpContext, 134);
        // A failed opening does not end start-up: the user is left with an empty, untitled album
        // in a visible window.
        QCOMPARE(app->Document()->GetTitle(), QStringLiteral("Untitled"));
        QCOMPARE(Tree().GetCount(), size_t(0));
        QVERIFY(app->Frame()->isVisible());
    }

    void noStartUpDocumentOpensNothing_data() {
        QTest::addColumn<int>("radio");
        QTest::addColumn<bool>("writeNames");
        // The name is stored and the file exists, so only the choice 3 keeps it closed. In the row
        // with 7, a value outside 1 to 3 has to act the same way.
        QTest::newRow("none chosen") << 3 << true;
        // init has emptied the list, so there is no last file, and that must pass without a
        // message.
        QTest::newRow("last file, empty list") << 2 << false;
        QTest::newRow("out of range") << 7 << true;
    }
    void noStartUpDocumentOpensNothing() {
        QFETCH(int, radio);
        QFETCH(bool, writeNames);
        const QString album = dir.filePath(QStringLiteral("Exists.abm"));
        SaveAlbum(album, {"one"});
        Store().WriteProfileInt("Settings", "RadioButton", radio);
        if (writeNames)
            Store().WriteProfileString("Settings", "StartupFileName", album.toUtf8().constData());
        app = StartApp();
        QVERIFY(app);
        QVERIFY(Messages().isEmpty());
        QCOMPARE(app->Document()->GetTitle(), QStringLiteral("Untitled"));
    }

    void theStartUpDocumentOpens_data() {
        QTest::addColumn<int>("radio");
        QTest::newRow("named file") << 1;
        QTest::newRow("last file") << 2;
    }
    void theStartUpDocumentOpens() {
        QFETCH(int, radio);
        const QString album = dir.filePath(QStringLiteral("Start.abm"));
        SaveAlbum(album, {"first", "second"});
        Store().WriteProfileInt("Settings", "RadioButton", radio);
        Store().WriteProfileString("Settings", "StartupFileName", album.toUtf8().constData());
        Store().WriteProfileString("Recent File List", "File1", album.toUtf8().constData());
        app = StartApp();
        QVERIFY(app);
        QCOMPARE(app->Document()->GetTitle(), QStringLiteral("Start.abm"));
        QCOMPARE(app->Frame()->windowTitle(), QStringLiteral("Start.abm - Albumora"));
        QCOMPARE(Tree().GetCount(), size_t(2));
        // Opening also selects an item, the first one.
        QCOMPARE(Tree().GetItemText(Tree().GetSelectedItem()), std::string("first"));
    }

    void aFileOnTheCommandLineWins_data() {
        QTest::addColumn<int>("radio");
        QTest::newRow("named file") << 1;
        QTest::newRow("last file") << 2;
        QTest::newRow("none") << 3;
    }
    void aFileOnTheCommandLineWins() {
        QFETCH(int, radio);
        const QString setting = dir.filePath(QStringLiteral("Setting.abm"));
        const QString given = dir.filePath(QStringLiteral("Given.abm"));
        // The two albums differ in their item's text, so the outline itself tells which file was
        // read, not just the title.
        SaveAlbum(setting, {"from the setting"});
        SaveAlbum(given, {"from the command line"});
        Store().WriteProfileInt("Settings", "RadioButton", radio);
        Store().WriteProfileString("Settings", "StartupFileName", setting.toUtf8().constData());
        Store().WriteProfileString("Recent File List", "File1", setting.toUtf8().constData());
        app = StartApp({given});
        QVERIFY(app);
        QCOMPARE(app->Document()->GetTitle(), QStringLiteral("Given.abm"));
        QCOMPARE(Tree().GetItemText(Tree().GetRootItem()), std::string("from the command line"));
    }

    void theEmptyOutlinePromptAndTheRecentFiles() {
        // Room for two names while a third is already stored: the list has to shrink at exit, not
        // just be overwritten from the top.
        Store().WriteProfileInt("Settings", "MRUFiles", 2);
        Store().WriteProfileString("Recent File List", "File3", "/old/entry/beyond/the/list.abm");
        app = StartApp();
        QVERIFY(app);
        const QString prompt = QStringLiteral("---> Select Outline / Add Below to add items <---");
        QTRY_COMPARE(app->Frame()->MessagePaneText(), prompt);

        // Once the outline has an item the prompt gives way to "Ready" and is not renewed;
        // another message stays until the next one.
        AddItem("an item");
        QTRY_COMPARE(app->Frame()->MessagePaneText(), QStringLiteral("Ready"));
        // Idle passes are counted so that the prompt gets its chance to replace "Saving"; compared
        // at once, the text would prove nothing.
        IdlePasses idle;
        app->Frame()->SetMessagePaneText(QStringLiteral("Saving"));
        QTRY_VERIFY_WITH_TIMEOUT(idle.Count() >= 2, 30000);
        QCOMPARE(app->Frame()->MessagePaneText(), QStringLiteral("Saving"));

        // Opened documents are remembered at exit; entries beyond the list's size go.
        const QString a = dir.filePath(QStringLiteral("A.abm"));
        const QString b = dir.filePath(QStringLiteral("B.abm"));
        const QString c = dir.filePath(QStringLiteral("C.abm"));
        // The newest goes first: after A, B and C a list of two holds C, B, and A has dropped out.
        for (const QString& p : {a, b, c}) {
            SaveAlbum(p, {"x"});
            QVERIFY(app->OpenDocumentFile(p));
        }
        StopApp(app);
        QCOMPARE(QString::fromStdString(Store().GetProfileString("Recent File List", "File1")), c);
        QCOMPARE(QString::fromStdString(Store().GetProfileString("Recent File List", "File2")), b);
        // The default "none" comes back only if the entry is gone, so neither the old path nor
        // A.abm has stayed in third place.
        QCOMPARE(Store().GetProfileString("Recent File List", "File3", "none"), std::string("none"));
    }

    void theDesktopKnowsAlbums() {
        app = StartApp();
        QVERIFY(app);
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        const QByteArray mime = FileBytes(data + "/mime/packages/albumora.xml");
        QVERIFY(mime.contains("<glob pattern=\"*.abm\"/>"));
        QVERIFY(mime.contains("Albumora Document"));
        const QByteArray entry = FileBytes(data + "/applications/albumora.desktop");
        QVERIFY(entry.contains("MimeType=application/x-albumora;"));
        // The desktop entry must start this very program, so it holds the path of the running
        // executable.
        QVERIFY(entry.contains(QCoreApplication::applicationFilePath().toUtf8()));
        // Dated well into the past, a file written again would show it.
        const QDateTime written(QDate(2001, 1, 1), QTime(12, 0));
        {
            // The block closes the file before the application starts again. It is opened for
            // reading and writing because WriteOnly alone would empty it, and the changed content
            // would then be a reason to write it again.
            QFile desktop(data + "/applications/albumora.desktop");
            QVERIFY(desktop.open(QIODevice::ReadWrite));
            QVERIFY(desktop.setFileTime(written, QFileDevice::FileModificationTime));
        }
        StopApp(app);
        app = StartApp();  // unchanged content is not written again
        QCOMPARE(QFileInfo(data + "/applications/albumora.desktop").lastModified(), written);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
