// A user's walk through the sample album in the real main window with the real browser engine:
// the keyboard moves from item to item, and the pane shows each item's page with its picture
// scaled to fit, and the window can be taken as a picture.

#include "AlbumoraApp.h"
#include "AlbumoraDoc.h"
#include "AlbumoraHtmlView.h"
#include "AlbumoraTreeView.h"
#include "MainFrame.h"
#include "PageScript.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

namespace {

using page_script::Js;

// Waits until the pane shows the page titled title, with its picture laid out when it has one.
bool WaitForPage(QWebEngineView* view, const QString& title, bool picture) {
    return QTest::qWaitFor(
        [&] {
            if (page_script::Title(view) != title)
                return false;
            if (!picture)
                return true;
            return Js(view, QStringLiteral(
                                      "(typeof Picture != 'undefined') && Picture.complete && "
                                      "Picture.style.display == 'block' && OriginalWidth != null"))
                .toBool();
        },
        15000);
}

} // namespace

class TestE2eWalk : public QObject {
    Q_OBJECT
private slots:
    void walksThroughTheSampleAlbum() {
        QTemporaryDir dir;
        const QString album = dir.filePath(QStringLiteral("Sample Album.abm"));
        QVERIFY(QFile::copy(QStringLiteral(ALBUMORA_SAMPLE), album));
        // The album's pictures are found through the program folder, which holds samples/.
        QVERIFY(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/samples/Pictures"));

        CAlbumoraApp app;
        QVERIFY(app.InitInstance({album}));
        CMainFrame* frame = app.Frame();
        frame->resize(1100, 760);
        QVERIFY(QTest::qWaitForWindowActive(frame, 30000));
        QCOMPARE(frame->windowTitle(), QStringLiteral("Sample Album.abm - Albumora"));

        auto* tree = frame->OutlinePane();
        auto* view = frame->PicturePane();
        tree->setFocus();
        QVERIFY(WaitForPage(view, QStringLiteral("Summer Holiday"), false));
        QVERIFY(Js(view, "document.body.innerText").toString().contains("Two weeks by the sea"));

        // Open the branch and walk down it.
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::keyClick(tree, Qt::Key_Down);
        QVERIFY(WaitForPage(view, QStringLiteral("Sunset at the Beach"), true));
        QTest::keyClick(tree, Qt::Key_Down);
        QVERIFY(WaitForPage(view, QStringLiteral("Mountain Lake"), true));
        QVERIFY(Js(view, "document.querySelector('b') != null").toBool());  // caption HTML
        QTest::keyClick(tree, Qt::Key_Down);
        QVERIFY(WaitForPage(view, QStringLiteral("The View from the Pass"), true));

        // The 3000 by 2000 picture is reduced to fit the pane.
        const int natural = Js(view, "Picture.naturalWidth").toInt();
        const int shown = Js(view, "Picture.width").toInt();
        const int room = Js(view, "document.body.clientWidth").toInt();
        QCOMPARE(natural, 3000);
        QVERIFY2(shown > 0 && shown <= room, qPrintable(QString("%1 in %2").arg(shown).arg(room)));

        // Up again shows the previous page.
        QTest::keyClick(tree, Qt::Key_Up);
        QVERIFY(WaitForPage(view, QStringLiteral("Mountain Lake"), true));

        // A picture of the window, as a user would take one: in the sandbox, read back whole.
        const QString shot = QDir::temp().filePath(QStringLiteral("sample-album.png"));
        QVERIFY(frame->grab().save(shot));
        QCOMPARE(QImage(shot).size(), frame->grab().size());

        QVERIFY(!app.Document()->IsModified());
        frame->close();
        app.ExitInstance();
    }
};

QTEST_MAIN(TestE2eWalk)
#include "tst_e2e_walk.moc"
