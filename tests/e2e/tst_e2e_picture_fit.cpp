// Camera pictures in the real main window with the real browser engine: an album whose first
// item is a 6000x4000 photograph, opened every way a user opens one (given at start-up, Open,
// the recent list), then walked with the keyboard, the window maximised and restored, the
// split moved, the picture pane hidden and shown again. In scale modes 0 and 1 the picture is
// always shown whole, fitted to the pane, with no scroll bar; mode 2 shows it at its size.

#include "AlbumoraTreeView.h"
#include "AppFixture.h"
#include "Archive.h"
#include "CommandBars.h"
#include "Drives.h"
#include "FitPictures.h"
#include "Ids.h"
#include "OutlineFile.h"
#include "PaneSplitter.h"
#include "RecentFileList.h"

#include <QTemporaryDir>

using namespace fixture;

namespace {

struct Album {
    QString path;
    std::vector<std::pair<QString, QSize>> items; // title and upright size, in order
};

// An album of four items, each with a picture: camera landscape, portrait, one turned by its
// tag, and one smaller than the pane.
Album MakeAlbum(const QString& folder) {
    Album album;
    const struct {
        const char* title;
        fit::Picture picture;
    } made[] = {
        {"Harbour", fit::Make("harbour.jpg", {6000, 4000}, QColor(200, 60, 40), QColor(40, 60, 200))},
        {"Tower", fit::Make("tower.jpg", {3000, 4500}, QColor(60, 180, 60), QColor(200, 200, 40))},
        {"Sideways", fit::Make("sideways.jpg", {3000, 2000}, QColor(200, 40, 40), QColor(40, 40, 200), 6)},
        {"Stamp", fit::Make("stamp.png", {300, 200}, QColor(120, 40, 160), QColor(40, 160, 120))},
    };
    OutlineTree tree;
    for (const auto& m : made) {
        if (m.picture.path.isEmpty())
            return {};
        const HTREEITEM h = tree.InsertItem(m.title);
        tree.SetItemData(h, std::make_unique<CItemData>(
                                std::string(), HostPathToLocation(m.picture.path.toStdString())));
        album.items.emplace_back(QString::fromLatin1(m.title), m.picture.upright);
    }
    std::string bytes;
    ArchiveWriter w(bytes);
    WriteOutline(tree, w);
    w.Flush();
    album.path = folder + "/Camera.abm";
    QFile file(album.path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        return {};
    return album;
}

} // namespace

class TestE2ePictureFit : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    Album album_;

    // The picture pane shows the item at index as its mode says.
    QString Fitted(CAlbumoraApp& app, int index, int mode) {
        const auto& [title, upright] = album_.items[std::size_t(index)];
        const QString fault = fit::WaitFitted(app.Frame()->PicturePane(), title, upright, mode);
        return fault.isEmpty() ? QString() : title + ": " + fault;
    }

private slots:
    void initTestCase() {
        album_ = MakeAlbum(dir_.path());
        QVERIFY(!album_.path.isEmpty());
    }

    void fitsEveryWayThePictureComes_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("shrink to fit (0)") << 0;
        QTest::newRow("always fit (1)") << 1;
        QTest::newRow("natural size (2)") << 2;
    }
    void fitsEveryWayThePictureComes() {
        QFETCH(int, mode);
        Store().WriteProfileInt("Settings", "ScaleMode", mode);
        // Given at start-up: the first item is selected and its picture shows as it should.
        std::unique_ptr<CAlbumoraApp> app = StartApp({album_.path});
        QVERIFY(app);
        CMainFrame* frame = app->Frame();
        QVERIFY(QTest::qWaitForWindowActive(frame, 30000));
        QStringList faults;
        auto check = [&](const QString& way, int index) {
            if (QString f = Fitted(*app, index, mode); !f.isEmpty()) {
                faults << way + ": " + f;
                qWarning("%s", qPrintable(faults.last()));
            }
        };
        check("start-up", 0);

        // The keyboard, down and back up.
        auto* outline = frame->OutlinePane();
        outline->setFocus();
        QTRY_VERIFY(outline->hasFocus());
        for (int i = 1; i < int(album_.items.size()); ++i) {
            QTest::keyClick(outline, Qt::Key_Down);
            check("Down", i);
        }
        QTest::keyClick(outline, Qt::Key_Home);
        check("Home", 0);

        // Open and the recent list bring the first item back: a copy of the album opened,
        // then the album itself again from the recent list, below the copy.
        const QString copy = dir_.filePath(QStringLiteral("Camera copy.abm"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(album_.path, copy));
        QVERIFY(app->OpenDocumentFile(copy));
        check("Open", 0);
        QTest::keyClick(outline, Qt::Key_Down);
        check("Down after Open", 1);
        QCOMPARE(app->RecentFiles()->Path(1), album_.path);
        app->OnOpenRecentFile(ids::ID_FILE_MRU_FIRST + 1);
        QTRY_COMPARE(frame->windowTitle(), QStringLiteral("Camera.abm - Albumora"));
        check("recent list", 0);

        // The window maximised and restored, made smaller and larger.
        const QRect normal = frame->geometry();
        frame->showMaximized();
        QTRY_VERIFY(frame->isMaximized());
        check("maximised", 0);
        frame->showNormal();
        QTRY_VERIFY(!frame->isMaximized());
        check("restored", 0);
        frame->resize(normal.size() - QSize(300, 200));
        check("smaller", 0);
        frame->resize(normal.size());
        check("larger", 0);

        // The split moved both ways.
        CPaneSplitter* splitter = frame->Splitter();
        const QList<int> sizes = splitter->sizes();
        const int total = sizes[0] + sizes[1];
        splitter->setSizes({total * 2 / 3, total - total * 2 / 3});
        check("split moved right", 0);
        splitter->setSizes({total / 5, total - total / 5});
        check("split moved left", 0);

        // The picture pane hidden while another item is chosen, then shown again.
        frame->Router()->Run(ids::ID_VIEW_MAXIMIZEOUTLINE);
        QTRY_VERIFY(frame->PicturePane()->width() == 0 || !frame->PicturePane()->isVisible());
        QTest::keyClick(outline, Qt::Key_Down);
        frame->Router()->Run(ids::ID_VIEW_BOTH);
        QTRY_VERIFY(frame->PicturePane()->isVisible() && frame->PicturePane()->width() > 100);
        check("hidden pane shown", 1);

        // Full screen for the picture alone.
        frame->Router()->Run(ids::ID_VIEW_MAXIMIZEPICTURE);
        QTRY_VERIFY(outline->width() == 0 || !outline->isVisible());
        check("picture pane alone", 1);
        frame->Router()->Run(ids::ID_VIEW_BOTH);
        QTRY_VERIFY(outline->isVisible() && outline->width() > 100);
        check("both again", 1);

        StopApp(app);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    TestE2ePictureFit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_e2e_picture_fit.moc"
