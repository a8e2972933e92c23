// Two journeys with the real program under a real X server, driven from outside with xdotool:
// a picture file renamed through the File menu and its dialog, after which the item shows the
// picture under its new name; and Options > Settings, where the slide show seconds and the
// scale mode are changed (with a look at the help on the way), after which the store holds
// them and the picture pane shows the picture rescaled.

#include "XWindows.h"

#include "Archive.h"
#include "OutlineFile.h"
#include "OutlineTree.h"
#include "ProfileStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

namespace {

using namespace e2e;

// Pixels of the window that have the picture's colour.
int PixelsOf(const QString& window, QRgb colour) {
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(WId(window.toULongLong())).toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) < 40 && qAbs(qGreen(p) - qGreen(colour)) < 40 &&
                qAbs(qBlue(p) - qBlue(colour)) < 40)
                ++count;
        }
    return count;
}

bool WritePicture(const QString& path, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "PNG");
}

// An album of one item showing the picture at location.
bool WriteAlbum(const QString& path, const std::string& title, const std::string& location) {
    OutlineTree tree;
    const HTREEITEM item = tree.InsertItem(title);
    tree.SetItemData(item, std::make_unique<CItemData>("A caption", location));
    std::string bytes;
    {
        ArchiveWriter w(bytes);
        WriteOutline(tree, w);
        w.Flush();
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// The program's picture page files (in its private folder in the temporary folder) that hold
// this text.
bool PageFileHolds(const QByteArray& text) {
    QDirIterator it(QDir::tempPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QLatin1String(".htm")) || file.endsWith(QLatin1String(".html")))
            if (ReadFile(file).contains(text))
                return true;
    }
    return false;
}

} // namespace

class TestE2eFileCommands : public QObject {
    Q_OBJECT
    QProcess program_;

    QString Start(const QString& album, const QString& title) {
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(QStringLiteral(ALBUMORA_EXE), {album});
        if (!program_.waitForStarted())
            return {};
        return WaitForWindow(QStringLiteral("^%1 - Albumora$").arg(title), 60000);
    }
    void Exit(const QString& window) {
        QVERIFY(Keys(window, QStringLiteral("alt+f x")));
        if (!program_.waitForFinished(20000)) {
            program_.kill();
            program_.waitForFinished();
        }
    }

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("xdotool is needed to drive the program");
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs an X server");
    }
    void cleanup() {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished();
        }
    }

    void renamePictureFileThroughTheMenu() {
        // C: is the home folder: the picture is C:\Pictures\beach.png.
        const QString pictures = QDir::homePath() + QStringLiteral("/Pictures");
        const QColor red(220, 20, 20);
        QVERIFY(WritePicture(pictures + "/beach.png", QSize(160, 120), red));
        const QString album = QDir::homePath() + QStringLiteral("/Seaside.abm");
        QVERIFY(WriteAlbum(album, "Beach", "C:\\Pictures\\beach.png"));

        const QString window = Start(album, QStringLiteral("Seaside.abm"));
        QVERIFY2(!window.isEmpty(), "the album did not open");
        QVERIFY2(WaitUntil([&] { return PixelsOf(window, red.rgb()) > 160 * 120 / 2; }, 20000),
                 "the picture does not show");

        QVERIFY(Keys(window, QStringLiteral("alt+f r")));
        const QString dialog = WaitForWindow(QStringLiteral("^Rename Picture File$"));
        QVERIFY2(!dialog.isEmpty(), "File > Rename Picture File showed no dialog");
        // The name field has the focus, holding the old name.
        QVERIFY(Keys(dialog, QStringLiteral("ctrl+a")));
        QVERIFY(Type(dialog, QStringLiteral("harbour.png")));
        QVERIFY(Keys(dialog, QStringLiteral("Return")));
        QVERIFY2(WaitForWindowIdGone(dialog, 10000), "the dialog stayed open");

        // The file is renamed once the dialog has closed.
        WaitUntil([&] {
            return !QFile::exists(pictures + "/beach.png") &&
                   QFile::exists(pictures + "/harbour.png");
        });
        QVERIFY(!QFile::exists(pictures + "/beach.png"));
        QVERIFY(QFile::exists(pictures + "/harbour.png"));
        // The item shows its picture from the new name: the page names it, and the picture is
        // on the screen although the old file is gone.
        QVERIFY2(WaitUntil([] { return PageFileHolds("harbour.png"); }, 10000),
                 "the picture page does not name the new file");
        QVERIFY(!PageFileHolds("beach.png"));
        QVERIFY2(WaitUntil([&] { return PixelsOf(window, red.rgb()) > 160 * 120 / 2; }, 20000),
                 "the picture does not show under its new name");

        // Saved, the album holds the new location.
        QVERIFY(Keys(window, QStringLiteral("ctrl+s")));
        QVERIFY2(
            WaitUntil([&] { return ReadFile(album).contains("C:\\Pictures\\harbour.png"); }, 10000),
            "the saved album does not hold the new name");
        QVERIFY(!ReadFile(album).contains("beach.png"));
        Exit(window);
    }

    void settingsReachTheProgram() {
        const QColor blue(20, 40, 230);
        const QString picture = QDir::homePath() + QStringLiteral("/Pictures/tiny.png");
        QVERIFY(WritePicture(picture, QSize(40, 30), blue));
        const QString album = QDir::homePath() + QStringLiteral("/Small.abm");
        QVERIFY(WriteAlbum(album, "Tiny", "C:\\Pictures\\tiny.png"));

        const QString window = Start(album, QStringLiteral("Small.abm"));
        QVERIFY2(!window.isEmpty(), "the album did not open");
        // Reduced to fit, a small picture keeps its size.
        QVERIFY2(WaitUntil([&] { return PixelsOf(window, blue.rgb()) >= 40 * 30 * 9 / 10; }, 20000),
                 "the picture does not show");
        const int before = PixelsOf(window, blue.rgb());
        QVERIFY(before < 40 * 30 * 2);

        QVERIFY(Keys(window, QStringLiteral("alt+p s")));
        const QString sheet = WaitForWindow(QStringLiteral("^Settings$"));
        QVERIFY2(!sheet.isEmpty(), "Options > Settings showed no sheet");
        // To the Pictures page: reduce or enlarge to fit.
        QVERIFY(Keys(sheet, QStringLiteral("ctrl+Next ctrl+Next ctrl+Next")));
        QVERIFY(PickRadioButton(sheet, QStringLiteral("alt+e")));
        // To the Slide Show page: two steps up from 5 seconds.
        QVERIFY(Keys(sheet, QStringLiteral("ctrl+Next alt+d Right Right")));
        // F1 shows the page's help, usable while the sheet is open.
        QVERIFY(Keys(sheet, QStringLiteral("F1")));
        const QString help = WaitForWindow(QStringLiteral("^Albumora Help$"));
        QVERIFY2(!help.isEmpty(), "F1 on the page showed no help");
        QVERIFY2(WaitUntil([&] { return ActiveWindow() == help; }, 10000),
                 "the help window is not the active one");
        QVERIFY(Keys(help, QStringLiteral("Escape")));
        QVERIFY2(WaitForWindowIdGone(help, 10000), "Escape did not close the help");
        QVERIFY2(!FindWindow(QStringLiteral("^Settings$")).isEmpty(), "the sheet went away");
        QVERIFY(Keys(sheet, QStringLiteral("Return")));
        QVERIFY2(WaitForWindowIdGone(sheet, 10000), "OK did not close the sheet");

        // The settings are stored once the sheet has closed.
        const auto stored = [](const char* name) {
            ProfileStore store(qEnvironmentVariable("ALBUMORA_PROFILE").toStdString());
            return store.GetProfileInt("Settings", name, -1);
        };
        WaitUntil([&] { return stored("SlideShowSeconds") == 7 && stored("ScaleMode") == 1; });
        QCOMPARE(stored("SlideShowSeconds"), 7);
        QCOMPARE(stored("ScaleMode"), 1);
        // The pane shows the picture again, enlarged to fill it.
        QVERIFY2(
            WaitUntil([&] { return PixelsOf(window, blue.rgb()) > before * 20; }, 20000),
            qPrintable(QStringLiteral("the picture was not rescaled (%1 pixels before, %2 now)")
                           .arg(before)
                           .arg(PixelsOf(window, blue.rgb()))));
        Exit(window);
    }
};

QTEST_MAIN(TestE2eFileCommands)
#include "tst_e2e_filecmds.moc"
