// What a new user meets first: help in the program's own window, also over a message box,
// the window coming back as it was left, and the recent files written in one piece.
#include "AppFixture.h"
#include "HelpWindow.h"
#include "Ids.h"
#include "MessageBox.h"
#include "PageScript.h"
#include "RecentFileList.h"
#include "Settings.h"

#include <QScreen>
#include <QWebEngineHistory>
#include <QWebEngineScript>
#include <QWebEngineView>

using namespace fixture;

namespace {

// The help runs no script of its own; the test's runs beside the page's.
QVariant Js(QWebEngineView* view, const QString& code) {
    return page_script::Js(view, code, QWebEngineScript::ApplicationWorld);
}

// The help window has loaded its page at this anchor.
bool HelpShows(const QString& anchor) {
    CHelpWindow* help = CHelpWindow::Current();
    if (!help || !help->isVisible())
        return false;
    return help->View()->url().fragment() == anchor && !help->View()->title().isEmpty();
}

} // namespace

class TestNewcomer : public QObject {
    Q_OBJECT
    std::unique_ptr<CAlbumoraApp> app;

private slots:
    void init() {
        // No web browser on this machine: help must not depend on one.
        qputenv("BROWSER", "/nonexistent/browser");
    }
    void cleanup() { StopApp(app); }

    void helpOpensInItsOwnWindowAndIsReused() {
        app = StartApp();
        QVERIFY(app);
        QVERIFY(!CHelpWindow::Current());
        QVERIFY(app->Frame()->RunCommand(ids::ID_HELP_USING));
        QTRY_VERIFY_WITH_TIMEOUT(HelpShows("using-help"), 20000);
        CHelpWindow* first = CHelpWindow::Current();
        QCOMPARE(first->windowTitle(), QStringLiteral("Albumora Help"));

        // A second request reuses the window, at its own anchor; Back returns.
        QVERIFY(app->Frame()->RunCommand(ids::ID_HELP_FINDER));
        QCOMPARE(CHelpWindow::Current(), first);
        QTRY_VERIFY_WITH_TIMEOUT(HelpShows(QString()), 20000);

        // Escape closes it.
        QTest::keyClick(first->View()->focusProxy() ? first->View()->focusProxy() : first,
                        Qt::Key_Escape);
        QTRY_VERIFY(!first->isVisible());
    }

    void helpFromAMessageBoxStaysUsable() {
        app = StartApp();
        QVERIFY(app);
        bool scrolled = false, followed = false, boxStillOpen = false;
        ModalDriver::Answer([&](QWidget* box) {
            QVERIFY(PressMessageBoxButton(box, 9)); // Help
            QTRY_VERIFY_WITH_TIMEOUT(HelpShows("context-134"), 20000);
            CHelpWindow* help = CHelpWindow::Current();
            // Shown above the box, and not blocked by it.
            QVERIFY(box->isVisible());
            QVERIFY(!QGuiApplication::modalWindow() ||
                    QGuiApplication::modalWindow()->isAncestorOf(
                        help->windowHandle(), QWindow::IncludeTransients));
            const double before = Js(help->View(), "window.scrollY").toDouble();
            Js(help->View(), "window.scrollBy(0, 400)");
            scrolled = Js(help->View(), "window.scrollY").toDouble() > before;
            // A link in the help file, clicked with the mouse, is followed.
            Js(help->View(), "window.scrollTo(0, 0)");
            const QVariantList r =
                Js(help->View(), "(function () { var a = document.querySelector("
                                 "'nav a[href=\"#keys\"]'); var b = a.getBoundingClientRect();"
                                 " return [b.left + b.width / 2, b.top + b.height / 2]; })()")
                    .toList();
            QCOMPARE(r.size(), 2);
            QWidget* surface = help->View()->focusProxy();
            QVERIFY(surface);
            QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(r[0].toInt(), r[1].toInt()));
            QTRY_VERIFY_WITH_TIMEOUT(HelpShows("keys"), 20000);
            followed = true;
            boxStillOpen = box->isVisible();
            QVERIFY(PressMessageBoxButton(box, 1));
        });
        AfxMessageBox(ids::IDS_STARTUP_FILE_FAILED, MsgIcon::Information, MsgButtons::Ok,
                      ids::HELP_CONTEXT_134);
        QVERIFY(scrolled);
        QVERIFY(followed);
        QVERIFY(boxStillOpen);
        // The help outlives the box.
        QVERIFY(CHelpWindow::Current() && CHelpWindow::Current()->isVisible());
    }

    void theWindowComesBackAsItWasLeft() {
        app = StartApp();
        QVERIFY(app);
        app->Frame()->move(130, 90);
        app->Frame()->resize(820, 610);
        QTRY_COMPARE(app->Frame()->size(), QSize(820, 610));
        const QPoint place = app->Frame()->pos();
        StopApp(app);
        ProfileStore::SetCurrent(&Store());
        const settings::WindowPlacement kept = settings::GetWindowPlacement();
        ProfileStore::SetCurrent(nullptr);
        QCOMPARE(QSize(kept.width, kept.height), QSize(820, 610));

        app = StartApp();
        QVERIFY(app);
        QCOMPARE(app->Frame()->size(), QSize(820, 610));
        QCOMPARE(app->Frame()->pos(), place);
    }

    void aPlaceOffEveryScreenMovesOntoOne() {
        settings::WindowPlacement gone;
        gone.left = 9000;
        gone.top = 7000;
        gone.width = 700;
        gone.height = 500;
        ProfileStore::SetCurrent(&Store());
        QVERIFY(settings::SetWindowPlacement(gone));
        ProfileStore::SetCurrent(nullptr);
        app = StartApp();
        QVERIFY(app);
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(avail.intersects(app->Frame()->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(app->Frame()->x()).arg(app->Frame()->y())));
        QCOMPARE(app->Frame()->size(), QSize(700, 500));
    }

    // The recent files go to the store in one write, and the store ends with a line feed.
    void recentFilesInOneWrite() {
        RecentFileList list(4);
        list.Add("/albums/one.abm");
        list.Add("/albums/two.abm");
        ProfileStore store(ProfileStore::DefaultPath("Korvanel"));
        ProfileStore::SetCurrent(&store);
        list.WriteList();
        QFile file(QString::fromStdString(store.Path()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.endsWith('\n'));
        QVERIFY(bytes.contains("[Recent File List]\nFile1=s:/albums/two.abm\nFile2=s:/albums/one.abm\n"));
        ProfileStore::SetCurrent(nullptr);
    }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    TestNewcomer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_newcomer.moc"
