// The settings store file: values, names, sections, damaged files and writers running at once.

#include "ProfileStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <climits>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Bytes of a literal, NUL bytes included.
template <std::size_t N> QByteArray raw(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

int permissions(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A child process writes `count` values of its own, as a second running instance would.
int writeValues(const char* tag, int count) {
    ProfileStore store(ProfileStore::DefaultPath("Korvanel"));
    for (int i = 0; i < count; ++i) {
        std::string name = std::string(tag) + "Value" + std::to_string(i);
        bool ok =
            (i % 2)
                ? store.WriteProfileInt("Settings", name.c_str(), i * 7)
                : store.WriteProfileString("Settings", name.c_str(),
                                           (std::string(tag) + "\n" + std::to_string(i)).c_str());
        if (!ok)
            return 1;
    }
    return 0;
}

} // namespace

class TestProfileStore : public QObject {
    Q_OBJECT

    QString path_;
    ProfileStore store() const { return ProfileStore(path_.toStdString()); }

private slots:
    void initTestCase() {
        path_ = qEnvironmentVariable("ALBUMORA_PROFILE");
        QVERIFY2(!path_.isEmpty(), "run through the test sandbox");
    }
    void init() {
        QDir(QFileInfo(path_).absolutePath()).removeRecursively();
        ProfileStore::SetCurrent(nullptr);
    }

    void storePathRule() {
        QCOMPARE(QString::fromStdString(ProfileStore::DefaultPath("Korvanel")), path_);
        qunsetenv("ALBUMORA_PROFILE");
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QCOMPARE(QString::fromStdString(ProfileStore::DefaultPath("Korvanel")),
                 config + "/Korvanel/Albumora.store");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(QString::fromStdString(ProfileStore::DefaultPath("Korvanel")),
                 QDir::homePath() + "/.config/Korvanel/Albumora.store");
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("ALBUMORA_PROFILE", path_.toUtf8());
    }

    void firstWriteMakesPrivateFolderAndReadableFile() {
        ProfileStore s = store();
        QVERIFY(!QFileInfo::exists(QFileInfo(path_).absolutePath()));
        QVERIFY(s.WriteProfileInt("Settings", "AutoSaveMinutes", 20));
        QVERIFY(s.WriteProfileString("Settings", "HTMLText", "<b>Hi</b>\nthere\\"));
        QVERIFY(s.WriteProfileString("Search", "MRUSearchItem1", "beach"));
        QCOMPARE(permissions(QFileInfo(path_).absolutePath()), 0700);
        QCOMPARE(permissions(path_), 0600);
        QCOMPARE(readAll(path_), QByteArray("# Albumora settings store 1\n"
                                            "\n[Settings]\n"
                                            "AutoSaveMinutes=i:20\n"
                                            "HTMLText=s:<b>Hi</b>\\nthere\\\\\n"
                                            "\n[Search]\n"
                                            "MRUSearchItem1=s:beach\n"));
        // No temporary file is left behind.
        const QStringList left = QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files);
        QCOMPARE(left, QStringList({"Albumora.store", "Albumora.store.lock"}));
    }

    void integersRoundTrip_data() {
        QTest::addColumn<int>("value");
        QTest::newRow("zero") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("minus one") << -1;
        QTest::newRow("smallest") << INT_MIN;
        QTest::newRow("largest") << INT_MAX;
    }
    void integersRoundTrip() {
        QFETCH(int, value);
        ProfileStore s = store();
        QVERIFY(s.WriteProfileInt("Settings", "Number", value));
        QCOMPARE(s.GetProfileInt("Settings", "Number", 12345), value);
    }

    void textsRoundTripByteForByte_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("line feeds") << QByteArray("first\nsecond\n\nfourth\n");
        QTest::newRow("carriage returns") << QByteArray("a\r\nb\rc\r");
        QTest::newRow("tabs and backslashes") << QByteArray("\tC:\\Pictures\\\\x41\\");
        QTest::newRow("high bytes") << QByteArray("caf\xC3\xA9 \xE9\xFF\x80");
        QTest::newRow("control bytes") << QByteArray("\x01\x1B[0m\x7F");
        QTest::newRow("spaces at the ends") << QByteArray("  padded  ");
        QTest::newRow("store syntax")
            << QByteArray("[Settings]\nName=i:5\n# Albumora settings store 1");
    }
    void textsRoundTripByteForByte() {
        QFETCH(QByteArray, text);
        ProfileStore s = store();
        QVERIFY(s.WriteProfileString("Settings", "HTMLText", text.constData()));
        QVERIFY(s.WriteProfileInt("Settings", "After", 9));
        QCOMPARE(QByteArray::fromStdString(s.GetProfileString("Settings", "HTMLText", "x")), text);
        QCOMPARE(s.GetProfileInt("Settings", "After", 0), 9);
        QCOMPARE(s.GetProfileInt("Settings", "Name", -1), -1);
    }

    void textWithNulIsRefused() {
        ProfileStore s = store();
        QVERIFY(!s.WriteProfileString("Settings", "HTMLText", std::string("a\0b", 3)));
        QCOMPARE(s.GetProfileString("Settings", "HTMLText", "none"), std::string("none"));
    }

    void namesIgnoreCaseAndKeepTheirFirstSpelling() {
        ProfileStore s = store();
        QVERIFY(s.WriteProfileInt("Settings", "AutoSave", 1));
        QCOMPARE(s.GetProfileInt("SETTINGS", "autosave", 0), 1);
        QVERIFY(s.WriteProfileInt("settings", "AUTOSAVE", 2));
        QCOMPARE(s.GetProfileInt("Settings", "AutoSave", 0), 2);
        const QByteArray file = readAll(path_);
        QCOMPARE(file.count("AutoSave=i:2\n"), 1);
        QCOMPARE(file.count("[Settings]"), 1);
        QVERIFY(!file.contains("AUTOSAVE") && !file.contains("[settings]"));
    }

    void wrongKindsAndMalformedValuesReadAsDefault_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("text where a number is asked") << QByteArray("Value=s:12");
        QTest::newRow("trailing letters") << QByteArray("Value=i:12x");
        QTest::newRow("beyond 32 bits") << QByteArray("Value=i:4294967296");
        QTest::newRow("no digits") << QByteArray("Value=i:");
        QTest::newRow("unknown kind") << QByteArray("Value=d:12");
    }
    void wrongKindsAndMalformedValuesReadAsDefault() {
        QFETCH(QByteArray, line);
        writeBytes(path_, "# Albumora settings store 1\n[Settings]\n" + line + "\nOther=i:3\n");
        ProfileStore s = store();
        QCOMPARE(s.GetProfileInt("Settings", "Value", 77), 77);
        QCOMPARE(s.GetProfileInt("Settings", "Other", 0), 3);
        QCOMPARE(s.GetProfileInt("Settings", "Missing", -5), -5);
        QCOMPARE(s.GetProfileInt("Nowhere", "Other", -5), -5);
    }

    void numberIsNotAText() {
        ProfileStore s = store();
        QVERIFY(s.WriteProfileInt("Settings", "Value", 5));
        QCOMPARE(s.GetProfileString("Settings", "Value", "dflt"), std::string("dflt"));
    }

    void deletingSectionsAndValues() {
        ProfileStore s = store();
        QVERIFY(s.WriteProfileString("Recent File List", "File1", "/a.abm"));
        QVERIFY(s.WriteProfileString("Recent File List", "File2", "/b.abm"));
        QVERIFY(s.WriteProfileInt("Settings", "MRUFiles", 2));
        QVERIFY(s.WriteProfileString("Search", "MRUSearchItem1", "sea"));

        QVERIFY(s.WriteProfileString("recent file list", nullptr, nullptr));
        QCOMPARE(s.GetProfileString("Recent File List", "File1", "gone"), std::string("gone"));
        QCOMPARE(s.GetProfileString("Recent File List", "File2", "gone"), std::string("gone"));
        QCOMPARE(s.GetProfileInt("Settings", "MRUFiles", 0), 2);
        QCOMPARE(s.GetProfileString("Search", "MRUSearchItem1"), std::string("sea"));
        QVERIFY(!readAll(path_).contains("Recent File List"));

        QVERIFY(s.WriteProfileString("Search", "MRUSearchItem1", nullptr));
        QCOMPARE(s.GetProfileString("Search", "MRUSearchItem1", "gone"), std::string("gone"));
        QVERIFY(s.WriteProfileString("Missing Section", nullptr, nullptr));
    }

    void currentStore() {
        QCOMPARE(GetProfileInt("Settings", "AutoSave", 8), 8);
        QVERIFY(!WriteProfileInt("Settings", "AutoSave", 1));
        QVERIFY(!WriteProfileString("Settings", "HTMLText", "x"));
        QVERIFY(!QFileInfo::exists(path_));

        ProfileStore s = store();
        ProfileStore::SetCurrent(&s);
        QCOMPARE(ProfileStore::Current(), &s);
        QVERIFY(WriteProfileInt("Settings", "AutoSave", 1));
        QVERIFY(WriteProfileString("Settings", "HTMLText", "x"));
        QCOMPARE(GetProfileInt("Settings", "AutoSave", 8), 1);
        QCOMPARE(GetProfileString("Settings", "HTMLText", ""), std::string("x"));
        // Nothing is cached: a change made by another instance is seen at the next read.
        QVERIFY(ProfileStore(path_.toStdString()).WriteProfileInt("Settings", "AutoSave", 0));
        QCOMPARE(GetProfileInt("Settings", "AutoSave", 8), 0);
        ProfileStore::SetCurrent(nullptr);
    }

    void damagedStoreReadsAsDefaultsAndIsKept_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("slideShowSeconds"); // what survives of the damaged file

        QByteArray binary(4096, '\0');
        QRandomGenerator random(20240611);
        for (auto& b : binary)
            b = char(random.bounded(256));
        QTest::newRow("random bytes") << binary << -1;
        QTest::newRow("cut-off last line")
            << QByteArray("# Albumora settings store 1\n[Settings]\nSlideShowSeconds=i:7\n"
                          "AutoSaveMinutes=i:3")
            << 7;
        QTest::newRow("broken escape")
            << QByteArray("# Albumora settings store 1\n[Settings]\nHTMLText=s:a\\q\n"
                          "SlideShowSeconds=i:7\nAutoSaveMinutes=i:3\\\n")
            << 7;
        QTest::newRow("no header") << QByteArray("[Settings]\nSlideShowSeconds=i:7\n") << -1;
        QTest::newRow("garbage line")
            << raw("# Albumora settings store 1\n[Settings]\n\x01\x02\xFF\x00zz\n"
                   "SlideShowSeconds=i:7\n[Broken\nAutoSaveMinutes=i:3\n")
            << 7;
        QTest::newRow("binary after a good start")
            << QByteArray("# Albumora settings store 1\n[Settings]\nSlideShowSeconds=i:7\n") +
                   binary
            << 7;
    }
    void damagedStoreReadsAsDefaultsAndIsKept() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, slideShowSeconds);
        writeBytes(path_, bytes);
        ProfileStore s = store();
        QCOMPARE(s.GetProfileInt("Settings", "AutoSaveMinutes", 15), 15);
        QCOMPARE(s.GetProfileString("Settings", "HTMLText", "none"), std::string("none"));
        QCOMPARE(s.GetProfileInt("Settings", "SlideShowSeconds", -1), slideShowSeconds);

        QVERIFY(s.WriteProfileInt("Settings", "ScaleMode", 2));
        QCOMPARE(readAll(path_ + ".damaged"), bytes);
        QCOMPARE(s.GetProfileInt("Settings", "ScaleMode", 0), 2);
        QCOMPARE(s.GetProfileInt("Settings", "SlideShowSeconds", -1), slideShowSeconds);
        QVERIFY(readAll(path_).startsWith("# Albumora settings store 1\n"));

        // Once rewritten, the store is sound again: the next write keeps nothing more aside.
        QVERIFY(s.WriteProfileInt("Settings", "ScaleMode", 1));
        QVERIFY(!QFileInfo::exists(path_ + ".damaged.1"));
    }

    void everyDamagedCopyIsKept() {
        ProfileStore s = store();
        writeBytes(path_, "first damage");
        QVERIFY(s.WriteProfileInt("Settings", "A", 1));
        writeBytes(path_, "second damage");
        QVERIFY(s.WriteProfileInt("Settings", "A", 2));
        QCOMPARE(readAll(path_ + ".damaged"), QByteArray("first damage"));
        QCOMPARE(readAll(path_ + ".damaged.1"), QByteArray("second damage"));
        QCOMPARE(s.GetProfileInt("Settings", "A", 0), 2);
    }

    void writersAtOnceKeepEveryValue() {
        const int count = 200;
        QVERIFY(store().WriteProfileInt("Settings", "Before", 1));
        QProcess first, second;
        first.start(QCoreApplication::applicationFilePath(),
                    {"--write-values", "first", QString::number(count)});
        second.start(QCoreApplication::applicationFilePath(),
                     {"--write-values", "second", QString::number(count)});
        QVERIFY(first.waitForFinished(300000));
        QVERIFY(second.waitForFinished(300000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);

        ProfileStore s = store();
        QCOMPARE(s.GetProfileInt("Settings", "Before", 0), 1);
        int found = 0;
        for (const char* tag : {"first", "second"}) {
            for (int i = 0; i < count; ++i) {
                std::string name = std::string(tag) + "Value" + std::to_string(i);
                if (i % 2)
                    found += s.GetProfileInt("Settings", name.c_str(), -1) == i * 7;
                else
                    found += s.GetProfileString("Settings", name.c_str()) ==
                             std::string(tag) + "\n" + std::to_string(i);
            }
        }
        QCOMPARE(found, 2 * count);
        QVERIFY(!QFileInfo::exists(path_ + ".damaged"));
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--write-values")
        return writeValues(argv[2], QByteArray(argv[3]).toInt());
    QCoreApplication app(argc, argv);
    TestProfileStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_profile_store.moc"
