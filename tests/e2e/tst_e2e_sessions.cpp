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
#include <QThread>

#include <memory>
#include <signal.h>

using namespace instance_fixture;

namespace {

using e2e::FindWindows;
using e2e::Xdotool;

const QString kChooser = QStringLiteral("^Albumora is Already Running$");
const QString kApple = QStringLiteral("apple.abm - Albumora");
const QString kBanana = QStringLiteral("Banana.abm - Albumora");
const QString kCherry = QStringLiteral("cherry.abm - Albumora");

QString Exact(const QString& title) {
    return QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
}

// The first visible window whose name matches, within the timeout.
QString WaitForWindow(const QString& namePattern, int timeoutMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        const QStringList ids = FindWindows(namePattern);
        if (!ids.isEmpty())
            return ids.first();
        QThread::msleep(100);
    }
    return {};
}

QString ActiveWindowName() {
    return Xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
}

bool WaitForActive(const QString& name, int timeoutMs = 15000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (ActiveWindowName() == name)
            return true;
        QThread::msleep(100);
    }
    return false;
}

void Activate(const QString& window) {
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
}

void Key(const QString& keys) {
    Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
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
        if (!chooser->isEmpty())
            Activate(*chooser);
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

    // Some other window than the one that is to come forward is active.
    void ActivateOther(const QString& title) {
        const QString w = WaitForWindow(Exact(title), 10000);
        QVERIFY2(!w.isEmpty(), qPrintable(title));
        Activate(w);
        QVERIFY(WaitForActive(title));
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
            ::kill(pid_t(p->processId()), SIGCONT);
            p->terminate();
            if (!p->waitForFinished(10000))
                p->kill();
        }
    }

    void aFirstStartShowsNoChooser() {
        apple = Start({Album("apple.abm")});
        QVERIFY(!WaitForWindow(Exact(kApple)).isEmpty());
        QVERIFY(FindWindows(kChooser).isEmpty());
        QCOMPARE(Sockets(runtime).size(), 1);
    }

    void enterStartsAFurtherInstance() {
        QString chooser;
        banana = StartToChooser(&chooser, {Album("Banana.abm")});
        QVERIFY2(!chooser.isEmpty(), "the chooser did not show");
        Key(QStringLiteral("Return"));
        QVERIFY(!WaitForWindow(Exact(kBanana)).isEmpty());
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
        Key(keys);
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
        ActivateOther(before);
        QString chooser;
        QProcess* p = StartToChooser(&chooser, {Album("cherry.abm")});
        QVERIFY(!chooser.isEmpty());
        for (const QString& k : keys.split(QLatin1Char(' ')))
            Key(k);
        QVERIFY(EndsWithoutAWindow(p, kCherry));
        QVERIFY2(WaitForActive(expected), qPrintable(ActiveWindowName()));
    }

    void aDoubleClickGoesToThatSession() {
        ActivateOther(kApple);
        QString chooser;
        QProcess* p = StartToChooser(&chooser);
        QVERIFY(!chooser.isEmpty());
        // The second entry of the list, in the dialog's own units (216 x 148; the list starts at
        // 43 and its entries are a line of the dialog font, 8 units, high).
        const QStringList geometry =
            Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), chooser})
                .split(QLatin1Char('\n'));
        int width = 0, height = 0;
        for (const QString& line : geometry) {
            if (line.startsWith(QLatin1String("WIDTH=")))
                width = line.mid(6).toInt();
            if (line.startsWith(QLatin1String("HEIGHT=")))
                height = line.mid(7).toInt();
        }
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
        ActivateOther(kApple);
        // Help, its last entry: About Albumora.
        Key(QStringLiteral("alt+h"));
        QThread::msleep(500);
        Key(QStringLiteral("Up"));
        Key(QStringLiteral("Return"));
        QVERIFY(!WaitForWindow(QStringLiteral("^About Albumora$"), 20000).isEmpty());
        ActivateOther(kBanana);
        QString chooser;
        QProcess* p = StartToChooser(&chooser);
        QVERIFY(!chooser.isEmpty());
        Key(QStringLiteral("alt+g"));
        QVERIFY(EndsWithoutAWindow(p, QStringLiteral("Untitled - Albumora")));
        QVERIFY2(WaitForActive(QStringLiteral("About Albumora")), qPrintable(ActiveWindowName()));
        Key(QStringLiteral("Escape"));
        QElapsedTimer t;
        t.start();
        while (!FindWindows(QStringLiteral("^About Albumora$")).isEmpty() && t.elapsed() < 10000)
            QThread::msleep(100);
        QVERIFY(FindWindows(QStringLiteral("^About Albumora$")).isEmpty());
    }

    void aMinimisedInstanceIsRestored() {
        const QString window = WaitForWindow(Exact(kApple), 10000);
        Xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), window});
        QVERIFY(FindWindows(Exact(kApple)).isEmpty());
        ActivateOther(kBanana);
        QString chooser;
        QProcess* p = StartToChooser(&chooser);
        QVERIFY(!chooser.isEmpty());
        Key(QStringLiteral("alt+g"));
        QVERIFY(EndsWithoutAWindow(p, QStringLiteral("Untitled - Albumora")));
        QVERIFY2(WaitForActive(kApple), qPrintable(ActiveWindowName()));
        QVERIFY(!FindWindows(Exact(kApple)).isEmpty());
    }

    // A stopped instance does not hold up the chooser and is not listed: with only "apple"
    // left, Down stays on it.
    void aStoppedInstanceIsLeftOut() {
        ActivateOther(kBanana);
        QCOMPARE(::kill(pid_t(banana->processId()), SIGSTOP), 0);
        QString chooser;
        QProcess* p = StartToChooser(&chooser);
        QVERIFY2(!chooser.isEmpty(), "a stopped instance held up the second start");
        Key(QStringLiteral("Down"));
        Key(QStringLiteral("alt+g"));
        const bool ended = EndsWithoutAWindow(p, QStringLiteral("Untitled - Albumora"));
        const bool forward = WaitForActive(kApple);
        ::kill(pid_t(banana->processId()), SIGCONT);
        QVERIFY(ended);
        QVERIFY2(forward, qPrintable(ActiveWindowName()));
        QCOMPARE(Sockets(runtime).size(), 2);
    }

    void aKilledInstancesSocketIsSkippedAndRemoved() {
        QString chooser;
        QProcess* cherry = StartToChooser(&chooser, {Album("cherry.abm")});
        QVERIFY(!chooser.isEmpty());
        Key(QStringLiteral("Return"));
        QVERIFY(!WaitForWindow(Exact(kCherry)).isEmpty());
        const QString left = QStringLiteral("instance-%1-").arg(cherry->processId());
        QCOMPARE(Sockets(runtime).filter(left).size(), 1);
        // Three others running: the third of the list is "cherry".
        ActivateOther(kApple);
        QProcess* third = StartToChooser(&chooser);
        QVERIFY(!chooser.isEmpty());
        for (const char* key : {"Down", "Down", "alt+g"})
            Key(QString::fromLatin1(key));
        QVERIFY(EndsWithoutAWindow(third, QStringLiteral("Untitled - Albumora")));
        QVERIFY2(WaitForActive(kCherry), qPrintable(ActiveWindowName()));

        cherry->kill();
        QVERIFY(cherry->waitForFinished(10000));
        QCOMPARE(Sockets(runtime).filter(left).size(), 1);

        ActivateOther(kApple);
        QProcess* p = StartToChooser(&chooser);
        QVERIFY(!chooser.isEmpty());
        QCOMPARE(Sockets(runtime).filter(left).size(), 0);
        Key(QStringLiteral("Down"));
        Key(QStringLiteral("Down"));
        Key(QStringLiteral("alt+g"));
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
        QTemporaryDir elsewhere;
        const std::string lure = elsewhere.filePath(QStringLiteral("lure")).toStdString();
        Listener lured(lure, ::geteuid(), ::geteuid(), "ALBUMORA/1 TITLE 0%20lured");
        QVERIFY(theirs.Listening() && posing.Listening() && lured.Listening());
        QCOMPARE(::symlink(lure.c_str(), (folder + "/instance-1-0c").c_str()), 0);
        QFile planted(runtime + QStringLiteral("/instance-1-0d"));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("ALBUMORA/1 TITLE 0%20planted\n");
        planted.close();

        ActivateOther(kBanana);
        QString chooser;
        QProcess* p = StartToChooser(&chooser);
        QVERIFY(!chooser.isEmpty());
        Key(QStringLiteral("alt+g"));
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
        QVERIFY(!WaitForWindow(Exact(kCherry)).isEmpty());
        QVERIFY(FindWindows(kChooser).isEmpty());
        QCOMPARE(Sockets(runtime).size(), 1);
        QCOMPARE(p->state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestE2eSessions)
#include "tst_e2e_sessions.moc"
