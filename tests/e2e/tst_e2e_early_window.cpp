// The real program under a real X server with a window manager, driven from outside as a user
// would: the main window shows before the browser engine is up, and the engine's coming in
// later neither makes the window anew (the same X window, the only one of its name, before and
// after the picture shows) nor loosens the hold of a dialog opened at once: About, opened as
// soon as the window shows, stays above the main window and keeps the keyboard while the
// picture comes in behind it, and keys and clicks meant for the main window do nothing.
// An empty start shows its window before the engine has started, and its first page, once an
// item is added, shows in that same window. What the user sees is read from the screen: the
// album's picture, and the HTML text of the settings under an item's page, have a colour of
// their own.

#include "XWindows.h"

#include "Archive.h"
#include "ItemData.h"
#include "OutlineFile.h"
#include "OutlineTree.h"
#include "ProfileStore.h"
#include "Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Xlib last: its macros would clash with Qt's names.
#include "XServer.h"

namespace {

using namespace e2e;

const QRgb kPictureColour = qRgb(201, 37, 83);
const QString kTitle = QStringLiteral("red.abm - Albumora");
const QString kAbout = QStringLiteral("About Albumora");

// The picture is on the screen: a good part of the pane shows its colour.
bool PictureShows(const XServer& server) {
    const QImage screen = server.Screen();
    int n = 0;
    for (int y = 0; y < screen.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); x += 2)
            if ((line[x] & 0xffffffu) == (kPictureColour & 0xffffffu))
                ++n;
    }
    return n * 4 > 20000;
}

// The window that the window manager keeps this one above, or empty.
QString TransientFor(const QString& window) {
    QProcess p;
    p.start(QStringLiteral("xprop"),
            {QStringLiteral("-id"), window, QStringLiteral("WM_TRANSIENT_FOR")});
    p.waitForFinished(10000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    const int hash = out.indexOf(QLatin1String("window id # "));
    if (hash < 0)
        return {};
    bool ok = false;
    const qulonglong id = out.mid(hash + 12).trimmed().toULongLong(&ok, 16);
    return ok ? QString::number(id) : QString();
}

} // namespace

class TestE2eEarlyWindow : public QObject {
    Q_OBJECT
    QTemporaryDir box;
    // Short, as a real runtime folder is: under the box it would be too long for the program's
    // sockets, and the program would fall back on a folder it shares with every other test.
    QTemporaryDir runtime{QStringLiteral("/tmp/albumora-run.XXXXXX")};
    XServer server;
    std::unique_ptr<QProcess> program;

    QString Album() const { return box.filePath(QStringLiteral("red.abm")); }

    // Starts the program in a fresh home, settings store and temporary folder: on the album, or
    // empty with a block of the picture's colour as the HTML text under every item's page.
    void Start(bool album = true) {
        for (const char* sub : {"home", "config", "tmp", "data"})
            QDir(box.path()).mkpath(QString::fromLatin1(sub));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), box.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), box.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), box.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("TMPDIR"), box.filePath(QStringLiteral("tmp")));
        const QString store = box.filePath(QStringLiteral("config/settings.store"));
        QFile::remove(store);
        if (!album) {
            ProfileStore settings(store.toStdString());
            QVERIFY(settings.WriteProfileString(
                settings::kSettingsSection, settings::kHTMLText,
                "<TABLE BGCOLOR=\"#C92553\" WIDTH=\"100%\" HEIGHT=\"600\"><TR><TD>"
                "&nbsp;</TD></TR></TABLE>"));
        }
        env.insert(QStringLiteral("ALBUMORA_PROFILE"), store);
        program = std::make_unique<QProcess>();
        program->setProcessEnvironment(env);
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->start(QStringLiteral(ALBUMORA_EXE), album ? QStringList{Album()} : QStringList());
        QVERIFY(program->waitForStarted());
    }

    void Stop() {
        if (!program)
            return;
        if (program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(30000);
        }
        program.reset();
    }

private slots:
    void initTestCase() {
        QVERIFY(box.isValid());
        QVERIFY(runtime.isValid());
        QVERIFY(server.IsOpen());
        // The picture in the home folder (drive C:), and an album of one item that shows it.
        QDir(box.path()).mkpath(QStringLiteral("home"));
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(kPictureColour);
        QVERIFY(picture.save(box.filePath(QStringLiteral("home/red.png"))));
        OutlineTree tree;
        const HTREEITEM item = tree.InsertItem("Red", TVI_NONE, TVI_LAST);
        tree.SetItemData(item, std::make_unique<CItemData>("A red picture", "C:\\red.png"));
        std::string bytes;
        ArchiveWriter ar(bytes);
        WriteOutline(tree, ar);
        ar.Flush();
        QFile file(Album());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }

    void cleanup() { Stop(); }

    // The window seen before the engine is up is the window the picture shows in.
    void theWindowIsNotMadeAnew() {
        QVERIFY(!PictureShows(server));
        Start();
        const QString window = WaitForWindow(Exact(kTitle));
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        QVERIFY2(!PictureShows(server), "the window showed only with its picture");
        QVERIFY2(WaitUntil([&] { return PictureShows(server); }), "the picture did not show");
        QCOMPARE(FindWindows(Exact(kTitle)), QStringList{window});
        QCOMPARE(WindowName(window), kTitle);
    }

    // The first page of an empty start comes once the engine has started after the window
    // showed, and shows in that window.
    void theFirstPageOfAnEmptyStartShowsInTheSameWindow() {
        QTRY_VERIFY_WITH_TIMEOUT(!PictureShows(server), kWaitMs);
        Start(false);
        const QString window = WaitForWindow(QStringLiteral("^Untitled - Albumora$"));
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        // Alt+Insert adds below; the title field has the focus, Enter is OK. On a loaded
        // machine the first key may reach the window before it has the keyboard.
        QString dialog;
        for (int attempt = 0; attempt < 2 && dialog.isEmpty(); ++attempt) {
            QVERIFY(Keys(window, QStringLiteral("alt+Insert")));
            dialog = WaitForWindow(QStringLiteral("^Add$"), 15000);
        }
        QVERIFY2(!dialog.isEmpty(), "no Add dialog");
        QVERIFY(Type(dialog, QStringLiteral("First")));
        QVERIFY(Keys(dialog, QStringLiteral("Return")));
        QVERIFY(WaitForWindowIdGone(dialog));
        QVERIFY2(WaitUntil([&] { return PictureShows(server); }), "the page did not show");
        QCOMPARE(FindWindows(QStringLiteral("Albumora$")), QStringList{window});
        QVERIFY(WindowName(window).startsWith(QLatin1String("Untitled")));
    }

    // About, opened the moment the window shows, keeps its hold while the engine comes in.
    void aDialogOpenedAtOnceStaysModal() {
        // On a fast machine the picture may beat the dialog; the journey then starts again.
        bool before = false;
        QString window, about;
        for (int attempt = 0; attempt < 3 && !before; ++attempt) {
            Stop();
            QTRY_VERIFY_WITH_TIMEOUT(!PictureShows(server), kWaitMs);
            Start();
            window = WaitForWindow(Exact(kTitle));
            QVERIFY2(!window.isEmpty(), "the main window did not show");
            // Help, then its last item, About.
            QVERIFY(Keys(window, QStringLiteral("alt+h Up Return")));
            about = WaitForWindow(Exact(kAbout));
            QVERIFY2(!about.isEmpty(), "About did not open");
            before = !PictureShows(server);
        }
        QVERIFY2(before, "the picture showed before About every time");

        // The engine comes in behind the dialog.
        QVERIFY2(WaitUntil([&] { return PictureShows(server); }), "the picture did not show");
        QCOMPARE(FindWindows(Exact(kAbout)), QStringList{about});
        QCOMPARE(FindWindows(Exact(kTitle)), QStringList{window});
        // The window manager still keeps the dialog above the main window, and the dialog has
        // the keyboard.
        QCOMPARE(TransientFor(about), window);
        QVERIFY(WaitForActiveName(kAbout));

        // A click in the main window and New's keys do nothing while About shows: the keyboard
        // comes back to About, and the album is still open once About is closed.
        const QRect frame = WindowGeometry(window);
        QVERIFY(frame.width() > 100);
        // Low in the outline pane, clear of the dialog in the middle.
        const QPoint outline(frame.left() + frame.width() / 10,
                             frame.bottom() - frame.height() / 6);
        Xdotool({QStringLiteral("mousemove"), QString::number(outline.x()),
                 QString::number(outline.y()), QStringLiteral("click"), QStringLiteral("1")});
        Xdotool(
            {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+n")});
        QVERIFY(WaitForActiveName(kAbout));
        QVERIFY(Keys(about, QStringLiteral("Escape")));
        QVERIFY(WaitForWindowGone(Exact(kAbout)));
        // Keys are handled in order: New, had it reached the main window, came before Escape.
        QCOMPARE(WindowName(window), kTitle);
        QCOMPARE(FindWindows(Exact(kTitle)), QStringList{window});
    }
};

QTEST_GUILESS_MAIN(TestE2eEarlyWindow)
#include "tst_e2e_early_window.moc"
