// The real program under a real X server with a large album open, while another program
// empties the album's file and writes over it: the program goes on, and Ctrl+S (saving over
// the other program's version) writes the album it showed, byte for byte.

#include "Archive.h"
#include "OutlineFile.h"
#include "XWindows.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace e2e;

// About 2.5 MB of items, at depths 1 to 3.
std::string AlbumBytes() {
    OutlineTree tree;
    HTREEITEM path[4] = {};
    for (int i = 0; i < 30'000; ++i) {
        const int level = 1 + i % 3;
        const HTREEITEM h = tree.InsertItem(
            "Picture " + std::to_string(i) + std::string(std::size_t(i % 17), 'p'),
            level == 1 ? TVI_NONE : path[level - 1]);
        path[level] = h;
        tree.SetItemData(h, std::make_unique<CItemData>(
                                "A caption for picture " + std::to_string(i),
                                "/home/me/Pictures/" + std::to_string(i) + ".jpg"));
    }
    std::string bytes;
    ArchiveWriter w(bytes);
    WriteOutline(tree, w);
    w.Flush();
    return bytes;
}

// Whether the process maps the file: it views the album where the page cache holds it.
bool Maps(qint64 pid, const QString& path) {
    return ReadFile(QStringLiteral("/proc/%1/maps").arg(pid)).contains(QFile::encodeName(path));
}

} // namespace

class TestE2eLargeAlbum : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("xdotool is needed to drive the program");
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs an X server");
    }

    void anotherProgramWritesOverTheOpenAlbum() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString album = dir.filePath(QStringLiteral("Large.abm"));
        const std::string bytes = AlbumBytes();
        {
            QFile f(album);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
        }

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(ALBUMORA_EXE), {album});
        QVERIFY(program.waitForStarted());
        const QString window = WaitForWindow(QStringLiteral("^Large.abm - Albumora$"), 60000);
        QVERIFY2(!window.isEmpty(), "the album's window did not appear");
        QVERIFY2(Maps(program.processId(), album), "the album is not viewed in its file");

        // Another program empties the file and writes something else in it. Its open goes on
        // once the program no longer depends on the file.
        const int fd = ::open(QFile::encodeName(album).constData(), O_WRONLY | O_TRUNC);
        QVERIFY(fd >= 0);
        QVERIFY(!Maps(program.processId(), album));
        const QByteArray other(4096, 'x');
        QCOMPARE(::write(fd, other.constData(), std::size_t(other.size())), ssize_t(other.size()));
        QCOMPARE(::close(fd), 0);
        QCOMPARE(program.state(), QProcess::Running);

        // Ctrl+S writes the album as it was opened, over the other program's file. The program
        // asks first: on coming back to its window, whether to reload the album (the answer
        // here is Keep Mine), and on Save, whether to save over the other version (Save Over
        // It). On a loaded machine a key may come before the window has the keyboard: the
        // step is taken again.
        const QByteArray expected = QByteArray::fromStdString(bytes);
        const QString question = QStringLiteral("^Albumora$");
        bool saved = false;
        for (int round = 0; round < 8 && !saved; ++round) {
            const QString box = FindWindow(question);
            if (box.isEmpty() && ReadFile(album) == expected) {
                saved = true;
                break;
            }
            if (!box.isEmpty()) {
                // Save Over It in the save's question, Keep Mine in the reload's.
                if (Keys(box, QStringLiteral("alt+o")) &&
                    WaitUntil([&] { return FindWindow(question) != box; }, 5000))
                    continue;
                if (Keys(box, QStringLiteral("alt+k")))
                    WaitUntil([&] { return FindWindow(question) != box; }, 5000);
                continue;
            }
            Keys(window, QStringLiteral("ctrl+s"));
            saved =
                WaitUntil(
                    [&] { return ReadFile(album) == expected || !FindWindow(question).isEmpty(); },
                    20000) &&
                ReadFile(album) == expected;
        }
        QVERIFY2(saved, "Ctrl+S did not write the album that was open");
        QCOMPARE(program.state(), QProcess::Running);

        program.terminate();
        if (!program.waitForFinished(20000))
            program.kill();
    }
};

QTEST_GUILESS_MAIN(TestE2eLargeAlbum)
#include "tst_e2e_large_album.moc"
