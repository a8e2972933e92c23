// The drive table: drive-form locations and host paths, removable volumes, the store's
// overrides and the program folder.

#include "Drives.h"
#include "ProfileStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

// The drives overlap on purpose: E: lies inside C:, and Z: at the root holds every absolute path,
// so the tests can tell which drive wins. The small 'd' and the slash after CARD check that the
// table tidies what it is given, since the rows below expect D: and single slashes.
DriveTable sampleTable() {
    return DriveTable(
        {{'C', "/home/u"}, {'d', "/media/u/CARD/"}, {'E', "/home/u/Pictures/Big"}, {'Z', "/"}});
}

} // namespace

// Table-driven slots come in pairs: QtTest calls the _data slot for its rows, then runs the slot
// of the same name once per row. The conversion tests build fixed tables, while the later ones
// compose a table from mount text and store entries or use the process-wide one.
class TestDrives : public QObject {
    Q_OBJECT

    QString storePath_;

private slots:
    // QtTest runs this once before the other slots and runs no test if it fails, so init() never
    // works with an empty path.
    void initTestCase() {
        storePath_ = qEnvironmentVariable("ALBUMORA_PROFILE");
        QVERIFY2(!storePath_.isEmpty(), "run through the test sandbox");
    }
    // Runs before every test and every data row. Removing the file keeps one test's overrides out
    // of the next. Clearing the current store matters because a failed QCOMPARE returns at once,
    // which could leave the pointer on a store that was local to that test.
    void init() {
        QFile::remove(storePath_);
        ProfileStore::SetCurrent(nullptr);
    }

    // An empty hostPath means that the location has no host path; ToHostPath reports this with an
    // empty string.
    void toHostPath_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("hostPath");
        QTest::newRow("file") << "C:\\Pictures\\A.jpg"
                              << "/home/u/Pictures/A.jpg";
        QTest::newRow("lower-case letter") << "c:\\Pictures\\A.jpg"
                                           << "/home/u/Pictures/A.jpg";
        // With or without its backslash, a bare drive gives its folder with no slash at the end.
        // Only the root drive, further down, keeps the slash that is its whole path.
        QTest::newRow("drive alone") << "C:"
                                     << "/home/u";
        QTest::newRow("drive root") << "C:\\"
                                    << "/home/u";
        QTest::newRow("folder") << "C:\\Pictures\\"
                                << "/home/u/Pictures";
        QTest::newRow("doubled backslashes") << "C:\\\\Pictures\\\\A.jpg"
                                             << "/home/u/Pictures/A.jpg";
        QTest::newRow("forward slashes") << "C:/Pictures/A.jpg"
                                         << "/home/u/Pictures/A.jpg";
        // The two escaped bytes are the UTF-8 form of one accented letter and must pass through
        // unchanged. The row also joins onto the folder that was given with a slash at its end.
        QTest::newRow("spaces and high bytes") << "D:\\Trip 2001\\Caf\xC3\xA9.jpg"
                                               << "/media/u/CARD/Trip 2001/Caf\xC3\xA9.jpg";
        // Joining onto "/" must not double the slash: the result is /etc/x, not //etc/x.
        QTest::newRow("root drive") << "Z:\\etc\\x"
                                    << "/etc/x";
        QTest::newRow("root drive alone") << "Z:\\"
                                          << "/";
        QTest::newRow("dot dot inside the drive") << "C:\\Pictures\\..\\A.jpg"
                                                  << "/home/u/A.jpg";
        // A ".." with nothing left to remove is dropped. Both are dropped here, and etc\passwd is
        // then looked up under /home/u, so a location cannot climb out of its drive's folder.
        QTest::newRow("dot dot stops at the drive") << "C:\\..\\..\\etc\\passwd"
                                                    << "/home/u/etc/passwd";
        QTest::newRow("dot dot at the root") << "Z:\\..\\etc"
                                             << "/etc";
        QTest::newRow("single dots") << "C:\\.\\Pictures\\.\\A.jpg"
                                     << "/home/u/Pictures/A.jpg";
        QTest::newRow("unknown letter") << "Q:\\A.jpg"
                                        << "";
        QTest::newRow("no drive form") << "Pictures\\A.jpg"
                                       << "";
        QTest::newRow("web address") << "www.example.com/a.jpg"
                                     << "";
        QTest::newRow("program-folder form") << ".\\samples\\a.jpg"
                                             << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    // The strings cross into std::string as UTF-8 and come back the same way, so non-ASCII names
    // compare correctly.
    void toHostPath() {
        QFETCH(QString, location);
        QFETCH(QString, hostPath);
        QCOMPARE(QString::fromStdString(sampleTable().ToHostPath(location.toStdString())),
                 hostPath);
    }

    void toLocation_data() {
        QTest::addColumn<QString>("hostPath");
        QTest::addColumn<QString>("location");
        QTest::newRow("in home") << "/home/u/Pictures/A.jpg"
                                 << "C:\\Pictures\\A.jpg";
        // A drive's own folder becomes the letter, colon and backslash, although ToHostPath gives
        // that folder without a slash at its end.
        QTest::newRow("home itself") << "/home/u"
                                     << "C:\\";
        QTest::newRow("home with slash") << "/home/u/"
                                         << "C:\\";
        QTest::newRow("elsewhere") << "/etc/x"
                                   << "Z:\\etc\\x";
        QTest::newRow("root") << "/"
                              << "Z:\\";
        // C:, E: and Z: all contain this path. E: wins because its folder has 20 characters,
        // against 7 for C: and 1 for Z:.
        QTest::newRow("longest prefix wins") << "/home/u/Pictures/Big/b.jpg"
                                             << "E:\\b.jpg";
        // "/home/u/Pictures/Big" is a prefix of this text but not a parent folder of the file, so
        // E: must not match and the path falls to C:.
        QTest::newRow("only at a component boundary") << "/home/u/Pictures/Bigger/b.jpg"
                                                      << "C:\\Pictures\\Bigger\\b.jpg";
        QTest::newRow("similar name is not the home") << "/home/user2/a.jpg"
                                                      << "Z:\\home\\user2\\a.jpg";
        QTest::newRow("removable volume") << "/media/u/CARD/DCIM/IMG_0001.JPG"
                                          << "D:\\DCIM\\IMG_0001.JPG";
        QTest::newRow("doubled slashes") << "/home/u//Pictures///A.jpg"
                                         << "C:\\Pictures\\A.jpg";
        QTest::newRow("relative path") << "Pictures/A.jpg"
                                       << "";
        // The name holds one real backslash. As C:\a\b.jpg it would read back as /home/u/a/b.jpg,
        // a different file, so no location is given.
        QTest::newRow("backslash in a name") << "/home/u/a\\b.jpg"
                                             << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void toLocation() {
        QFETCH(QString, hostPath);
        QFETCH(QString, location);
        QCOMPARE(QString::fromStdString(sampleTable().ToLocation(hostPath.toStdString())),
                 location);
    }

    // What a person reads for a stored location, and what the album stores when that text is
    // typed back. A location that cannot be shown as a host path shows, and is taken, as stored.
    void shownLocations_data() {
        // The columns are byte arrays rather than QString so that stored bytes which are not valid
        // UTF-8 reach the table untouched. In the Windows-1252 row, E9 becomes C3 A9 and 80
        // becomes E2 82 AC; typing the shown text back then stores the UTF-8 bytes, not the
        // original ones.
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<QByteArray>("storedAgain");
        QTest::newRow("home") << QByteArray("C:\\Pictures\\beach.jpg")
                              << QByteArray("/home/u/Pictures/beach.jpg")
                              << QByteArray("C:\\Pictures\\beach.jpg");
        QTest::newRow("root") << QByteArray("Z:\\tmp\\pics\\x.jpg")
                              << QByteArray("/tmp/pics/x.jpg")
                              << QByteArray("Z:\\tmp\\pics\\x.jpg");
        QTest::newRow("second drive") << QByteArray("D:\\Trip\\a.jpg")
                                      << QByteArray("/media/u/CARD/Trip/a.jpg")
                                      << QByteArray("D:\\Trip\\a.jpg");
        // The shown path also lies under C:, but the longest matching folder brings it back as E:,
        // so the round trip keeps the drive.
        QTest::newRow("drive inside the home") << QByteArray("E:\\b.jpg")
                                               << QByteArray("/home/u/Pictures/Big/b.jpg")
                                               << QByteArray("E:\\b.jpg");
        // The round trip does not keep the letter's case: the location is rebuilt from the host
        // path with the table's capital letter.
        QTest::newRow("lower-case letter") << QByteArray("c:\\x.jpg")
                                           << QByteArray("/home/u/x.jpg")
                                           << QByteArray("C:\\x.jpg");
        QTest::newRow("drive not in the table") << QByteArray("Q:\\Old\\a.jpg")
                                                << QByteArray("Q:\\Old\\a.jpg")
                                                << QByteArray("Q:\\Old\\a.jpg");
        QTest::newRow("program-folder form") << QByteArray("..\\Pictures\\a.jpg")
                                             << QByteArray("..\\Pictures\\a.jpg")
                                             << QByteArray("..\\Pictures\\a.jpg");
        QTest::newRow("web address") << QByteArray("www.example.com/Pictures/a.jpg")
                                     << QByteArray("www.example.com/Pictures/a.jpg")
                                     << QByteArray("www.example.com/Pictures/a.jpg");
        // Empty text is accepted and stored as empty, which differs from being refused: the test
        // requires a value here too.
        QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("non-ASCII") << QByteArray("C:\\Bilder\\\xC3\x84rger.jpg")
                                   << QByteArray("/home/u/Bilder/\xC3\x84rger.jpg")
                                   << QByteArray("C:\\Bilder\\\xC3\x84rger.jpg");
        // Written on Windows: read as its text, which is how this desktop names the file.
        QTest::newRow("Windows-1252") << QByteArray("C:\\Caf\xE9 \x80.jpg")
                                      << QByteArray("/home/u/Caf\xC3\xA9 \xE2\x82\xAC.jpg")
                                      << QByteArray("C:\\Caf\xC3\xA9 \xE2\x82\xAC.jpg");
    }
    void shownLocations() {
        QFETCH(QByteArray, location);
        QFETCH(QByteArray, shown);
        QFETCH(QByteArray, storedAgain);
        const DriveTable table = sampleTable();
        QCOMPARE(QByteArray::fromStdString(table.ToShownLocation(location.toStdString())), shown);
        // The shown text goes back in, not the original location, so this is the full round trip.
        // The optional must be checked before it is read; QVERIFY leaves the test if it is empty.
        const std::optional<std::string> stored = table.FromShownLocation(shown.toStdString());
        QVERIFY(stored.has_value());
        QCOMPARE(QByteArray::fromStdString(*stored), storedAgain);
    }

    // Where taken is false, FromShownLocation must return no value at all, and the stored column
    // is not looked at.
    void typedLocations_data() {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("drive form") << QByteArray("C:\\Pictures\\a.jpg") << true
                                    << QByteArray("C:\\Pictures\\a.jpg");
        QTest::newRow("home abbreviated") << QByteArray("~/Pictures/a.jpg") << true
                                          << QByteArray("C:\\Pictures\\a.jpg");
        QTest::newRow("untidy host path") << QByteArray("/home/u//Pictures/./a.jpg") << true
                                          << QByteArray("C:\\Pictures\\a.jpg");
        QTest::newRow("backslash in a name") << QByteArray("/home/u/a\\b.jpg") << false
                                             << QByteArray();
        QTest::newRow("no drive holds it") << QByteArray("/srv/x.jpg") << false << QByteArray();
    }
    void typedLocations() {
        QFETCH(QByteArray, typed);
        QFETCH(bool, taken);
        QFETCH(QByteArray, stored);
        // Sets HOME for the "~" row. The old value is saved by the member initialiser, which runs
        // before the constructor body overwrites it, and the destructor puts it back even when a
        // failed check returns early.
        struct Home {
            QByteArray was = qgetenv("HOME");
            Home() { qputenv("HOME", "/home/u"); }
            ~Home() { qputenv("HOME", was); }
        } home;
        // No root drive: only the home and the card hold files.
        const DriveTable table({{'C', "/home/u"}, {'D', "/media/u/CARD"}});
        const std::optional<std::string> result = table.FromShownLocation(typed.toStdString());
        QCOMPARE(result.has_value(), taken);
        if (taken)
            QCOMPARE(QByteArray::fromStdString(*result), stored);
    }

    // Letters start at D: and follow the sorted mount paths, not the order of the lines: B is
    // listed before A, yet A gets D: and B gets E:. Only volumes under /media/u and /run/media/u
    // count, so another user's volume and /mnt/backup get no letter.
    void removableVolumesGetLettersInMountOrder() {
        // A mount table writes a space in a path as the octal escape \040, which must be decoded
        // before the path is used: My\040Card becomes "My Card".
        const std::string mounts = "/dev/sda1 / ext4 rw 0 0\n"
                                   "/dev/sdc1 /media/u/B vfat rw 0 0\n"
                                   "/dev/sdb1 /media/u/A vfat rw 0 0\n"
                                   "/dev/sdd1 /run/media/u/C vfat rw 0 0\n"
                                   "/dev/sde1 /media/u/My\\040Card vfat rw 0 0\n"
                                   "/dev/sdf1 /media/other/X vfat rw 0 0\n"
                                   "/dev/sdg1 /mnt/backup ext4 rw 0 0\n";
        DriveTable t = DriveTable::Compose("/home/u", "u", mounts, {});
        const std::map<char, std::string> expected = {
            {'C', "/home/u"},          {'D', "/media/u/A"},     {'E', "/media/u/B"},
            {'F', "/media/u/My Card"}, {'G', "/run/media/u/C"}, {'Z', "/"}};
        QCOMPARE(t.Drives(), expected);
        QCOMPARE(t.ToLocation("/media/u/My Card/x.jpg"), std::string("F:\\x.jpg"));
    }

    // Store entries go in before volumes are given letters. A one-letter key in either case sets a
    // drive, an empty value removes it, and a longer key or a relative path is ignored.
    void storeOverridesTheTable() {
        ProfileStore store(storePath_.toStdString());
        QVERIFY(store.WriteProfileString("Drives", "E", "/mnt/photos/"));
        QVERIFY(store.WriteProfileString("Drives", "c", "")); // no C: at all
        QVERIFY(store.WriteProfileString("Drives", "Z", "/srv"));
        QVERIFY(store.WriteProfileString("Drives", "G", "/media/u/B"));
        QVERIFY(store.WriteProfileString("Drives", "Photos", "/ignored"));
        QVERIFY(store.WriteProfileString("Drives", "H", "relative/ignored"));
        const std::string mounts = "/dev/sdb1 /media/u/A vfat rw 0 0\n"
                                   "/dev/sdc1 /media/u/B vfat rw 0 0\n"
                                   "/dev/sdd1 /media/u/C vfat rw 0 0\n";
        DriveTable t = DriveTable::Compose("/home/u", "u", mounts,
                                           store.GetProfileSectionTexts(kDrivesSection));
        // E: is the store's, so the volumes take D: and F:; B already has the store's G:.
        const std::map<char, std::string> expected = {{'D', "/media/u/A"},
                                                      {'E', "/mnt/photos"},
                                                      {'F', "/media/u/C"},
                                                      {'G', "/media/u/B"},
                                                      {'Z', "/srv"}};
        QCOMPARE(t.Drives(), expected);
        QCOMPARE(t.ToHostPath("C:\\A.jpg"), std::string());
        // The length is passed because building the string from the literal alone would stop at
        // the NUL and test plain C:\a, which does have a host path. A location with a NUL inside
        // must give none.
        QCOMPARE(sampleTable().ToHostPath(std::string("C:\\a\0b.jpg", 11)), std::string());
        QCOMPARE(t.ToHostPath("E:\\2001\\A.jpg"), std::string("/mnt/photos/2001/A.jpg"));
        QCOMPARE(t.ToLocation("/home/u/A.jpg"), std::string()); // outside every drive
    }

    // With no current store the table holds the defaults, C: for the home folder and Z: for the
    // root. The free functions are checked against that same table.
    void currentTableFollowsHomeAndStore() {
        const std::string home = QDir::homePath().toStdString();
        QCOMPARE(DriveTable::Current().Drives().at('C'), home);
        QCOMPARE(DriveTable::Current().Drives().at('Z'), std::string("/"));
        QCOMPARE(HostPathToLocation(home + "/Pictures/A.jpg"), std::string("C:\\Pictures\\A.jpg"));
        QCOMPARE(LocationToHostPath("C:\\Pictures\\A.jpg"), home + "/Pictures/A.jpg");
        QCOMPARE(HostPathToLocation("/etc/x"), std::string("Z:\\etc\\x"));

        ProfileStore store(storePath_.toStdString());
        ProfileStore::SetCurrent(&store);
        // Y: is looked up before it is written so that the table has already been used once. The
        // next lookup must see the new entry, so a table kept from the first call would fail here.
        QCOMPARE(LocationToHostPath("Y:\\A.jpg"), std::string());
        QVERIFY(store.WriteProfileString("Drives", "Y", "/mnt/photos"));
        QCOMPARE(LocationToHostPath("y:\\2001\\A.jpg"), std::string("/mnt/photos/2001/A.jpg"));
        QCOMPARE(HostPathToLocation("/mnt/photos/A.jpg"), std::string("Y:\\A.jpg"));
        // The store is a local object, so the global pointer must be cleared before it is
        // destroyed.
        ProfileStore::SetCurrent(nullptr);
    }

    // The location ends in a backslash so that a file name can be added directly, while the host
    // path converted back has none, matching applicationDirPath(). The size check comes first
    // because substr() and back() need those characters.
    void programFolderInDriveForm() {
        const std::string location = ProgramFolderLocation();
        QVERIFY(location.size() >= 3);
        QCOMPARE(location.substr(1, 2), std::string(":\\"));
        QCOMPARE(location.back(), '\\');
        QCOMPARE(QString::fromStdString(LocationToHostPath(location)),
                 QCoreApplication::applicationDirPath());
        QCOMPARE(ProgramDriveLetter(), location[0]);
        QVERIFY(location[0] >= 'A' && location[0] <= 'Z');
    }
};

// Creates a QCoreApplication, which applicationDirPath() needs, without requiring a display. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDrives)
#include "tst_drives.moc"
