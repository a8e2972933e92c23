// The settings store file: values, names, sections, damaged files, writers running at once,
// stores that are not regular files, and the size limit.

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
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, so a comparison with an empty array cannot tell a
// missing file from an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The folder is made first because init() removes it before each test. A failed check in here
// returns from this helper only: the test is marked as failed but its next lines still run.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Bytes of a literal, NUL bytes included.
template <std::size_t N> QByteArray raw(const char (&text)[N]) {
    // N counts the terminating NUL of the literal, which is dropped. Building a QByteArray from a
    // bare pointer would stop at the first NUL, so "\xFF\x00zz" would lose its last three bytes.
    return QByteArray(text, N - 1);
}

// Follows links, so for a link it gives the target's mode. A failure gives -1, which no mode can
// equal.
int permissions(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A child process writes `count` values of its own, as a second running instance would.
int writeValues(const char* tag, int count) {
    // The child inherits the environment, so DefaultPath leads it to the same store as the parent
    // and the other writer.
    ProfileStore store(ProfileStore::DefaultPath("Korvanel"));
    for (int i = 0; i < count; ++i) {
        std::string name = std::string(tag) + "Value" + std::to_string(i);
        // Odd numbers are saved as integers and even ones as texts with a line feed: for the tag
        // "first", 3 gives firstValue3 = 21 and 2 gives firstValue2 = "first", a line feed, "2".
        // writersAtOnceKeepEveryValue works out the same values again, so both must change
        // together.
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

// A child process uses the store as a start-up would: reads, then saves one value, then
// reads it back; prints what it got.
int useStore() {
    // Runs in a process of its own so that a store which blocks on opening can be timed out by the
    // parent. The fields are AutoSaveMinutes, HTMLText, the number of texts in Drives, the result
    // of the save, and ScaleMode read back. A good store gives "20|hi|1|saved|2".
    ProfileStore store(ProfileStore::DefaultPath("Korvanel"));
    QByteArray out = QByteArray::number(store.GetProfileInt("Settings", "AutoSaveMinutes", 15));
    out += '|' + QByteArray::fromStdString(store.GetProfileString("Settings", "HTMLText", "none"));
    out += '|' + QByteArray::number(qsizetype(store.GetProfileSectionTexts("Drives").size()));
    out += store.WriteProfileInt("Settings", "ScaleMode", 2) ? "|saved" : "|refused";
    out += '|' + QByteArray::number(store.GetProfileInt("Settings", "ScaleMode", 0));
    // Written without a line feed, as the parent compares the whole output byte for byte.
    std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
    return 0;
}

// readlink does not end its result with a NUL, so the returned length decides what is taken. A
// path that is not a link gives an empty array.
QByteArray linkTarget(const QString& path) {
    char buf[4096];
    ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
    return n < 0 ? QByteArray() : QByteArray(buf, int(n));
}

// What a path is, without following a link: "file", "folder", "fifo", "device", "link", "none".
QString kindOf(const QString& path) {
    // lstat is needed here: stat would report the target's kind, and a dangling link or a loop
    // would look like "none". Sockets and block devices end up as "other".
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "none";
    if (S_ISLNK(st.st_mode))
        return "link";
    if (S_ISREG(st.st_mode))
        return "file";
    if (S_ISDIR(st.st_mode))
        return "folder";
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    if (S_ISCHR(st.st_mode))
        return "device";
    return "other";
}

// The values differ from the defaults that useStore passes, so its output shows whether the store
// was really read.
const QByteArray kGoodStore = "# Albumora settings store 1\n"
                              "[Settings]\nAutoSaveMinutes=i:20\nHTMLText=s:hi\n"
                              "[Drives]\nD=s:/mnt\n";

} // namespace

class TestProfileStore : public QObject {
    Q_OBJECT

    QString path_;
    // Each call gives a new object on the same path, so what it returns can only have come from
    // the file.
    ProfileStore store() const { return ProfileStore(path_.toStdString()); }

private slots:
    void initTestCase() {
        // The path must come from the sandbox because init() deletes the whole folder around it.
        // If this check fails, Qt Test runs none of the tests, and nothing is deleted.
        path_ = qEnvironmentVariable("ALBUMORA_PROFILE");
        QVERIFY2(!path_.isEmpty(), "run through the test sandbox");
    }
    void init() {
        QDir(QFileInfo(path_).absolutePath()).removeRecursively();
        // Clears a pointer that currentStore would leave behind if it failed half-way, when its
        // store is already destroyed.
        ProfileStore::SetCurrent(nullptr);
    }

    // The places are tried in order: the program's own variable, then XDG_CONFIG_HOME, then
    // .config in the home folder. Each is unset in turn to reach the next.
    void storePathRule() {
        QCOMPARE(QString::fromStdString(ProfileStore::DefaultPath("Korvanel")), path_);
        qunsetenv("ALBUMORA_PROFILE");
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QCOMPARE(QString::fromStdString(ProfileStore::DefaultPath("Korvanel")),
                 config + "/Korvanel/Albumora.store");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(QString::fromStdString(ProfileStore::DefaultPath("Korvanel")),
                 QDir::homePath() + "/.config/Korvanel/Albumora.store");
        // Both variables are put back because later tests, and the child processes that inherit
        // them, find the store through them.
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("ALBUMORA_PROFILE", path_.toUtf8());
    }

    void firstWriteMakesPrivateFolderAndReadableFile() {
        ProfileStore s = store();
        // Making the store object touches nothing on disk; the folder appears with the first
        // write.
        QVERIFY(!QFileInfo::exists(QFileInfo(path_).absolutePath()));
        QVERIFY(s.WriteProfileInt("Settings", "AutoSaveMinutes", 20));
        // The text holds a real line feed and ends in one backslash. Each value takes one line, so
        // the line feed is stored as a backslash and an n, and the backslash is doubled to tell it
        // from the start of an escape.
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
        // The lock file stays beside the store after a write, so it belongs to the expected list.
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
        // The default is none of the tested values, so a failed read cannot pass for a good one.
        QCOMPARE(s.GetProfileInt("Settings", "Number", 12345), value);
    }

    void textsRoundTripByteForByte_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("line feeds") << QByteArray("first\nsecond\n\nfourth\n");
        QTest::newRow("carriage returns") << QByteArray("a\r\nb\rc\r");
        // Holds a backslash followed by x41. The store reads \x41 as an escape for the letter A,
        // so the backslash must be escaped on writing or the text would come back changed.
        QTest::newRow("tabs and backslashes") << QByteArray("\tC:\\Pictures\\\\x41\\");
        // The last three bytes are not valid UTF-8. They survive only if texts are handled as
        // bytes and not decoded on the way.
        QTest::newRow("high bytes") << QByteArray("caf\xC3\xA9 \xE9\xFF\x80");
        QTest::newRow("control bytes") << QByteArray("\x01\x1B[0m\x7F");
        // Blanks around a name or before the kind are skipped on reading, but those after "s:"
        // belong to the text.
        QTest::newRow("spaces at the ends") << QByteArray("  padded  ");
        QTest::newRow("store syntax")
            << QByteArray("[Settings]\nName=i:5\n# Albumora settings store 1");
    }
    void textsRoundTripByteForByte() {
        QFETCH(QByteArray, text);
        ProfileStore s = store();
        QVERIFY(s.WriteProfileString("Settings", "HTMLText", text.constData()));
        // A second write rewrites the store from what it read, so the text goes through reading
        // and writing once more before it is compared.
        QVERIFY(s.WriteProfileInt("Settings", "After", 9));
        QCOMPARE(QByteArray::fromStdString(s.GetProfileString("Settings", "HTMLText", "x")), text);
        QCOMPARE(s.GetProfileInt("Settings", "After", 0), 9);
        // The "store syntax" text contains a line Name=i:5. Finding no such value shows that the
        // text did not spill into lines of its own.
        QCOMPARE(s.GetProfileInt("Settings", "Name", -1), -1);
    }

    void textWithNulIsRefused() {
        ProfileStore s = store();
        // The length is given because a string built from the bare literal would end at the NUL
        // and hold just "a".
        QVERIFY(!s.WriteProfileString("Settings", "HTMLText", std::string("a\0b", 3)));
        // The default comes back, so the text was refused whole and not cut at the NUL.
        QCOMPARE(s.GetProfileString("Settings", "HTMLText", "none"), std::string("none"));
    }

    void severalTextsInOneWriteKeepTheOtherValues() {
        ProfileStore s = store();
        QVERIFY(s.WriteProfileString("Search", "MRUSearchItem1", "old"));
        QVERIFY(s.WriteProfileInt("Search", "Count", 4));
        QVERIFY(s.WriteProfileString("Search", "MRUSearchItem3", "kept"));
        QVERIFY(s.WriteProfileString("Settings", "HTMLText", "other section"));
        // The section and the first name are spelled in small letters to show that they find the
        // existing ones. Count changes its kind here, from a number to a text.
        QVERIFY(s.WriteProfileStrings("search", {{"mrusearchitem1", "new\n1062"},
                                                 {"MRUSearchItem2", "added"},
                                                 {"Count", "now a text"}}));
        QCOMPARE(s.GetProfileString("Search", "MRUSearchItem1"), std::string("new\n1062"));
        QCOMPARE(s.GetProfileString("Search", "MRUSearchItem2"), std::string("added"));
        QCOMPARE(s.GetProfileString("Search", "MRUSearchItem3"), std::string("kept"));
        QCOMPARE(s.GetProfileString("Search", "Count"), std::string("now a text"));
        QCOMPARE(s.GetProfileString("Settings", "HTMLText"), std::string("other section"));
        // The first spelling of a name stays; one section.
        const QByteArray file = readAll(path_);
        QVERIFY(file.contains("MRUSearchItem1=s:new\\n1062\n"));
        QCOMPARE(file.count("[Search]"), 1);
        // A NUL byte anywhere refuses the whole write.
        QVERIFY(!s.WriteProfileStrings(
            "Search", {{"MRUSearchItem1", "fine"}, {"MRUSearchItem2", std::string("a\0b", 3)}}));
        // "fine" came before the bad text in the list and is still not stored: all texts are
        // checked before any is saved.
        QCOMPARE(s.GetProfileString("Search", "MRUSearchItem1"), std::string("new\n1062"));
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
        // The second write found the value under another spelling and changed it in place, so the
        // later spelling appears nowhere.
        QVERIFY(!file.contains("AUTOSAVE") && !file.contains("[settings]"));
    }

    void wrongKindsAndMalformedValuesReadAsDefault_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("text where a number is asked") << QByteArray("Value=s:12");
        QTest::newRow("trailing letters") << QByteArray("Value=i:12x");
        // 4294967296 is 2 to the power 32. Cut to 32 bits it would read as 0, which the test tells
        // apart from the default of 77.
        QTest::newRow("beyond 32 bits") << QByteArray("Value=i:4294967296");
        QTest::newRow("no digits") << QByteArray("Value=i:");
        QTest::newRow("unknown kind") << QByteArray("Value=d:12");
    }
    void wrongKindsAndMalformedValuesReadAsDefault() {
        QFETCH(QByteArray, line);
        // The bad line stands between good ones, so the read of Other shows that one malformed
        // value does not stop the rest from being read.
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
        // Kinds are not converted: the stored 5 gives the default and not the text "5".
        QCOMPARE(s.GetProfileString("Settings", "Value", "dflt"), std::string("dflt"));
    }

    void deletingSectionsAndValues() {
        ProfileStore s = store();
        QVERIFY(s.WriteProfileString("Recent File List", "File1", "/a.abm"));
        QVERIFY(s.WriteProfileString("Recent File List", "File2", "/b.abm"));
        QVERIFY(s.WriteProfileInt("Settings", "MRUFiles", 2));
        QVERIFY(s.WriteProfileString("Search", "MRUSearchItem1", "sea"));

        // A null name deletes the whole section, and a null text with a name, as further down,
        // deletes that one value. An empty text is different: it is stored as a value.
        QVERIFY(s.WriteProfileString("recent file list", nullptr, nullptr));
        QCOMPARE(s.GetProfileString("Recent File List", "File1", "gone"), std::string("gone"));
        QCOMPARE(s.GetProfileString("Recent File List", "File2", "gone"), std::string("gone"));
        QCOMPARE(s.GetProfileInt("Settings", "MRUFiles", 0), 2);
        QCOMPARE(s.GetProfileString("Search", "MRUSearchItem1"), std::string("sea"));
        QVERIFY(!readAll(path_).contains("Recent File List"));

        QVERIFY(s.WriteProfileString("Search", "MRUSearchItem1", nullptr));
        QCOMPARE(s.GetProfileString("Search", "MRUSearchItem1", "gone"), std::string("gone"));
        // Deleting what is not there counts as a success.
        QVERIFY(s.WriteProfileString("Missing Section", nullptr, nullptr));
    }

    void currentStore() {
        // Without a current store the free functions still work: reads give their default, writes
        // return false and no file is made.
        QCOMPARE(GetProfileInt("Settings", "AutoSave", 8), 8);
        QVERIFY(!WriteProfileInt("Settings", "AutoSave", 1));
        QVERIFY(!WriteProfileString("Settings", "HTMLText", "x"));
        QVERIFY(!QFileInfo::exists(path_));

        ProfileStore s = store();
        // The current store is kept as a pointer to this local object, so it must be cleared
        // before the test returns.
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
        // -1 means that nothing survives, as it is also the default the test passes when reading.
        QTest::addColumn<int>("slideShowSeconds"); // what survives of the damaged file

        QByteArray binary(4096, '\0');
        // The seed is fixed, so each run tests the same bytes and a failure can be repeated.
        QRandomGenerator random(20240611);
        for (auto& b : binary)
            b = char(random.bounded(256));
        QTest::newRow("random bytes") << binary << -1;
        // A last line without its line feed may be half of a longer one: "i:3" could have been
        // "i:30". It is dropped, and the default of 15 is read.
        QTest::newRow("cut-off last line")
            << QByteArray("# Albumora settings store 1\n[Settings]\nSlideShowSeconds=i:7\n"
                          "AutoSaveMinutes=i:3")
            << 7;
        // \q is no known escape, and a backslash at the end of a line escapes nothing. Each spoils
        // its own value only: the line between them still reads as 7.
        QTest::newRow("broken escape")
            << QByteArray("# Albumora settings store 1\n[Settings]\nHTMLText=s:a\\q\n"
                          "SlideShowSeconds=i:7\nAutoSaveMinutes=i:3\\\n")
            << 7;
        // Without the first line the content is not taken for a store at all, so even the
        // well-formed value is not read.
        QTest::newRow("no header") << QByteArray("[Settings]\nSlideShowSeconds=i:7\n") << -1;
        // The garbage holds a NUL, hence raw(). The unclosed "[Broken" ends the Settings section,
        // so AutoSaveMinutes after it belongs to no section and reads as its default.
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

        // Reading leaves a damaged store as it is. The first write sets it aside byte for byte,
        // then saves a new store from what could be read plus the new value.
        QVERIFY(s.WriteProfileInt("Settings", "ScaleMode", 2));
        QCOMPARE(readAll(path_ + ".damaged"), bytes);
        QCOMPARE(s.GetProfileInt("Settings", "ScaleMode", 0), 2);
        // Asked again after the save: what survived the damage must be carried into the new store,
        // not just read from the old one.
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
        // The first copy already holds the plain name, so the second gets a number and neither is
        // overwritten.
        QCOMPARE(readAll(path_ + ".damaged.1"), QByteArray("second damage"));
        QCOMPARE(s.GetProfileInt("Settings", "A", 0), 2);
    }

    // A store that is not a regular file is never opened nor written over; a link to a
    // regular file is a good store, and a save reaches the link's target.
    void storesThatAreNotFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("expected"); // what the child process prints
        // These are the defaults that useStore passes, then its word for a failed save and the 0
        // it reads back.
        const QByteArray defaults = "15|none|0|refused|0";
        QTest::newRow("fifo") << "fifo" << defaults;
        QTest::newRow("folder") << "folder" << defaults;
        QTest::newRow("device") << "device" << defaults;
        QTest::newRow("link to a device") << "link to a device" << defaults;
        QTest::newRow("dangling link") << "dangling link" << defaults;
        QTest::newRow("link loop") << "link loop" << defaults;
        QTest::newRow("link to a regular file")
            << "link to a regular file" << QByteArray("20|hi|1|saved|2");
    }
    void storesThatAreNotFiles() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, expected);
        const QString folder = QFileInfo(path_).absolutePath();
        const QByteArray store = QFile::encodeName(path_);
        // Lies beside the store's folder, so init() does not clear it between rows. The row for a
        // dangling link needs target.store to be missing and must come before the last row, which
        // creates it.
        const QString elsewhere = QFileInfo(folder).absolutePath() + "/elsewhere";
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
        const QString device = elsewhere + "/device";
        const QString target = elsewhere + "/target.store";
        if (kind == "fifo") {
            // Opening a fifo for reading waits until somebody opens it for writing. Nobody does
            // here, so a store that opened it would hang.
            QCOMPARE(::mkfifo(store.constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path_));
            // The file inside shows later that the folder was not emptied or replaced.
            writeBytes(path_ + "/inside", "kept");
        } else if (kind == "device" || kind == "link to a device") {
            // The same device as /dev/null, made here so that nothing outside is at stake.
            const QByteArray at = QFile::encodeName(kind == "device" ? path_ : device);
            // Making a device needs rights that the test may not have, so the row is skipped
            // without them.
            if (::mknod(at.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                QSKIP("devices cannot be made here");
            if (kind == "link to a device")
                QCOMPARE(::symlink(QFile::encodeName(device).constData(), store.constData()), 0);
        } else if (kind == "dangling link") {
            // Opening such a link for writing would create its target. The check for the target
            // further down catches that.
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), store.constData()), 0);
        } else if (kind == "link loop") {
            // The link points to itself, so resolving it fails however often it is followed.
            QCOMPARE(::symlink(store.constData(), store.constData()), 0);
        } else {
            writeBytes(target, kGoodStore);
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), store.constData()), 0);
        }
        // The state is recorded before the child runs, so that the same checks serve each kind.
        const QString kindBefore = kindOf(path_);
        const QByteArray linkBefore = linkTarget(path_);
        // QDir::System is needed to list fifos, devices and broken links, which the other flags
        // leave out.
        const QStringList folderBefore = QDir(folder).entryList(QDir::AllEntries | QDir::System);

        QProcess child;
        // The test program starts itself; main() sends this option to useStore before any test is
        // set up.
        child.start(QCoreApplication::applicationFilePath(), {"--use-store"});
        QVERIFY2(child.waitForFinished(60000), "the store hangs the program");
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(), expected);
        const QByteArray said = child.readAllStandardError();
        const bool good = kind == "link to a regular file";
        // The child reads four times and writes once, yet the message must appear once and not
        // five times.
        QCOMPARE(said.count("is not a regular file"), good ? 0 : 1);
        if (!good)
            QVERIFY(said.contains(store));

        // The store is left as it was, and nothing was made beside it.
        QCOMPARE(kindOf(path_), kindBefore);
        QCOMPARE(linkTarget(path_), linkBefore);
        // Holds for the good link as well: its lock file does not appear beside the link either.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System), folderBefore);
        if (kind == "folder")
            QCOMPARE(readAll(path_ + "/inside"), QByteArray("kept"));
        if (kind == "dangling link")
            QCOMPARE(kindOf(target), QString("none"));
        if (kind == "link to a device")
            QCOMPARE(kindOf(device), QString("device"));
        if (good) {
            QCOMPARE(kindOf(target), QString("file"));
            const QByteArray saved = readAll(target);
            // The save went through the link: the new value and the old one are both in the
            // target. Replacing the link with a file would have failed the checks on the kind
            // above.
            QVERIFY(saved.contains("\nScaleMode=i:2\n"));
            QVERIFY(saved.contains("\nAutoSaveMinutes=i:20\n"));
            QCOMPARE(permissions(target), 0600);
            QVERIFY(!QFileInfo::exists(path_ + ".damaged"));
        }
    }

    // A write that would take the store past its limit is refused, said once on the
    // terminal, and leaves the file byte for byte as it was.
    void sizeLimitForWrites_data() {
        QTest::addColumn<qint64>("beyond"); // the text's bytes beyond what fills the store
        QTest::newRow("at the limit") << qint64(0);
        QTest::newRow("one byte beyond") << qint64(1);
        QTest::newRow("far beyond") << qint64(ProfileStore::kMaxFileSize);
    }
    void sizeLimitForWrites() {
        QFETCH(qint64, beyond);
        ProfileStore s = store();
        // Both values are in place before the space left is measured, so their names and section
        // headers are already counted. The file is then 84 bytes long.
        QVERIFY(s.WriteProfileString("Settings", "HTMLText", ""));
        QVERIFY(s.WriteProfileString("Search", "MRUSearchItem1", "last"));
        const qint64 room = qint64(ProfileStore::kMaxFileSize) - QFileInfo(path_).size();
        // The letter a needs no escape, so each one adds exactly one byte. With "beyond" at 0 the
        // store ends up at its limit, with 1 a single byte over it.
        const std::string text(std::size_t(room + beyond), 'a');
        const QByteArray before = readAll(path_);

        if (beyond == 0) {
            QVERIFY(s.WriteProfileString("Settings", "HTMLText", text));
            // The limit itself is still allowed; only a larger file is refused.
            QCOMPARE(QFileInfo(path_).size(), qint64(ProfileStore::kMaxFileSize));
            // Read to its end: the value after the large one is there.
            QCOMPARE(s.GetProfileString("Search", "MRUSearchItem1"), std::string("last"));
            // Compared with == inside QVERIFY because a failing QCOMPARE would try to print the
            // huge texts.
            QVERIFY(s.GetProfileString("Settings", "HTMLText") == text);
            // Full: a change of the same length still fits, a new value does not.
            QVERIFY(s.WriteProfileString("Search", "MRUSearchItem1", "LAST"));
            QCOMPARE(s.GetProfileString("Search", "MRUSearchItem1"), std::string("LAST"));
        }
        // Taken after the large write when there was one, so the refused writes below are compared
        // with the store as it is at that point.
        const QByteArray full = readAll(path_);
        // The first line requires one such warning to appear, the second makes any further one a
        // failure. Together they ask for exactly one, although two writes are refused.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setting was not saved.*beyond"));
        QTest::failOnWarning(QRegularExpression("setting was not saved"));
        if (beyond == 0) {
            QVERIFY(!s.WriteProfileInt("Settings", "AutoSave", 1));
            QVERIFY(!s.WriteProfileInt("Settings", "ScaleMode", 1)); // said only once
        } else {
            QVERIFY(!s.WriteProfileString("Settings", "HTMLText", text));
            QVERIFY(!s.WriteProfileString("Settings", "HTMLText", text + "b"));
            QVERIFY(readAll(path_) == before);
        }
        QVERIFY(readAll(path_) == full);
        QCOMPARE(s.GetProfileInt("Settings", "AutoSave", -1), -1);
        QCOMPARE(s.GetProfileString("Search", "MRUSearchItem1", "x"),
                 std::string(beyond == 0 ? "LAST" : "last"));
        const QStringList left = QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files);
        // A refused write leaves no temporary file behind and does not set the store aside as
        // damaged.
        QCOMPARE(left, QStringList({"Albumora.store", "Albumora.store.lock"}));
    }

    // A store at the limit reads to its end; one beyond it reads as defaults (said once) and
    // is kept whole before the next save writes a new store.
    void sizeLimitForReads_data() {
        QTest::addColumn<int>("beyond");
        QTest::newRow("at the limit") << 0;
        QTest::newRow("one byte beyond") << 1;
    }
    void sizeLimitForReads() {
        QFETCH(int, beyond);
        const QByteArray head =
            "# Albumora settings store 1\n[Settings]\nAutoSave=i:1\nHTMLText=s:";
        const QByteArray tail = "\n[Search]\nMRUSearchItem1=s:last\n";
        // The filler is sized so that the whole file comes to the limit plus "beyond", whatever
        // the length of the lines around it.
        const qint64 fill = qint64(ProfileStore::kMaxFileSize) + beyond - head.size() - tail.size();
        const QByteArray bytes = head + QByteArray(fill, 'a') + tail;
        writeBytes(path_, bytes);
        ProfileStore s = store();
        if (beyond == 0) {
            QCOMPARE(s.GetProfileInt("Settings", "AutoSave", 0), 1);
            QCOMPARE(s.GetProfileString("Search", "MRUSearchItem1"), std::string("last"));
            QCOMPARE(qint64(s.GetProfileString("Settings", "HTMLText").size()), fill);
            return;
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is larger than"));
        QTest::failOnWarning(QRegularExpression("settings store"));
        // AutoSave=i:1 stands near the start of the file, well within the limit. Reading 0 shows
        // that a store that is too large is not read in part.
        QCOMPARE(s.GetProfileInt("Settings", "AutoSave", 0), 0);
        QCOMPARE(s.GetProfileString("Search", "MRUSearchItem1", "none"), std::string("none"));
        QVERIFY(s.GetProfileSectionTexts("Search").empty());
        QVERIFY(s.WriteProfileInt("Settings", "ScaleMode", 2));
        // The copy holds the bytes beyond the limit too, although the store refuses to read that
        // much.
        QVERIFY(readAll(path_ + ".damaged") == bytes);
        QCOMPARE(s.GetProfileInt("Settings", "ScaleMode", 0), 2);
    }

    // Hand-edited stores read as the whole file says, however a read finds its one value.
    void readsFollowTheWholeFile_data() {
        QTest::addColumn<QByteArray>("body"); // after the first line
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("expected"); // -1: the default
        // The last valid line wins, so a read cannot stop at the first match.
        QTest::newRow("named twice: the last") << QByteArray("[Settings]\nA=i:1\nA=i:2\n")
                                               << QByteArray("Settings") << QByteArray("A") << 2;
        // Only a valid value replaces an earlier one: zz is no number, so 1 stays. The name is
        // asked in small letters, as names ignore case here too.
        QTest::newRow("a broken second keeps the first")
            << QByteArray("[Settings]\nA=i:1\nA=i:zz\n") << QByteArray("Settings")
            << QByteArray("a") << 1;
        // Both parts count as one section, so the search must go on after the first part has ended
        // at [Other].
        QTest::newRow("section named twice")
            << QByteArray("[Settings]\nA=i:1\n[Other]\nB=i:5\n[SETTINGS]\nB=i:3\n")
            << QByteArray("settings") << QByteArray("B") << 3;
        QTest::newRow("other section only") << QByteArray("[Other]\nA=i:1\n[Settings]\nB=i:1\n")
                                            << QByteArray("Settings") << QByteArray("A") << -1;
        // \x41 is A and \x53 is S, so the name reads AutoSave. Comparing the raw bytes of the line
        // with the name would miss it.
        QTest::newRow("escaped name") << QByteArray("[Settings]\n\\x41uto\\x53ave=i:4\n")
                                      << QByteArray("Settings") << QByteArray("AutoSave") << 4;
        QTest::newRow("escaped section")
            << QByteArray("[Recent\\x20File List]\nFile1=i:8\n") << QByteArray("Recent File List")
            << QByteArray("File1") << 8;
        QTest::newRow("blanks around") << QByteArray(" \t[Settings]  \n  AutoSave \t=  i:4\n")
                                       << QByteArray("Settings") << QByteArray("AutoSave") << 4;
        QTest::newRow("blanks inside the brackets")
            << QByteArray("[ \tSettings ]\nA=i:4\n") << QByteArray("Settings") << QByteArray("A")
            << 4;
        // This row and the next catch a comparison of section names that stops at the shorter one:
        // A would then read as 5 instead of 1.
        QTest::newRow("a section whose name starts another's, before it")
            << QByteArray("[Settings]\nA=i:1\n[SettingsOld]\nA=i:5\n") << QByteArray("Settings")
            << QByteArray("A") << 1;
        QTest::newRow("a section whose name starts another's, after it")
            << QByteArray("[SettingsOld]\nA=i:5\n[Settings]\nA=i:1\n") << QByteArray("Settings")
            << QByteArray("A") << 1;
        // The names around ScaleMode are longer or shorter by some letters. A match on a shared
        // start would give 9, 7 or 6 instead of 2.
        QTest::newRow("names sharing a start")
            << QByteArray("[Settings]\nScaleModeX=i:9\nScaleMode=i:2\nScale=i:7\nScaleMod=i:6\n")
            << QByteArray("Settings") << QByteArray("ScaleMode") << 2;
        QTest::newRow("carriage returns") << QByteArray("[Settings]\r\nA=i:6\r\n")
                                          << QByteArray("Settings") << QByteArray("A") << 6;
        // The first three mentions of [Settings] sit in a text and in two kinds of comment, so
        // A=i:9 still belongs to Other.
        QTest::newRow("a header inside a text or a comment is none")
            << QByteArray("[Other]\nT=s:[Settings]\n# [Settings]\n;[Settings]\nA=i:9\n"
                          "[Settings]\nA=i:1\n")
            << QByteArray("Settings") << QByteArray("A") << 1;
        // Without this rule the second A would count as part of Settings and replace the 1.
        QTest::newRow("a broken header ends the section")
            << QByteArray("[Settings]\nA=i:1\n[Broken\nA=i:2\n") << QByteArray("Settings")
            << QByteArray("A") << 1;
        // The second A has no line feed and may be incomplete, so the earlier value stands.
        QTest::newRow("cut-off last line") << QByteArray("[Settings]\nA=i:1\nA=i:2")
                                           << QByteArray("Settings") << QByteArray("A") << 1;
        QTest::newRow("before any section")
            << QByteArray("A=i:1\n[Settings]\n") << QByteArray("Settings") << QByteArray("A") << -1;
        QTest::newRow("commented out") << QByteArray("[Settings]\nA=i:1\n#A=i:2\n;A=i:3\n")
                                       << QByteArray("Settings") << QByteArray("A") << 1;
    }
    void readsFollowTheWholeFile() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, name);
        QFETCH(int, expected);
        writeBytes(path_, "# Albumora settings store 1\n" + body);
        ProfileStore s = store();
        QCOMPARE(s.GetProfileInt(section.constData(), name.constData(), -1), expected);
        // A save rewrites the whole file from what it read; the value reads the same after.
        QVERIFY(s.WriteProfileInt("Saved", "Marker", 1));
        // The new store no longer holds the repeats, escapes and odd blanks as they were written,
        // so this checks that the whole-file read behind a save agrees with the read of a single
        // value.
        QCOMPARE(s.GetProfileInt(section.constData(), name.constData(), -1), expected);
    }

    // Lines of every length, some far longer than what a read takes in at once.
    void longLinesReadWhole() {
        QByteArray bytes = "# Albumora settings store 1\n";
        QList<QByteArray> texts;
        QRandomGenerator random(7);
        for (int i = 0; i < 300; ++i) {
            // Six of the 300 lines, numbers 7, 57, 107 and so on, get at least 70000 letters; the
            // others have fewer than 3000.
            const int length =
                i % 50 == 7 ? int(random.bounded(70000, 300000)) : int(random.bounded(1, 3000));
            QByteArray text(length, char('a' + i % 26));
            text.prepend(QByteArray::number(i));
            texts << text;
            if (i % 100 == 0)
                bytes += "[Section" + QByteArray::number(i / 100) + "]\n";
            bytes += "Value" + QByteArray::number(i) + "=s:" + text + "\n";
        }
        writeBytes(path_, bytes);
        ProfileStore s = store();
        for (int i = 0; i < 300; ++i) {
            const std::string section = "Section" + std::to_string(i / 100);
            const std::string name = "Value" + std::to_string(i);
            // The message gives the name of the failing value, where QCOMPARE would try to print
            // texts of up to 300000 letters.
            QVERIFY2(s.GetProfileString(section.c_str(), name.c_str()) == texts[i].toStdString(),
                     name.c_str());
        }
        const auto middle = s.GetProfileSectionTexts("Section1");
        QCOMPARE(int(middle.size()), 100);
        for (int i = 0; i < 100; ++i) {
            // The section's texts come in the order of the file: the first is Value100, the last
            // Value199.
            QCOMPARE(middle[i].first, "Value" + std::to_string(100 + i));
            QVERIFY(middle[i].second == texts[100 + i].toStdString());
        }
    }

    void writersAtOnceKeepEveryValue() {
        const int count = 200;
        // Written before the two start, so both find an existing store and neither may lose this
        // value.
        QVERIFY(store().WriteProfileInt("Settings", "Before", 1));
        QProcess first, second;
        first.start(QCoreApplication::applicationFilePath(),
                    {"--write-values", "first", QString::number(count)});
        // Both run at once. If one read the store before the other saved and wrote after it, the
        // other's value would be lost, and the count at the end would fall short.
        second.start(QCoreApplication::applicationFilePath(),
                     {"--write-values", "second", QString::number(count)});
        QVERIFY(first.waitForFinished(300000));
        QVERIFY(second.waitForFinished(300000));
        // A child exits with 1 at its first failed write, so 0 means that each of its writes
        // reported success.
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);

        ProfileStore s = store();
        QCOMPARE(s.GetProfileInt("Settings", "Before", 0), 1);
        int found = 0;
        for (const char* tag : {"first", "second"}) {
            for (int i = 0; i < count; ++i) {
                std::string name = std::string(tag) + "Value" + std::to_string(i);
                // Adds 1 for each value that is right. The default of -1 cannot match, as the odd
                // numbers times 7 start at 7.
                if (i % 2)
                    found += s.GetProfileInt("Settings", name.c_str(), -1) == i * 7;
                else
                    found += s.GetProfileString("Settings", name.c_str()) ==
                             std::string(tag) + "\n" + std::to_string(i);
            }
        }
        QCOMPARE(found, 2 * count);
        // No copy was set aside, so neither writer found the store half-written.
        QVERIFY(!QFileInfo::exists(path_ + ".damaged"));
    }
};

int main(int argc, char** argv) {
    // The child modes come before the application object and Qt Test, which would not know these
    // options. The result becomes the exit code that the parent checks.
    if (argc == 4 && QByteArray(argv[1]) == "--write-values")
        return writeValues(argv[2], QByteArray(argv[3]).toInt());
    if (argc == 2 && QByteArray(argv[1]) == "--use-store")
        return useStore();
    // Needed by the tests that start a child: they ask it for the path of this program.
    QCoreApplication app(argc, argv);
    TestProfileStore test;
    // Returns the number of failed tests, so the exit code is 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_profile_store.moc"
