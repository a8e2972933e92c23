// The real program under a real X server, driven from outside with xdotool as a user would: in a
// copy of the sample album the user deletes the first top-level branch (answering its
// question), takes it back with Ctrl+Z and saves with Ctrl+S: the file is the sample byte for
// byte. Ctrl+Y deletes the branch again, and the next save holds the album without it.

#include "XWindows.h"

#include "Archive.h"
#include "OutlineFile.h"
#include "OutlineTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace e2e;

// The file is written anew (its time moves past since) with exactly these bytes.
bool WaitForSave(const QString& path, const QDateTime& since, const QByteArray& bytes) {
    return WaitUntil(
        [&] { return QFileInfo(path).lastModified() > since && ReadFile(path) == bytes; });
}

// The file's time of change now, so that a later save shows. (The file is not touched: the
// program would take a file changed under it for another program's version.)
QDateTime Stamp(const QString& path) {
    return QFileInfo(path).lastModified();
}

// The album with its first top-level branch deleted, as the program would save it.
QByteArray WithoutFirstBranch(const QByteArray& album) {
    OutlineTree tree;
    ArchiveReader reader(std::string_view(album.constData(), std::size_t(album.size())));
    if (ReadOutline(tree, reader) != OutlineReadResult::Ok)
        return {};
    tree.DeleteItem(tree.GetRootItem());
    std::string bytes;
    ArchiveWriter writer(bytes);
    WriteOutline(tree, writer);
    writer.Flush();
    return QByteArray::fromStdString(bytes);
}

} // namespace

class TestE2eUndo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("xdotool is needed to drive the program");
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs an X server");
    }

    void deleteUndoSaveRedo() {
        const QString sample = QStringLiteral(ALBUMORA_SAMPLE);
        QVERIFY2(QFileInfo::exists(sample), qPrintable(sample));
        const QByteArray original = ReadFile(sample);
        const QByteArray deleted = WithoutFirstBranch(original);
        QVERIFY(!deleted.isEmpty());
        QVERIFY(deleted != original);

        // A copy, so that the sample itself is never written.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString album = dir.filePath(QStringLiteral("Trip.abm"));
        QVERIFY(QFile::copy(sample, album));
        QVERIFY(QFile::setPermissions(album, QFile::ReadOwner | QFile::WriteOwner));

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(ALBUMORA_EXE), {album});
        QVERIFY(program.waitForStarted());
        const QString window = WaitForWindow(QStringLiteral("^Trip.abm - Albumora$"), 60000);
        QVERIFY2(!window.isEmpty(), "the main window with the album did not appear");

        // The first item is selected after opening; Alt+Delete asks, Enter answers Yes.
        QVERIFY(Keys(window, QStringLiteral("alt+Delete")));
        const QString question = WaitForWindow(QStringLiteral("^Albumora$"));
        QVERIFY2(!question.isEmpty(), "no Delete question");
        QVERIFY(Keys(question, QStringLiteral("Return")));
        QVERIFY(WaitForWindowIdGone(question));

        QDateTime before = Stamp(album);
        QVERIFY(before.isValid());
        QVERIFY(Keys(window, QStringLiteral("ctrl+z ctrl+s")));
        QVERIFY2(WaitForSave(album, before, original), "the saved album is not the sample");

        // Redo deletes the branch again; saved, the file holds the album without it.
        before = Stamp(album);
        QVERIFY(Keys(window, QStringLiteral("ctrl+y ctrl+s")));
        QVERIFY2(WaitForSave(album, before, deleted), "Ctrl+Y did not delete the branch again");

        program.terminate();
        if (!program.waitForFinished(10000))
            program.kill();
    }
};

QTEST_GUILESS_MAIN(TestE2eUndo)
#include "tst_e2e_undo.moc"
