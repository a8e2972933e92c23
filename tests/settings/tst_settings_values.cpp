// The settings values: defaults of an empty store, the read rules, and the write operations.

#include "ProfileStore.h"
#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <climits>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// The integer reads, by value name, as the modules use them.
const std::map<QString, std::function<int()>>& integerReads() {
    // Built on the first call and shared by the later ones. Each entry takes no argument, so a
    // data row can pick a read by its value name. The names double as the keys in the store: the
    // tests write a number under a name and then read it back through the entry of that name.
    static const std::map<QString, std::function<int()>> reads = {
        {"AutoSaveMinutes", settings::GetAutoSaveMinutes},
        {"AutoSave", settings::GetAutoSave},
        {"SaveBackup", settings::GetSaveBackup},
        {"RadioButton", settings::GetRadioButton},
        {"MRUFiles", settings::GetMRUFiles},
        {"ShowToolbar", settings::GetShowToolbar},
        {"ShowStatusbar", settings::GetShowStatusbar},
        {"SlideShowSeconds", settings::GetSlideShowSeconds},
        {"SlideShowContinuousLoop", settings::GetSlideShowContinuousLoop},
        {"SlideShowFullScreen", settings::GetSlideShowFullScreen},
        {"PictureDriveLetter", [] { return int(settings::GetPictureDriveLetter()); }},
        {"ScaleMode", settings::GetScaleMode},
        // Read directly by their modules with the raw operation and the shared default.
        {"Indent",
         [] {
             return GetProfileInt(settings::kSettingsSection, settings::kIndent,
                                  settings::kDefaultIndent);
         }},
        {"FilterIndex",
         [] {
             return GetProfileInt(settings::kSettingsSection, settings::kFilterIndex,
                                  settings::kDefaultFilterIndex);
         }},
    };
    return reads;
}

// The write side of integerReads, under the same names. Indent and FilterIndex have no entry here,
// and at() throws for a name that is absent, so the data of writesStoreUnderTheValueName must not
// name them.
const std::map<QString, std::function<bool(int)>>& integerWrites() {
    static const std::map<QString, std::function<bool(int)>> writes = {
        {"AutoSaveMinutes", settings::SetAutoSaveMinutes},
        {"AutoSave", settings::SetAutoSave},
        {"SaveBackup", settings::SetSaveBackup},
        {"RadioButton", settings::SetRadioButton},
        {"MRUFiles", settings::SetMRUFiles},
        {"ShowToolbar", settings::SetShowToolbar},
        {"ShowStatusbar", settings::SetShowStatusbar},
        {"SlideShowSeconds", settings::SetSlideShowSeconds},
        {"SlideShowContinuousLoop", settings::SetSlideShowContinuousLoop},
        {"SlideShowFullScreen", settings::SetSlideShowFullScreen},
        {"PictureDriveLetter", [](int v) { return settings::SetPictureDriveLetter(char(v)); }},
        {"ScaleMode", settings::SetScaleMode},
    };
    return writes;
}

// Reads the number as it lies in the store, past the getters and their range rules, so a test can
// tell what is stored from what a getter makes of it. No test here expects -99999, so a missing
// value fails the comparison.
std::int32_t storedInt(const char* name) {
    return GetProfileInt("Settings", name, -99999);
}

} // namespace

// Checks the settings functions against a real store file. A test writes with the raw profile
// operation and reads through the getter to see a read rule, or writes through the setter and
// reads raw to see what reaches the file. init() deletes the file before each data row, so a row
// sees only what it wrote itself.
class TestSettingsValues : public QObject {
    Q_OBJECT

    std::unique_ptr<ProfileStore> store_;

private slots:
    // A failed check here makes Qt Test skip the test functions, so none of them runs without a
    // store. store_ keeps the ownership and SetCurrent gets only the raw pointer, so the object
    // has to outlive its time as the current store.
    void initTestCase() {
        const QString path = qEnvironmentVariable("ALBUMORA_PROFILE");
        QVERIFY2(!path.isEmpty(), "run through the test sandbox");
        store_ = std::make_unique<ProfileStore>(path.toStdString());
        ProfileStore::SetCurrent(store_.get());
    }
    void init() { QFile::remove(QString::fromStdString(store_->Path())); }
    // Takes the pointer back before store_ is destroyed with the test object.
    void cleanupTestCase() { ProfileStore::SetCurrent(nullptr); }

    // One row for each entry of integerReads. A read added there is not checked for its default
    // until it gets a row here.
    void emptyStoreGivesDefaults_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        QTest::newRow("AutoSaveMinutes") << "AutoSaveMinutes" << 15;
        QTest::newRow("RadioButton") << "RadioButton" << 3;
        QTest::newRow("MRUFiles") << "MRUFiles" << 4;
        QTest::newRow("SlideShowSeconds") << "SlideShowSeconds" << 5;
        QTest::newRow("ScaleMode") << "ScaleMode" << 0;
        // A space, code 32, is the default letter. It is also the number the settings sheet writes
        // when the original drive is chosen.
        QTest::newRow("PictureDriveLetter") << "PictureDriveLetter" << int(' ');
        QTest::newRow("SaveBackup") << "SaveBackup" << 1;
        QTest::newRow("ShowToolbar") << "ShowToolbar" << 1;
        QTest::newRow("ShowStatusbar") << "ShowStatusbar" << 1;
        QTest::newRow("Indent") << "Indent" << 1;
        QTest::newRow("AutoSave") << "AutoSave" << 0;
        QTest::newRow("SlideShowContinuousLoop") << "SlideShowContinuousLoop" << 0;
        QTest::newRow("SlideShowFullScreen") << "SlideShowFullScreen" << 0;
        QTest::newRow("FilterIndex") << "FilterIndex" << 0;
    }
    void emptyStoreGivesDefaults() {
        QFETCH(QString, name);
        QFETCH(int, expected);
        QCOMPARE(integerReads().at(name)(), expected);
        QVERIFY(!QFileInfo::exists(QString::fromStdString(store_->Path()))); // reads write nothing
    }

    void emptyStoreGivesEmptyTexts() {
        QCOMPARE(settings::GetStartupFileName(), std::string());
        QCOMPARE(settings::GetHTMLText(), std::string());
        QCOMPARE(
            GetProfileString(settings::kSettingsSection, settings::kPictureEditingProgram, "x"),
            std::string("x")); // missing, so the caller's default
        // Without a third argument the default is an empty text, so a caller that must tell
        // missing from empty has to pass a default of its own.
        QCOMPARE(GetProfileString(settings::kSettingsSection, settings::kPictureEditingProgram),
                 std::string());
        QCOMPARE(GetProfileString(settings::kRecentFileListSection, "File1"), std::string());
    }

    // Six rows for each value: the numbers next to both ends of the range, inside and outside, and
    // the two ends of int. Out of range means the default, not the nearest end: AutoSaveMinutes 60
    // stays 60, while 61 gives 15.
    void rangeRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        // low and high belong to the range, below and above lie one step outside it. The default
        // can itself be an end: RadioButton falls back to its highest number, 3, and ScaleMode to
        // its lowest, 0.
        const struct {
            const char* name;
            int below, low, high, above, def;
        } ranges[] = {{"AutoSaveMinutes", 0, 1, 60, 61, 15},
                      {"RadioButton", 0, 1, 3, 4, 3},
                      {"MRUFiles", -1, 0, 16, 17, 4},
                      {"SlideShowSeconds", 0, 1, 60, 61, 5},
                      {"ScaleMode", -1, 0, 2, 3, 0}};
        for (const auto& r : ranges) {
            QTest::addRow("%s below", r.name) << r.name << r.below << r.def;
            QTest::addRow("%s lowest", r.name) << r.name << r.low << r.low;
            QTest::addRow("%s highest", r.name) << r.name << r.high << r.high;
            QTest::addRow("%s above", r.name) << r.name << r.above << r.def;
            QTest::addRow("%s far below", r.name) << r.name << INT_MIN << r.def;
            QTest::addRow("%s far above", r.name) << r.name << INT_MAX << r.def;
        }
    }
    void rangeRules() {
        QFETCH(QString, name);
        QFETCH(int, stored);
        QFETCH(int, expected);
        const QByteArray key = name.toLatin1();
        // Written with the raw operation, so that a number outside the range is sure to reach the
        // store before the getter is asked.
        QVERIFY(WriteProfileInt("Settings", key.constData(), stored));
        QCOMPARE(integerReads().at(name)(), expected);
        QCOMPARE(storedInt(key.constData()), stored); // a read never corrects the store
    }

    // The read keeps the low 8 bits of the stored number and then turns a to z into capitals. What
    // is left after the narrowing is returned as it is, whether or not it is a letter.
    void pictureDriveLetter_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<char>("expected");
        QTest::newRow("d") << 100 << 'D';
        // 324 is 256 + 68, so the low 8 bits are 68, the code of D.
        QTest::newRow("only the low 8 bits") << 324 << 'D';
        QTest::newRow("space") << 32 << ' ';
        QTest::newRow("upper case stays") << int('Q') << 'Q';
        QTest::newRow("a") << int('a') << 'A';
        QTest::newRow("z") << int('z') << 'Z';
        QTest::newRow("digit, no range test") << int('7') << '7';
        // The low 8 bits of -23 are 256 - 23 = 233, which is 0xE9. That is not one of a to z, so
        // the byte comes back unchanged.
        QTest::newRow("negative character") << -23 << '\xE9';
        QTest::newRow("high byte above 8 bits") << 0x1E9 << '\xE9';
        // A stored zero is a value like any other. The default, a space, is for a missing value
        // only.
        QTest::newRow("zero") << 0 << '\0';
    }
    void pictureDriveLetter() {
        QFETCH(int, stored);
        QFETCH(char, expected);
        QVERIFY(WriteProfileInt("Settings", "PictureDriveLetter", stored));
        QCOMPARE(settings::GetPictureDriveLetter(), expected);
    }

    void pictureDriveLetterIsStoredWithItsSign() {
        QVERIFY(settings::SetPictureDriveLetter('\xE9'));
        // The setter takes a char, and the expected number rests on char being signed: 0xE9 is 233
        // without a sign, and 233 - 256 = -23. The getter brings back the same byte.
        QCOMPARE(storedInt("PictureDriveLetter"), -23);
        QCOMPARE(settings::GetPictureDriveLetter(), '\xE9');
        // The setter stores the small letter as given, 101. The capital is made by the read alone.
        QVERIFY(settings::SetPictureDriveLetter('e'));
        QCOMPARE(storedInt("PictureDriveLetter"), int('e'));
        QCOMPARE(settings::GetPictureDriveLetter(), 'E');
    }

    // Flags have no range rule. A read hands back 2 or -1 unchanged, so callers must test for
    // non-zero and not compare with 1.
    void flagsAreUsedAsStored_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("stored");
        for (const char* flag : {"SaveBackup", "AutoSave", "ShowToolbar", "ShowStatusbar",
                                 "SlideShowContinuousLoop", "SlideShowFullScreen"}) {
            QTest::addRow("%s 2", flag) << flag << 2;
            QTest::addRow("%s -1", flag) << flag << -1;
            QTest::addRow("%s 0", flag) << flag << 0;
        }
    }
    void flagsAreUsedAsStored() {
        QFETCH(QString, name);
        QFETCH(int, stored);
        // The byte array from toLatin1() is a temporary. It lives to the end of the whole
        // statement, which is long enough for the call that uses its pointer.
        QVERIFY(WriteProfileInt("Settings", name.toLatin1().constData(), stored));
        const int read = integerReads().at(name)();
        QCOMPARE(read, stored);
        QCOMPARE(read != 0, stored != 0);
    }

    // Each number differs from the default of its value and lies in its range, so a write that was
    // lost, or went under another name, cannot pass by giving the default. The drive letter is a
    // capital because the read would change a small one.
    void writesStoreUnderTheValueName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::newRow("AutoSaveMinutes") << "AutoSaveMinutes" << 30;
        QTest::newRow("AutoSave") << "AutoSave" << 1;
        QTest::newRow("SaveBackup") << "SaveBackup" << 0;
        QTest::newRow("RadioButton") << "RadioButton" << 2;
        QTest::newRow("MRUFiles") << "MRUFiles" << 0;
        QTest::newRow("ShowToolbar") << "ShowToolbar" << 0;
        QTest::newRow("ShowStatusbar") << "ShowStatusbar" << 0;
        QTest::newRow("SlideShowSeconds") << "SlideShowSeconds" << 60;
        QTest::newRow("SlideShowContinuousLoop") << "SlideShowContinuousLoop" << 1;
        QTest::newRow("SlideShowFullScreen") << "SlideShowFullScreen" << 1;
        QTest::newRow("PictureDriveLetter") << "PictureDriveLetter" << int('K');
        QTest::newRow("ScaleMode") << "ScaleMode" << 2;
    }
    void writesStoreUnderTheValueName() {
        QFETCH(QString, name);
        QFETCH(int, value);
        QVERIFY(integerWrites().at(name)(value));
        // The raw read names the key itself. A setter and a getter that shared a wrong key would
        // still agree with each other, and only this line would notice.
        QCOMPARE(storedInt(name.toLatin1().constData()), value);
        QCOMPARE(integerReads().at(name)(), value);
    }

    // Held as bytes, because the second row is not valid UTF-8 as a whole: it has a UTF-8 pair, C3
    // A9, followed by a lone E9. It also has CR LF, a tab, a backslash and a line break at the
    // end, which the store has to bring back unchanged.
    void textsRoundTrip_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("path") << QByteArray("/home/u/Albums/Trip 2001.abm");
        QTest::newRow("html lines")
            << QByteArray("<p>Line one</p>\r\n<p>Line\ttwo \\ \xC3\xA9\xE9</p>\n");
    }
    void textsRoundTrip() {
        QFETCH(QByteArray, text);
        QVERIFY(settings::SetStartupFileName(text.toStdString()));
        // The added mark makes the two texts differ, so one stored under the other's name is
        // noticed.
        QVERIFY(settings::SetHTMLText(text.toStdString() + "!"));
        QCOMPARE(QByteArray::fromStdString(settings::GetStartupFileName()), text);
        QCOMPARE(QByteArray::fromStdString(settings::GetHTMLText()), text + "!");
        QCOMPARE(QByteArray::fromStdString(GetProfileString("Settings", "StartupFileName")), text);
        QCOMPARE(QByteArray::fromStdString(GetProfileString("Settings", "HTMLText")), text + "!");
    }

    void listValueNames() {
        char buffer[32];
        // Numbers of one and of two digits; no leading zero or padding is expected.
        for (int i : {1, 9, 20}) {
            std::snprintf(buffer, sizeof buffer, settings::kMRUSearchItemFormat, i);
            QCOMPARE(settings::MRUSearchItemName(i), std::string(buffer));
            std::snprintf(buffer, sizeof buffer, settings::kRecentFileFormat, i);
            QCOMPARE(settings::RecentFileName(i), std::string(buffer));
        }
        // The loop compares the functions with the format constants only and would still pass if a
        // format changed. These literals pin the names as they stand in the store.
        QCOMPARE(settings::MRUSearchItemName(20), std::string("MRUSearchItem20"));
        QCOMPARE(settings::RecentFileName(1), std::string("File1"));
    }

    // With no current store a read gives the default and a write returns false, so callers need no
    // test of their own before a read.
    void noStoreMeansDefaultsAndNoWrites() {
        ProfileStore::SetCurrent(nullptr);
        QCOMPARE(settings::GetAutoSaveMinutes(), 15);
        QVERIFY(!settings::SetAutoSaveMinutes(30));
        QVERIFY(!settings::SetHTMLText("x"));
        // Put back here because init() only deletes the file and does not set the current store
        // again. The read after it shows that the refused 30 was not kept and written later.
        ProfileStore::SetCurrent(store_.get());
        QCOMPARE(settings::GetAutoSaveMinutes(), 15);
    }
};

QTEST_GUILESS_MAIN(TestSettingsValues)
#include "tst_settings_values.moc"
