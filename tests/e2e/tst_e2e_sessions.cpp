// Starting the real program again while it runs, under a real X server with a window manager,
// driven from outside with xdotool as a user would: the chooser lists the running albums by
// title, sorted, the first selected; Enter starts a further instance, Escape and Cancel end the
// new one, Go To Existing Session (button, double click) brings the chosen one forward (its
// modal dialog when it shows one, restored when it was minimised) and ends the new one without
// a window. A stopped instance, a killed instance's socket, another user's sockets and files
// planted in the runtime folder never get in the way.

#include "XWindows.h"

#include "InstanceFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <signal.h>

using namespace instance_fixture;

namespace {

using namespace e2e;

const QString kChooser = QStringLiteral("^Albumora is Already Running$");
const QString kApple = QStringLiteral("apple.abm - Albumora");
const QString kBanana = QStringLiteral("Banana.abm - Albumora");
const QString kCherry = QStringLiteral("cherry.abm - Albumora");

QString ActiveWindowName() {
    return WindowName(ActiveWindow());
}

bool WaitForActive(const QString& name, int timeoutMs = 15000) {
    return WaitForActiveName(name, timeoutMs);
}

QStringList Sockets(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("instance-*")}, QDir::System | QDir::Files);
}

} // namespace

class TestE2eSessions : public QObject {
    Q_OBJECT
    QTemporaryDir albums;
    QString runtime; // where the instances' sockets are
    std::vector<std::unique_ptr<QProcess>> programs;
    QProcess* apple = nullptr;
    QProcess* banana = nullptr;

    QString Album(const char* name) { return albums.filePath(QString::fromUtf8(name)); }

    QProcess* Start(const QStringList& args) {
        programs.push_back(std::make_unique<QProcess>());
        QProcess* p = programs.back().get();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(ALBUMORA_EXE), args);
        p->waitForStarted();
        return p;
    }

    // Starts the program again and waits for its chooser, made active for the user's keys.
    QProcess* StartToChooser(QString* chooser, const QStringList& args = {}) {
        QProcess* p = Start(args);
        *chooser = WaitForWindow(kChooser, 30000);
        if (!chooser->isEmpty() && !Activate(*chooser))
            chooser->clear();
        return p;
    }

    // The new process ends, and no main window of its own ever shows on the way.
    bool EndsWithoutAWindow(QProcess* p, const QString& ownTitle) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            if (!FindWindows(Exact(ownTitle)).isEmpty())
                return false;
            if (p->waitForFinished(100))
                return p->exitStatus() == QProcess::NormalExit &&
                       FindWindows(Exact(ownTitle)).isEmpty();
        }
        return false;
    }

    // Some other window than the one that is to come forward is made active; its id, or
    // empty when it did not become active.
    QString ActivateOther(const QString& title) {
        const QString w = WaitForWindow(Exact(title), 10000);
        return !w.isEmpty() && Activate(w) && WaitForActive(title) ? w : QString();
    }

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("xdotool is needed to drive the program");
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs an X server");
        QVERIFY(albums.isValid());
        runtime = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/albumora");
        for (const char* name : {"apple.abm", "Banana.abm", "cherry.abm"})
            QVERIFY(QFile::copy(QStringLiteral(ALBUMORA_SAMPLE), Album(name)));
    }

    void cleanupTestCase() {
        for (auto& p : programs) {
            // A program that has ended has no id: a signal to 0 would go to every process of
            // the test run's group, and wake instances that other tests hold stopped.
            if (p->processId() > 0)
                ::kill(pid_t(p->processId()), SIGCONT);
            p->terminate();
            if (!p->waitForFinished(10000))
                p->kill();
        }
    }

    void aFirstStartShowsNoChooser() {
        apple = Start({Album("apple.abm")});
        QVERIFY(!WaitForWindow(Exact(kApple), 60000).isEmpty());
        QVERIFY(FindWindows(kChooser).isEmpty());
        QCOMPARE(Sockets(runtime).size(), 1);
    }

    void enterStartsAFurtherInstance() {
        QString chooser;
        banana = StartToChooser(&chooser, {Album("Banana.abm")});
        QVERIFY2(!chooser.isEmpty(), "the chooser did not show");
        QVERIFY(Keys(chooser, QStringLiteral("Return")));
        QVERIFY(!WaitForWindow(Exact(kBanana), 60000).isEmpty());
        QVERIFY(FindWindows(kChooser).isEmpty());
        QCOMPARE(banana->state(), QProcess::Running);
        QCOMPARE(Sockets(runtime).size(), 2);
    }

    void escapeAndCancelEndTheNewInstance_data() {
        QTest::addColumn<QString>("keys");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("Cancel") << "alt+c";
    }
    void escapeAndCancelEndTheNewInstance() {
        QFETCH(QString, keys);
        QString chooser;
        QProcess* p = StartToChooser(&chooser, {Album("cherry.abm")});
        QVERIFY(!chooser.isEmpty());
        QVERIFY(Keys(chooser, keys));
        QVERIFY(EndsWithoutAWindow(p, kCherry));
        QCOMPARE(Sockets(runtime).size(), 2);
    }

    // The list is sorted without regard to case ("apple" before "Banana"), the first is
    // selected, and the chosen instance comes forward: the window manager's active window is
    // then that instance's.
    void goToExistingSessionBringsTheChosenForward_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the first, selected") << "alt+g" << kBanana << kApple;
        QTest::newRow("the second") << "Down alt+g" << kApple << kBanana;
        QTest::newRow("no further entry") << "Down Down Down alt+g" << kApple << kBanana;
        QTest::newRow("Enter on the button") << "Tab Return" << kBanana << kApple;
    }
    void goToExistingSessionBringsTheChosenForward() {
        QFETCH(QString, keys);
        QFETCH(QString, before);
        QFETCH(QString, expected);
        QVERIFY(!ActivateOther(before).isEmpty());
        QString chooser;
        QProcess* p = StartToChooser(&chooser, {Album("cherry.abm")});
        QVERIFY(!chooser.isEmpty());
        QVERIFY(Keys(chooser, keys));
        QVERIFY(EndsWithoutAWindow(p, kCherry));
        QVERIFY2(WaitForActive(expected), qPrintable(ActiveWindowName()));
    }

    void aDoubleClickGoesToThatSession() {
        QVERIFY(!ActivateOther(kApple).isEmpty());
        QString chooser;
        QProcess* p = StartToChooser(&chooser);
        QVERIFY(!chooser.isEmpty());
        // The second entry of the list, in the dialog's own units (216 x 148; the list starts at
        // 43 and its entries are a line of the dialog font, 8 units, high).
        const QRect geometry = WindowGeometry(chooser);
        const int width = geometry.width(), height = geometry.height();
        QVERIFY(width > 0 && height > 0);
        const int x = width * 40 / 216;
        const int y = height * (43 + 13) / 148;
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), chooser,
                 QString::number(x), QString::number(y)});
        Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
        QVERIFY(EndsWithoutAWindow(p, QStringLiteral("Untitled - Albumora")));
        QVERIFY2(WaitForActive(kBanana), qPrintable(ActiveWindowName()));
    }

    void aModalDialogComesForwardInstead() {
        const QString appleWindow = ActivateOther(kApple);
        QVERIFY(!appleWindow.isEmpty());
        // Help, its last entry: About Albumora.
        QVERIFY(Keys(appleWindow, QStringLiteral("alt+h Up Return")));
        const QString about = WaitForWindow(QStringLiteral("^About Albumora$"), 20000);
        QVERIFY(!about.isEmpty());
        QVERIFY(!ActivateOther(kBanana).isEmpty());
        QString chooser;
        QProcess* p = StartToChooser(&chooser);
        QVERIFY(!chooser.isEmpty());
        QVERIFY(Keys(chooser, QStringLiteral("alt+g")));
        QVERIFY(EndsWithoutAWindow(p, QStringLiteral("Untitled - Albumora")));
        QVERIFY2(WaitForActive(QStringLiteral("About Albumora")), qPrintable(ActiveWindowName()));
        QVERIFY(Keys(about, QStringLiteral("Escape")));
        QVERIFY(WaitForWindowGone(QStringLiteral("^About Albumora$"), 10000));
    }

    void aMinimisedInstanceIsRestored() {
        const QString window = WaitForWindow(Exact(kApple), 10000);
        Xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), window});
        QVERIFY(FindWindows(Exact(kApple)).isEmpty());
        QVERIFY(!ActivateOther(kBanana).isEmpty());
        QString chooser;
        QProcess* p = StartToChooser(&chooser);
        QVERIFY(!chooser.isEmpty());
        QVERIFY(Keys(chooser, QStringLiteral("alt+g")));
        QVERIFY(EndsWithoutAWindow(p, QStringLiteral("Untitled - Albumora")));
        QVERIFY2(WaitForActive(kApple), qPrintable(ActiveWindowName()));
        QVERIFY(!FindWindows(Exact(kApple)).isEmpty());
    }

    // A stopped instance does not hold up the chooser and is not listed: with only "apple"
    // left, Down stays on it.
    void aStoppedInstanceIsLeftOut() {
        QVERIFY(!ActivateOther(kBanana).isEmpty());
        QVERIFY(StopProcess(pid_t(banana->processId())));
        QString chooser;
        QProcess* p = StartToChooser(&chooser);
        QVERIFY2(!chooser.isEmpty(), "a stopped instance held up the second start");
        QVERIFY(Keys(chooser, QStringLiteral("Down alt+g")));
        const bool ended = EndsWithoutAWindow(p, QStringLiteral("Untitled - Albumora"));
        const bool forward = WaitForActive(kApple);
        if (banana->processId() > 0)
            ::kill(pid_t(banana->processId()), SIGCONT);
        QVERIFY(ended);
        QVERIFY2(forward, qPrintable(ActiveWindowName()));
        QCOMPARE(Sockets(runtime).size(), 2);
    }

    void aKilledInstancesSocketIsSkippedAndRemoved() {
        QString chooser;
        QProcess* cherry = StartToChooser(&chooser, {Album("cherry.abm")});
        QVERIFY(!chooser.isEmpty());
        QVERIFY(Keys(chooser, QStringLiteral("Return")));
        QVERIFY(!WaitForWindow(Exact(kCherry), 60000).isEmpty());
        const QString left = QStringLiteral("instance-%1-").arg(cherry->processId());
        QCOMPARE(Sockets(runtime).filter(left).size(), 1);
        // Three others running: the third of the list is "cherry".
        QVERIFY(!ActivateOther(kApple).isEmpty());
        QProcess* third = StartToChooser(&chooser);
        QVERIFY(!chooser.isEmpty());
        QVERIFY(Keys(chooser, QStringLiteral("Down Down alt+g")));
        QVERIFY(EndsWithoutAWindow(third, QStringLiteral("Untitled - Albumora")));
        QVERIFY2(WaitForActive(kCherry), qPrintable(ActiveWindowName()));

        cherry->kill();
        QVERIFY(cherry->waitForFinished(10000));
        QCOMPARE(Sockets(runtime).filter(left).size(), 1);

        QVERIFY(!ActivateOther(kApple).isEmpty());
        QProcess* p = StartToChooser(&chooser);
        QVERIFY(!chooser.isEmpty());
        QCOMPARE(Sockets(runtime).filter(left).size(), 0);
        QVERIFY(Keys(chooser, QStringLiteral("Down Down alt+g")));
        QVERIFY(EndsWithoutAWindow(p, QStringLiteral("Untitled - Albumora")));
        QVERIFY2(WaitForActive(kBanana), qPrintable(ActiveWindowName()));
    }

    // Sockets of another user (theirs, or one that looks like ours with their process behind
    // it), a link to a socket elsewhere and a plain file, all named as instances and answering
    // with titles that would sort first: none is listed, asked or followed.
    void anotherUsersSocketsAndPlantedFilesAreNeverFollowed() {
        if (::geteuid() != 0)
            QSKIP("acting as another user needs root");
        const std::string folder = runtime.toStdString();
        Listener theirs(folder + "/instance-1-0a", kNobody, kNobody, "ALBUMORA/1 TITLE 0%20theirs");
        Listener posing(folder + "/instance-1-0b", ::geteuid(), kNobody,
                        "ALBUMORA/1 TITLE 0%20posing");
        // Beside the runtime folder, which is short enough for a socket.
        QTemporaryDir elsewhere(qEnvironmentVariable("XDG_RUNTIME_DIR") +
                                QStringLiteral("/elsewhere-XXXXXX"));
        const std::string lure = elsewhere.filePath(QStringLiteral("lure")).toStdString();
        Listener lured(lure, ::geteuid(), ::geteuid(), "ALBUMORA/1 TITLE 0%20lured");
        QVERIFY(theirs.Listening() && posing.Listening() && lured.Listening());
        QCOMPARE(::symlink(lure.c_str(), (folder + "/instance-1-0c").c_str()), 0);
        QFile planted(runtime + QStringLiteral("/instance-1-0d"));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("ALBUMORA/1 TITLE 0%20planted\n");
        planted.close();

        QVERIFY(!ActivateOther(kBanana).isEmpty());
        QString chooser;
        QProcess* p = StartToChooser(&chooser);
        QVERIFY(!chooser.isEmpty());
        QVERIFY(Keys(chooser, QStringLiteral("alt+g")));
        QVERIFY(EndsWithoutAWindow(p, QStringLiteral("Untitled - Albumora")));
        QVERIFY2(WaitForActive(kApple), qPrintable(ActiveWindowName()));
        QCOMPARE(QString::fromStdString(theirs.Requests()), QString());
        QCOMPARE(QString::fromStdString(posing.Requests()), QString());
        QCOMPARE(QString::fromStdString(lured.Requests()), QString());
        QVERIFY(planted.exists());
        for (const char* name : {"/instance-1-0a", "/instance-1-0b", "/instance-1-0c"})
            QVERIFY(QFile::remove(runtime + QLatin1String(name)));
        QVERIFY(planted.remove());
    }

    // Once the others have ended, a start shows no chooser, whatever sockets they left.
    void noChooserOnceTheOthersEnded() {
        for (QProcess* p : {apple, banana}) {
            p->kill();
            QVERIFY(p->waitForFinished(10000));
        }
        QCOMPARE(Sockets(runtime).size(), 2);
        QProcess* p = Start({Album("cherry.abm")});
        QVERIFY(!WaitForWindow(Exact(kCherry), 60000).isEmpty());
        QVERIFY(FindWindows(kChooser).isEmpty());
        QCOMPARE(Sockets(runtime).size(), 1);
        QCOMPARE(p->state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestE2eSessions)
#include "tst_e2e_sessions.moc"
