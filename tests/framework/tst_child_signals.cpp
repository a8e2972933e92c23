// Programs the program starts get every signal's default action and an empty signal mask,
// whatever the program itself does with signals (a size limit's signal caught, the end signals
// handled, a signal ignored since it was started with nohup, one blocked).

#include "ProcessSignals.h"
#include "Shell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// "SigIgn" and friends of a status file, as numbers.
quint64 Field(const QByteArray& status, const char* name) {
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().toULongLong(nullptr, 16);
    return ~0ull;
}

quint64 Bit(int sig) {
    return 1ull << (sig - 1);
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestChildSignals : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<TerminationSignals> ending;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        IgnoreFileSizeSignal();
        ending = std::make_unique<TerminationSignals>([](int) {});
        ::signal(SIGPIPE, SIG_IGN);
        ::signal(SIGUSR2, SIG_IGN);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        // This process: the size limit's signal is caught, not ignored.
        const QByteArray self = Read("/proc/self/status");
        QVERIFY(Field(self, "SigCgt:") & Bit(SIGXFSZ));
        QVERIFY(Field(self, "SigCgt:") & Bit(SIGTERM));
        QVERIFY(Field(self, "SigIgn:") & Bit(SIGUSR2));
    }
    void cleanupTestCase() { ending.reset(); }

    void aChildStartsWithDefaults_data() {
        QTest::addColumn<bool>("detached");
        QTest::newRow("waited for") << false;
        QTest::newRow("detached") << true;
    }
    void aChildStartsWithDefaults() {
        QFETCH(bool, detached);
        const QString out = dir.filePath(detached ? "detached" : "waited");
        const QString script =
            QStringLiteral("cat /proc/self/status > '%1.part' && mv '%1.part' '%1'").arg(out);
        if (detached) {
            QVERIFY(StartProcess(QStringLiteral("sh"), {QStringLiteral("-c"), script}));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 20000);
        } else {
            QCOMPARE(RunProcessAndWait(QStringLiteral("sh"), {QStringLiteral("-c"), script}), 0);
        }
        const QByteArray status = Read(out);
        QVERIFY(!status.isEmpty());
        QCOMPARE(Field(status, "SigIgn:"), 0ull);
        QCOMPARE(Field(status, "SigBlk:"), 0ull);
        QCOMPARE(Field(status, "SigCgt:"), 0ull);
    }
};

QTEST_GUILESS_MAIN(TestChildSignals)
#include "tst_child_signals.moc"
