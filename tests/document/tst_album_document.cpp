// The album document on its own: it owns its outline and reads, writes and clears it with no
// window at all.
#include "AlbumoraDoc.h"
#include "Archive.h"
#include "OutlineFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The file of an outline given as (level, title) pairs; each caption names its title unless
// the title is given as "title|caption".
QByteArray AlbumBytes(const std::vector<std::pair<int, std::string>>& items) {
    OutlineTree tree;
    std::vector<HTREEITEM> parents;
    for (const auto& [level, text] : items) {
        const std::size_t bar = text.find('|');
        const std::string title = text.substr(0, bar);
        const std::string caption =
            bar == std::string::npos ? "caption of " + title : text.substr(bar + 1);
        parents.resize(std::size_t(level - 1));
        const HTREEITEM h = tree.InsertItem(title, parents.empty() ? TVI_NONE : parents.back());
        tree.SetItemData(h, std::make_unique<CItemData>(caption, ""));
        parents.push_back(h);
    }
    std::string bytes;
    {
        ArchiveWriter w(bytes);
        WriteOutline(tree, w);
    }
    return QByteArray::fromStdString(bytes);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes the document's outline would be saved as.
QByteArray SavedBytes(CAlbumoraDoc& doc) {
    std::string bytes;
    {
        ArchiveWriter w(bytes);
        WriteOutline(doc.Tree(), w);
    }
    return QByteArray::fromStdString(bytes);
}

} // namespace

class TestAlbumDocument : public QObject {
    Q_OBJECT
private slots:
    void opensSavesAndClearsWithoutWindows() {
        QTemporaryDir dir;
        const QString trip = dir.filePath("Trip.abm");
        const QByteArray bytes =
            AlbumBytes({{1, "Rome"}, {2, "Forum"}, {2, "Colosseum"}, {1, "Paris"}});
        WriteFile(trip, bytes);

        CAlbumoraDoc doc;
        QVERIFY(doc.OnOpenDocument(trip));
        OutlineTree& tree = doc.Tree();
        QCOMPARE(tree.GetCount(), std::size_t(4));
        QCOMPARE(tree.GetItemText(tree.GetSelectedItem()), std::string("Rome"));
        QCOMPARE(tree.GetItemText(tree.GetChildItem(tree.GetRootItem())), std::string("Forum"));

        const HTREEITEM paris = tree.GetNextSiblingItem(tree.GetRootItem());
        tree.SetItemText(paris, "Lyon");
        const QString copy = dir.filePath("Copy.abm");
        QVERIFY(doc.OnSaveDocument(copy));
        QCOMPARE(ReadFile(copy),
                 AlbumBytes(
                     {{1, "Rome"}, {2, "Forum"}, {2, "Colosseum"}, {1, "Lyon|caption of Paris"}}));

        // A search result and a pending picture leave when their album closes.
        doc.SearchResults().Replace({paris});
        doc.PendingEmail().Replace({tree.GetRootItem(), paris});
        QVERIFY(doc.OnNewDocument());
        QCOMPARE(tree.GetCount(), std::size_t(0));
        QVERIFY(doc.SearchResults().empty());
        QVERIFY(doc.PendingEmail().empty());
        QVERIFY(!doc.IsModified());
    }

    // Rename Picture File is one step of the history: Undo gives the item its old location back
    // and the file its old name; Redo does both again.
    void undoOfAPictureFileRenameMovesTheFileBack() {
        QTemporaryDir dir;
        const std::string oldPath = dir.filePath("beach.jpg").toStdString();
        const std::string newPath = dir.filePath("Sunset.jpg").toStdString();
        WriteFile(QString::fromStdString(oldPath), "picture");
        CAlbumoraDoc doc;
        const HTREEITEM item = doc.Tree().InsertItem("Beach");
        doc.Tree().SetItemData(item, std::make_unique<CItemData>("", "C:\\beach.jpg"));
        doc.Tree().SelectItem(item);
        // What the command does to the file, then to the item.
        QVERIFY(QFile::rename(QString::fromStdString(oldPath), QString::fromStdString(newPath)));
        QVERIFY(doc.PictureFileEdits()
                    .PictureFileRenamed(item, "C:\\Sunset.jpg", {oldPath, newPath, {}})
                    .changed);
        QVERIFY(doc.IsModified());

        doc.OnEditUndo();
        const HTREEITEM back = doc.Tree().GetRootItem();
        QCOMPARE(std::string(doc.Tree().GetItemData(back)->location), std::string("C:\\beach.jpg"));
        QVERIFY(QFile::exists(QString::fromStdString(oldPath)));
        QVERIFY(!QFile::exists(QString::fromStdString(newPath)));
        QVERIFY(!doc.IsModified());

        doc.OnEditRedo();
        QCOMPARE(std::string(doc.Tree().GetItemData(doc.Tree().GetRootItem())->location),
                 std::string("C:\\Sunset.jpg"));
        QVERIFY(QFile::exists(QString::fromStdString(newPath)));
        QVERIFY(!QFile::exists(QString::fromStdString(oldPath)));
    }

    // Importing pictures and dragging an item are steps of the history like the editing
    // commands: Undo takes each back whole, Redo does it again.
    void undoOfAnImportAndOfADrag() {
        CAlbumoraDoc doc;
        OutlineTree& tree = doc.Tree();
        const HTREEITEM a = tree.InsertItem("A");
        tree.SetItemData(a, std::make_unique<CItemData>());
        const HTREEITEM b = tree.InsertItem("B");
        tree.SetItemData(b, std::make_unique<CItemData>());
        tree.SelectItem(a);
        const QByteArray before = SavedBytes(doc);

        QVERIFY(doc.Edits().ImportPictures(a, false, {"C:\\p\\1.jpg", "C:\\p\\2.jpg"}).changed);
        QCOMPARE(tree.GetCount(), std::size_t(4));
        const QByteArray imported = SavedBytes(doc);
        doc.OnEditUndo();
        QCOMPARE(SavedBytes(doc), before);
        doc.OnEditRedo();
        QCOMPARE(SavedBytes(doc), imported);
        doc.OnEditUndo();

        // B dragged onto A goes below it, as its child.
        const HTREEITEM dragged = tree.GetNextSiblingItem(tree.GetRootItem());
        QVERIFY(doc.Edits().Drag(dragged, ItemPlace{tree.GetRootItem(), TVI_LAST}).changed);
        QCOMPARE(tree.GetChildItem(tree.GetRootItem()) != TVI_NONE, true);
        doc.OnEditUndo();
        QCOMPARE(SavedBytes(doc), before);
        QVERIFY(!doc.IsModified());
    }

    void openingAnotherAlbumDropsTheOldItemsFromTheLists() {
        QTemporaryDir dir;
        const QString one = dir.filePath("One.abm");
        const QString two = dir.filePath("Two.abm");
        WriteFile(one, AlbumBytes({{1, "a"}, {1, "b"}}));
        WriteFile(two, AlbumBytes({{1, "c"}}));
        CAlbumoraDoc doc;
        QVERIFY(doc.OnOpenDocument(one));
        doc.SearchResults().Replace({doc.Tree().GetRootItem()});
        QVERIFY(doc.OnOpenDocument(two));
        QVERIFY(doc.SearchResults().empty());
        QCOMPARE(doc.Tree().GetItemText(doc.Tree().GetRootItem()), std::string("c"));
    }
};

// The document needs no widget: with no DocumentUi it shows no message and no wait cursor.
QTEST_GUILESS_MAIN(TestAlbumDocument)
#include "tst_album_document.moc"
