// A large album open in the document: its outline is the one the file holds, item for item,
// whether the file is viewed where the page cache holds it or read, and it stays so when
// another program empties or rewrites the file while the album is open. Saved again, it gives
// the file's bytes back.
#include "AlbumoraDoc.h"
#include "Archive.h"
#include "OutlineFile.h"
#include "SystemFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using fixture::Reap;

namespace {

// About 2.5 MB: large enough to be viewed. Titles, captions and locations of every length
// from empty to well past what an item keeps inside itself, at depths 1 to 4.
std::string AlbumBytes(int items) {
    OutlineTree tree;
    HTREEITEM path[5] = {};
    for (int i = 0; i < items; ++i) {
        const int level = 1 + (i * 7 / 3) % 4;
        const int parentLevel = level - 1;
        const HTREEITEM parent =
            parentLevel == 0 ? TVI_NONE : path[std::min(parentLevel, 4)];
        const HTREEITEM h = tree.InsertItem(
            "Item " + std::to_string(i) + std::string(std::size_t(i % 23), 't'), parent);
        path[level] = h;
        for (int l = level + 1; l < 5; ++l)
            path[l] = h;
        tree.SetItemData(h, std::make_unique<CItemData>(
                                std::string(std::size_t(i % 97), char('a' + i % 26)),
                                "/pictures/" + std::to_string(i) + ".jpg"));
    }
    std::string bytes;
    ArchiveWriter w(bytes);
    WriteOutline(tree, w);
    w.Flush();
    return bytes;
}

bool WriteFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) ==
                                                qint64(bytes.size());
}

std::string ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

std::string SavedBytes(const OutlineTree& tree) {
    std::string bytes;
    ArchiveWriter w(bytes);
    WriteOutline(tree, w);
    w.Flush();
    return bytes;
}

// Whether this process maps the file (views it) now.
bool Mapped(const QString& path) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(path));
}

} // namespace

class TestAlbumFileView : public QObject {
    Q_OBJECT
private slots:
    void openLikeAPlainRead_data() {
        QTest::addColumn<bool>("writerHoldsTheFile");
        QTest::newRow("viewed") << false;
        QTest::newRow("read: another program has it open for writing") << true;
    }
    void openLikeAPlainRead() {
        QFETCH(bool, writerHoldsTheFile);
        QTemporaryDir dir;
        const QString album = dir.filePath("Big.abm");
        const std::string bytes = AlbumBytes(30'000);
        QVERIFY(bytes.size() > 2 * 1024 * 1024);
        QVERIFY(WriteFile(album, bytes));
        int writer = -1;
        if (writerHoldsTheFile) {
            writer = ::open(QFile::encodeName(album).constData(), O_WRONLY | O_CLOEXEC);
            QVERIFY(writer >= 0);
        }

        CAlbumoraDoc doc;
        QVERIFY(doc.OnOpenDocument(album));
        OutlineTree& tree = doc.Tree();
        QCOMPARE(tree.GetCount(), std::size_t(30'000));
        QCOMPARE(Mapped(album), !writerHoldsTheFile);
        QVERIFY(SavedBytes(tree) == bytes);

        // The writer empties the file: the open album keeps every text.
        if (writer >= 0) {
            QCOMPARE(::ftruncate(writer, 0), 0);
            ::close(writer);
        }
        QVERIFY(SavedBytes(tree) == bytes);

        // Edited and saved over itself: the file holds the album with the edit.
        const HTREEITEM last = tree.GetLastChildItem(TVI_NONE);
        const std::string title = tree.GetItemText(last);
        tree.SetItemText(last, "Renamed");
        tree.SetItemText(last, title);
        QVERIFY(doc.OnSaveDocument(album));
        QVERIFY(ReadFile(album) == bytes);
    }

    // Another program empties or rewrites the album while it is open: its open of the file
    // waits until the album no longer depends on it; the outline is the one read.
    void anotherProgramChangesTheFileWhileOpen_data() {
        QTest::addColumn<bool>("truncate");
        QTest::newRow("emptied") << true;
        QTest::newRow("written over") << false;
    }
    void anotherProgramChangesTheFileWhileOpen() {
        QFETCH(bool, truncate);
        QTemporaryDir dir;
        const QString album = dir.filePath("Big.abm");
        const std::string bytes = AlbumBytes(30'000);
        QVERIFY(WriteFile(album, bytes));
        CAlbumoraDoc doc;
        QVERIFY(doc.OnOpenDocument(album));
        QVERIFY(Mapped(album));

        const QByteArray name = QFile::encodeName(album);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const int fd = ::open(name.constData(), O_WRONLY | (truncate ? O_TRUNC : 0));
            bool ok = fd >= 0;
            // Garbage over every byte the album's texts came from.
            static char junk[65536];
            for (std::size_t done = 0; ok && !truncate && done < bytes.size(); done += sizeof junk)
                ok = ::write(fd, junk, sizeof junk) == ssize_t(sizeof junk);
            ::_exit(ok && ::close(fd) == 0 ? 0 : 1);
        }
        QVERIFY(Reap(child));
        QVERIFY(ReadFile(album) != bytes);
        QVERIFY(!Mapped(album));

        QCOMPARE(doc.Tree().GetCount(), std::size_t(30'000));
        QVERIFY(SavedBytes(doc.Tree()) == bytes);
        QVERIFY(doc.OnSaveDocument(album));
        QVERIFY(ReadFile(album) == bytes);
        // And opened again from what was saved, it is the same album.
        CAlbumoraDoc again;
        QVERIFY(again.OnOpenDocument(album));
        QVERIFY(SavedBytes(again.Tree()) == bytes);
    }
};

QTEST_GUILESS_MAIN(TestAlbumFileView)
#include "tst_album_file_view.moc"
