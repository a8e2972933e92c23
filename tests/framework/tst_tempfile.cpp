// Temporary files: private, in the user's temporary folder, never a name twice.

#include "TempFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtTest>

#include <sys/stat.h>

// Checks the files that CreateExclusiveTempFile makes and the folder that TempFolder names. The
// run must have TMPDIR set to an absolute path without a slash at the end, because the tests
// compare against it as it stands.
class TestTempFile : public QObject {
    Q_OBJECT

private slots:
    void createdPrivateAndEmptyInTheTemporaryFolder_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("page") << "albumora-page-"
                              << ".htm";
        QTest::newRow("no suffix") << "albumora-"
                                   << "";
        QTest::newRow("no prefix") << ""
                                   << ".tmp";
    }
    void createdPrivateAndEmptyInTheTemporaryFolder() {
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        const QString path = QString::fromStdString(
            CreateExclusiveTempFile(prefix.toStdString(), suffix.toStdString()));
        QVERIFY(!path.isEmpty());
        const QFileInfo info(path);
        QCOMPARE(info.absolutePath(), qEnvironmentVariable("TMPDIR"));
        QVERIFY(info.fileName().startsWith(prefix));
        QVERIFY(info.fileName().endsWith(suffix));
        // Six characters stand between prefix and suffix: "albumora-page-" and ".htm" give 14 + 6
        // + 4 = 24.
        QCOMPARE(info.fileName().size(), prefix.size() + 6 + suffix.size());
        QVERIFY(info.isFile());
        // The file already exists, empty, when its name is returned. A bare name would leave a gap
        // in which another process could take it.
        QCOMPARE(info.size(), 0);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask 07777 takes in the set-id and sticky bits too, so the mode has to be exactly
        // 0600.
        QCOMPARE(int(st.st_mode & 07777), 0600);
        QFile::remove(path);
    }

    void neverReusesAName() {
        QSet<QString> names;
        QStringList paths;
        for (int i = 0; i < 100; ++i) {
            const QString path = QString::fromStdString(CreateExclusiveTempFile("same-", ".htm"));
            QVERIFY(!path.isEmpty());
            names.insert(path);
            paths << path;
            // Each file gets its own number and stays until the end, so a name handed out twice
            // would also show as an overwritten number.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::number(i));
        }
        QCOMPARE(names.size(), 100);
        // No later file took over an earlier one.
        for (int i = 0; i < paths.size(); ++i) {
            QFile f(paths[i]);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray::number(i));
        }
        for (const auto& p : paths)
            QFile::remove(p);
    }

    void namesStayInsideTheFolder() {
        // A slash in either part could lead out of the folder, so the answer is an empty string
        // and not a cleaned-up name.
        QCOMPARE(CreateExclusiveTempFile("../escape-", ".htm"), std::string());
        QCOMPARE(CreateExclusiveTempFile("page-", "/x.htm"), std::string());
    }

    void folderFollowsTmpdir() {
        const QByteArray saved = qgetenv("TMPDIR");
        const QString sub = QString::fromUtf8(saved) + "/sub";
        QVERIFY(QDir().mkpath(sub));
        // The value ends in a slash on purpose: TempFolder has to return it without one.
        qputenv("TMPDIR", (sub + "/").toUtf8());
        QCOMPARE(QString::fromStdString(TempFolder()), sub);
        QCOMPARE(QFileInfo(QString::fromStdString(CreateExclusiveTempFile("x", ""))).absolutePath(),
                 sub);
        // With no TMPDIR at all, /tmp is the fallback. The saved value is put back afterwards
        // because the environment is shared by the whole process.
        qunsetenv("TMPDIR");
        QCOMPARE(TempFolder(), std::string("/tmp"));
        qputenv("TMPDIR", saved);
    }
};

QTEST_GUILESS_MAIN(TestTempFile)
#include "tst_tempfile.moc"
