// The picture pane's place in the main window: nothing of the browser engine before the window
// has been drawn, the last page asked for meanwhile is the one shown, and Page Setup and Print
// asked for before the engine is up make the pane and run, instead of being lost.
#include "AlbumoraHtmlView.h"
#include "Ids.h"
#include "ModalDriver.h"
#include "PicturePaneHost.h"

#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

namespace {

QString PageText(CAlbumoraHtmlView* pane) {
    QFile f(QString::fromStdString(pane->PagePath()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The browser engine finishes setting up a pane asynchronously; a pane destroyed before that
// takes the engine down with it.
void WaitForEngine(CAlbumoraHtmlView* pane) {
    bool answered = false;
    pane->page()->runJavaScript(QStringLiteral("1"),
                                [&answered](const QVariant&) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
}

} // namespace

class TestPicturePaneHost : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QCOMPARE(ModalDriver::UnexpectedCount(), 0); }

    void theEngineWaitsForTheWindowAndTheLastPageWins() {
        QMainWindow window;
        auto* host = new CPicturePaneHost(&window);
        window.setCentralWidget(host);
        window.resize(600, 400);
        QSignalSpy made(host, &CPicturePaneHost::paneMade);
        host->StartOnceDrawn();
        host->OnInitialUpdate();
        host->ShowItemPage("First", "The first caption", "");
        host->ShowItemPage("Second", "The second caption", "");
        QCoreApplication::processEvents();
        QVERIFY(!host->MadePane());
        QVERIFY(window.findChildren<QWebEngineView*>().isEmpty());
        // Commands are offered without the pane being made for them.
        QVERIFY(host->IsCommandEnabled(ids::ID_FILE_PRINT));
        QVERIFY(host->IsCommandEnabled(ids::ID_FILE_PAGESETUP));
        QVERIFY(!host->MadePane());

        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(made.count(), 1, 20000);
        CAlbumoraHtmlView* pane = host->MadePane();
        QVERIFY(pane);
        QCOMPARE(made.at(0).at(0).value<CAlbumoraHtmlView*>(), pane);
        QCOMPARE(host->Pane(), pane);
        const QString page = PageText(pane);
        QVERIFY2(page.contains(QLatin1String("Second")) && !page.contains(QLatin1String("First")),
                 qPrintable(page));
        // From now on pages go straight to the pane.
        host->ShowItemPage("Third", "", "");
        QVERIFY(PageText(pane).contains(QLatin1String("Third")));
        WaitForEngine(pane);
        QCOMPARE(made.count(), 1);
    }

    void pageSetupBeforeTheEngineRuns() {
        QMainWindow window; // never shown: nothing but the command makes the pane
        auto* host = new CPicturePaneHost(&window);
        window.setCentralWidget(host);
        host->StartOnceDrawn();
        host->ShowItemPage("Kept", "", "");
        bool asked = false;
        ModalDriver::Answer([&](QWidget* modal) {
            asked = true;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        QVERIFY(host->RunCommand(ids::ID_FILE_PAGESETUP));
        QVERIFY(asked);
        QCOMPARE(ModalDriver::PendingAnswers(), 0);
        QVERIFY(host->MadePane());
        QVERIFY(PageText(host->MadePane()).contains(QLatin1String("Kept")));
        WaitForEngine(host->MadePane());
    }
};

QTEST_MAIN(TestPicturePaneHost)
#include "tst_picture_pane_host.moc"
