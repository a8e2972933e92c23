// The real program under a real X server, driven from outside with xdotool as a user would:
// it opens the sample album, shows its title, and Save As through the menu writes the same bytes.

#include "XWindows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace e2e;

class TestE2eSaveAs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("xdotool is needed to drive the program");
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs an X server");
    }

    void opensSampleAlbumAndSavesItUnderANewName() {
        const QString exe = QStringLiteral(ALBUMORA_EXE);
        const QString sample = QStringLiteral(ALBUMORA_SAMPLE);
        QVERIFY2(QFileInfo::exists(sample), qPrintable(sample));

        // A copy, so that the sample itself is never written.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString album = dir.filePath(QStringLiteral("Trip.abm"));
        QVERIFY(QFile::copy(sample, album));
        const QString target = dir.filePath(QStringLiteral("Copy of Trip.abm"));

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(exe, {album});
        QVERIFY(program.waitForStarted());

        const QString window = WaitForWindow(QStringLiteral("^Trip.abm - Albumora$"), 60000);
        QVERIFY2(!window.isEmpty(), "the main window with the album's title did not appear");
        QCOMPARE(Xdotool({QStringLiteral("getwindowname"), window}),
                 QStringLiteral("Trip.abm - Albumora"));

        // File, Save As...
        QVERIFY(Keys(window, QStringLiteral("alt+f a")));
        const QString chooser = WaitForWindow(QStringLiteral("^Save As$"), 20000);
        QVERIFY2(!chooser.isEmpty(), "the Save As chooser did not open");
        QVERIFY(ChooseFile(chooser, target));

        QFile original(album);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        QVERIFY2(WaitForFile(target, bytes.size()), "the album was not saved");
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);

        const QString renamed = WaitForWindow(QStringLiteral("^Copy of Trip.abm - Albumora$"), 10000);
        QVERIFY2(!renamed.isEmpty(), "the title does not show the new name");

        program.terminate();
        if (!program.waitForFinished(10000))
            program.kill();
    }
};

QTEST_GUILESS_MAIN(TestE2eSaveAs)
#include "tst_e2e_saveas.moc"
