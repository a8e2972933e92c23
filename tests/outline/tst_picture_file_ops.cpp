// The picture file rules on real files in a temporary folder: a rename never replaces another
// file, a copy never cuts its own picture short and leaves no half file, a deleted picture
// lies in the trash with its note and can be put back; and the item's location change that
// Delete and Rename make, with what it records.
#include "LocationEdit.h"
#include "PictureFileOps.h"
#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace picturefiles;

namespace {

// Gives true only if the file opened and took every byte, so callers wrap it in QVERIFY. Truncate
// makes a second write to the same path replace the old content instead of leaving its tail. The
// file is closed when f goes out of scope, so the bytes are on hand for the next stat, copy or
// read.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as "(missing)" rather than as empty bytes, so a comparison
// fails with a telling text and a lost file is not mistaken for an empty one.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Turns a Qt path into the file system's own bytes, the form that both the POSIX calls and the
// tested functions take. The result is a temporary: S(x).c_str() is good within the call it is
// written in, but the pointer must not be kept in a variable.
std::string S(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Hidden and System are asked for so that a left-over dot file or a pipe shows up too; without
// them a test for "nothing else in the folder" could pass wrongly. The sort is by letter code:
// "BEACH.JPG" comes before "beach.jpg", and "beach.2.jpg" before "beach.jpg". Expected lists must
// be written in that order.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once per row of
// that table. The file tests build what they need in QTemporaryDir folders that vanish at the end
// of the scope, so they do not depend on each other's files.
class TestPictureFileOps : public QObject {
    Q_OBJECT
private slots:
    void localLocations_data();
    void localLocations();
    void hasLocalPicture();
    void newNameChecks_data();
    void newNameChecks();
    void renamedLocationIsUtf8_data();
    void renamedLocationIsUtf8();
    void renameToFreeName();
    void renameOntoTakenNameLeavesBoth();
    void renameOntoHardLinkIsRefused();
    void caseChangeOfItself_data();
    void caseChangeOfItself();
    void caseChangeThatCannotFinishMovesBack();
    void copyDestination_data();
    void copyDestination();
    void copyToNewAndOverExisting();
    void copyOntoItselfLeavesPictureWhole_data();
    void copyOntoItselfLeavesPictureWhole();
    void copyOfLargePicture();
    void failedCopyLeavesOldFileAndNoHalfFile();
    void copyOfAPipeIsRefusedWithoutWaiting();
    void copyFailures_data();
    void copyFailures();
    void trashInfoText();
    void deleteGoesToHomeTrash();
    void trashNamesDoNotCollide();
    void trashRefusesFoldersAndMissingFiles();
    void volumeTrashFolder();
    void volumeTrashNotesRelativePath();
    void restoreFromTrash();
    void locationEditsRecordTheChange();
    void formatMessage();
};

void TestPictureFileOps::localLocations_data() {
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<bool>("local");
    QTest::newRow("drive") << QByteArray("C:\\Pictures\\a.jpg") << true;
    QTest::newRow("program folder") << QByteArray("..\\samples\\a.jpg") << true;
    QTest::newRow("web") << QByteArray("www.example.com/a.jpg") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // A name without any folder does not count as local, just like a web address or an empty
    // location.
    QTest::newRow("bare name") << QByteArray("a.jpg") << false;
}

void TestPictureFileOps::localLocations() {
    // QFETCH finds a column by name and type, so both must match the addColumn call exactly or the
    // test run aborts.
    QFETCH(QByteArray, location);
    QFETCH(bool, local);
    QCOMPARE(IsLocalLocation(location.toStdString()), local);
}

// Walks through the selection states in turn: nothing selected, an item without a record, one with
// a web address, one with a drive path. The function is given only the tree, so each step has to
// select its item before asking.
void TestPictureFileOps::hasLocalPicture() {
    OutlineTree tree;
    QVERIFY(!HasLocalPicture(tree)); // nothing selected
    const HTREEITEM bare = tree.InsertItem("no record");
    tree.SelectItem(bare);
    QVERIFY(!HasLocalPicture(tree));
    const HTREEITEM web = tree.InsertItem("web");
    // The record is handed over as a unique_ptr, so the tree owns it from here on. The second
    // argument is the location that the check looks at.
    tree.SetItemData(web, std::make_unique<CItemData>("", "www.example.com/a.jpg"));
    tree.SelectItem(web);
    QVERIFY(!HasLocalPicture(tree));
    const HTREEITEM local = tree.InsertItem("local");
    tree.SetItemData(local, std::make_unique<CItemData>("", "C:\\a.jpg"));
    tree.SelectItem(local);
    QVERIFY(HasLocalPicture(tree));
}

void TestPictureFileOps::newNameChecks_data() {
    QTest::addColumn<QString>("typed");
    // The enum travels as an int, which Qt Test can store and print without the type being
    // registered; the expected and the actual value are both cast.
    QTest::addColumn<int>("check");
    const QString old = QStringLiteral("Beach.jpg");
    QTest::newRow("blank") << QString() << int(NameCheck::Blank);
    QTest::newRow("spaces only") << QStringLiteral("   ") << int(NameCheck::Blank);
    QTest::newRow("unchanged") << old << int(NameCheck::Unchanged);
    QTest::newRow("blanks at the ends")
        << QStringLiteral("  Beach.jpg \t") << int(NameCheck::Unchanged);
    // The comparison with the old name must heed letter case. If it did not, "BEACH.JPG" would
    // come out as Unchanged and a user could never correct the case of a name.
    QTest::newRow("letter case alone") << QStringLiteral("BEACH.JPG") << int(NameCheck::Acceptable);
    QTest::newRow("new name") << QStringLiteral("Sunset.jpg") << int(NameCheck::Acceptable);
}

void TestPictureFileOps::newNameChecks() {
    QFETCH(QString, typed);
    QFETCH(int, check);
    // The dialog trims before it checks.
    QCOMPARE(int(CheckNewName(typed.trimmed(), QStringLiteral("Beach.jpg"))), check);
}

void TestPictureFileOps::renamedLocationIsUtf8_data() {
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("location");
    // C3 BC is the UTF-8 form of the letter that Windows-1252 writes as the single byte FC. Here
    // the folder is already UTF-8 and must pass through as it is; decoding it a second time would
    // garble it. When editing these literals, note that a hex escape runs on over following digits
    // and letters a to f, so the character after it matters.
    QTest::newRow("utf-8 folder") << QByteArray("C:\\Z\xC3\xBCrich\\") << QStringLiteral("Neu.jpg")
                                  << QByteArray("C:\\Z\xC3\xBCrich\\Neu.jpg");
    // A folder written on Windows is decoded, so the location is one encoding throughout.
    QTest::newRow("windows folder")
        << QByteArray("C:\\Z\xFCrich\\") << QString::fromUtf8("Caf\xC3\xA9.jpg")
        << QByteArray("C:\\Z\xC3\xBCrich\\Caf\xC3\xA9.jpg");
    // A backslash in the typed name is kept, so the new location may lie in a sub-folder: "C:\a\"
    // and "b\c.jpg" give "C:\a\b\c.jpg". The folder brings its own closing backslash.
    QTest::newRow("sub-folder in the name")
        << QByteArray("C:\\a\\") << QStringLiteral("b\\c.jpg") << QByteArray("C:\\a\\b\\c.jpg");
}

void TestPictureFileOps::renamedLocationIsUtf8() {
    QFETCH(QByteArray, folder);
    QFETCH(QString, name);
    QFETCH(QByteArray, location);
    QCOMPARE(QByteArray::fromStdString(RenamedLocation(folder.toStdString(), name)), location);
}

void TestPictureFileOps::renameToFreeName() {
    QTemporaryDir dir;
    const QString from = dir.filePath("old.jpg"), to = dir.filePath("new.jpg");
    QVERIFY(Write(from, "picture"));
    // Success is 0 and failure an errno value, which is why the tests below compare with EEXIST
    // directly. The folder listing then proves that the old name is gone and was not merely
    // copied.
    QCOMPARE(RenameNoReplace(S(from), S(to)), 0);
    QCOMPARE(Entries(dir.path()), QStringList{"new.jpg"});
    QCOMPARE(Read(to), QByteArray("picture"));
}

void TestPictureFileOps::renameOntoTakenNameLeavesBoth() {
    QTemporaryDir dir;
    const QString from = dir.filePath("old.jpg"), to = dir.filePath("taken.jpg");
    QVERIFY(Write(from, "mine"));
    QVERIFY(Write(to, "someone else's"));
    // A plain POSIX rename would replace the taken file without a word. Both contents are read
    // back, since the error code alone would not show that the files were left as they were.
    QCOMPARE(RenameNoReplace(S(from), S(to)), EEXIST);
    QCOMPARE(Read(from), QByteArray("mine"));
    QCOMPARE(Read(to), QByteArray("someone else's"));
    QCOMPARE(Entries(dir.path()), (QStringList{"old.jpg", "taken.jpg"}));
}

void TestPictureFileOps::renameOntoHardLinkIsRefused() {
    // The same file under a name that is not a case change: a rename would leave both names.
    QTemporaryDir dir;
    const QString from = dir.filePath("old.jpg"), to = dir.filePath("other.jpg");
    QVERIFY(Write(from, "picture"));
    QCOMPARE(::link(S(from).c_str(), S(to).c_str()), 0);
    // For two hard links to one file, POSIX rename does nothing and still reports success. The
    // refusal therefore has to come from a check of the target name, not from the result of a
    // plain rename.
    QCOMPARE(RenameNoReplace(S(from), S(to)), EEXIST);
    QCOMPARE(Entries(dir.path()), (QStringList{"old.jpg", "other.jpg"}));
}

void TestPictureFileOps::caseChangeOfItself_data() {
    QTest::addColumn<QString>("other"); // name of the second entry, or empty for none
    QTest::addColumn<bool>("hardLink"); // the second entry is the same file
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("itself");
    // The answer is true only when three things hold together: the names differ, they differ in
    // case alone, and both lead to one file. Each of the next rows breaks one of these. The table
    // needs a temporary folder on a volume that heeds case, as "BEACH.JPG" and "beach.jpg" must be
    // able to exist side by side.
    QTest::newRow("same file, other case") << "BEACH.JPG" << true << "BEACH.JPG" << true;
    QTest::newRow("other file, other case") << "BEACH.JPG" << false << "BEACH.JPG" << false;
    QTest::newRow("same file, other name") << "sunset.jpg" << true << "sunset.jpg" << false;
    QTest::newRow("identical path") << QString() << false << "beach.jpg" << false;
    // With no second entry the target name leads nowhere on such a volume, so there is no file to
    // be the same as.
    QTest::newRow("no such file") << QString() << false << "BEACH.JPG" << false;
}

void TestPictureFileOps::caseChangeOfItself() {
    QFETCH(QString, other);
    QFETCH(bool, hardLink);
    QFETCH(QString, to);
    QFETCH(bool, itself);
    QTemporaryDir dir;
    const QString from = dir.filePath("beach.jpg");
    QVERIFY(Write(from, "picture"));
    // Makes the second entry, either as another name of beach.jpg or as a file of its own. Rows
    // without one go straight to the question.
    if (!other.isEmpty()) {
        if (hardLink)
            QCOMPARE(::link(S(from).c_str(), S(dir.filePath(other)).c_str()), 0);
        else
            QVERIFY(Write(dir.filePath(other), "another"));
    }
    QCOMPARE(IsCaseChangeOfItself(S(from), S(dir.filePath(to))), itself);
}

void TestPictureFileOps::caseChangeThatCannotFinishMovesBack() {
    // Two names of one file that differ in case stand for a volume that ignores case; here the
    // volume does not, so the second step finds the name still taken: the file must end up
    // under its old name, with nothing left aside.
    QTemporaryDir dir;
    const QString from = dir.filePath("beach.jpg"), to = dir.filePath("BEACH.JPG");
    QVERIFY(Write(from, "picture"));
    QCOMPARE(::link(S(from).c_str(), S(to).c_str()), 0);
    // The steps are: beach.jpg is moved aside, BEACH.JPG is found still taken by the second link,
    // and the file is moved back. The caller gets EEXIST, as for any other taken name.
    QCOMPARE(RenameNoReplace(S(from), S(to)), EEXIST);
    // Exactly two entries means that the name used in between is gone as well.
    QCOMPARE(Entries(dir.path()), (QStringList{"BEACH.JPG", "beach.jpg"}));
    QCOMPARE(Read(from), QByteArray("picture"));
}

void TestPictureFileOps::copyDestination_data() {
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>("destination");
    QTest::newRow("plain") << QByteArray("C:\\Pictures\\Beach.jpg")
                           << QByteArray("/dest/Beach.jpg");
    QTest::newRow("windows name") << QByteArray("C:\\P\\Caf\xE9.jpg")
                                  << QByteArray("/dest/Caf\xC3\xA9.jpg");
    // An empty destination means that no usable file name can be taken from the location. Joined
    // to the folder, ".." would lead to its parent.
    QTest::newRow("dot dot") << QByteArray("C:\\P\\..") << QByteArray();
    QTest::newRow("no name") << QByteArray("C:\\P\\") << QByteArray();
    // Only the backslash parts a Windows location, so the last piece here is "a/b.jpg". On this
    // system the slash would make it a path into a sub-folder, so it is refused.
    QTest::newRow("slash in name") << QByteArray("C:\\P\\a/b.jpg") << QByteArray();
}

void TestPictureFileOps::copyDestination() {
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, destination);
    // The test never creates /dest, so the result has to come from the text alone: the last piece
    // of the location, turned into UTF-8, behind the given folder.
    QCOMPARE(QByteArray::fromStdString(CopyDestination("/dest", location.toStdString())),
             destination);
}

void TestPictureFileOps::copyToNewAndOverExisting() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("to"));
    const QString source = dir.filePath("beach.jpg"), dest = dir.filePath("to/beach.jpg");
    QVERIFY(Write(source, "the picture"));
    struct stat before {};
    QCOMPARE(::stat(S(source).c_str(), &before), 0);
    QCOMPARE(int(CopyPictureFile(S(source), S(dest))), int(CopyOutcome::Copied));
    QCOMPARE(Read(dest), QByteArray("the picture"));
    struct stat copied {};
    QCOMPARE(::stat(S(dest).c_str(), &copied), 0);
    // The copy takes over the picture's modification time. Only whole seconds are compared, so a
    // volume that keeps coarser fractions than the source does not fail the test.
    QCOMPARE(copied.st_mtim.tv_sec, before.st_mtim.tv_sec);

    // An existing file of that name is replaced, and nothing else is left in the folder.
    QVERIFY(Write(source, "the new picture"));
    // The old file is longer on purpose, 37 bytes against 15. Writing over it in place without
    // cutting it would leave its tail behind the new picture, and the next comparison would show
    // that.
    QVERIFY(Write(dest, "an older, longer picture of that name"));
    QCOMPARE(int(CopyPictureFile(S(source), S(dest))), int(CopyOutcome::Copied));
    QCOMPARE(Read(dest), QByteArray("the new picture"));
    QCOMPARE(Entries(dir.filePath("to")), QStringList{"beach.jpg"});
}

void TestPictureFileOps::copyOntoItselfLeavesPictureWhole_data() {
    QTest::addColumn<QString>("how"); // how the destination leads to the picture
    // The text only picks a branch in the test below. "same" matches none of them, so the
    // destination stays the picture's own path.
    QTest::newRow("same path") << "same";
    QTest::newRow("other spelling") << "spelling";
    QTest::newRow("folder through a link") << "folder link";
    QTest::newRow("file link") << "file link";
    QTest::newRow("hard link") << "hard link";
}

void TestPictureFileOps::copyOntoItselfLeavesPictureWhole() {
    QFETCH(QString, how);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("pics"));
    QVERIFY(QDir(dir.path()).mkdir("other"));
    const QString picture = dir.filePath("pics/beach.jpg");
    QVERIFY(Write(picture, "the whole picture"));
    QString dest = picture;
    if (how == "spelling") {
        // The path text differs but the system resolves it to the same file, so comparing strings
        // is not enough.
        dest = dir.path() + "/pics/./../pics//beach.jpg";
    } else if (how == "folder link") {
        QCOMPARE(::symlink(S(dir.filePath("pics")).c_str(), S(dir.filePath("link")).c_str()), 0);
        dest = dir.filePath("link/beach.jpg");
    } else if (how == "file link") {
        dest = dir.filePath("other/beach.jpg");
        // The destination is a link in another folder, so the file behind the link has to be
        // compared, not the link itself.
        QCOMPARE(::symlink(S(picture).c_str(), S(dest).c_str()), 0);
    } else if (how == "hard link") {
        dest = dir.filePath("other/beach.jpg");
        // With a hard link even fully resolved paths differ; only the file's identity, its device
        // and inode number, tells that both are one.
        QCOMPARE(::link(S(picture).c_str(), S(dest).c_str()), 0);
    }
    // Opening the destination for writing with truncation would empty the source before a byte was
    // read. The sameness must therefore be found before anything is written, and it has an outcome
    // of its own, apart from Failed.
    QCOMPARE(int(CopyPictureFile(S(picture), S(dest))), int(CopyOutcome::SameFile));
    QCOMPARE(Read(picture), QByteArray("the whole picture"));
    QCOMPARE(Entries(dir.filePath("pics")), QStringList{"beach.jpg"});
}

void TestPictureFileOps::copyOfLargePicture() {
    QTemporaryDir dir;
    QByteArray big;
    // Counting up gives "0,1,2,..." with no repeated stretch, so a lost, doubled or swapped block
    // changes the content. The loop stops just past 5 MiB, so a copy in blocks of, say, 64 KiB
    // ends with a partly filled one.
    for (int i = 0; big.size() < 5 * 1024 * 1024 + 123; ++i)
        big += QByteArray::number(i) + ',';
    QVERIFY(Write(dir.filePath("big.jpg"), big));
    QVERIFY(QDir(dir.path()).mkdir("to"));
    QCOMPARE(int(CopyPictureFile(S(dir.filePath("big.jpg")), S(dir.filePath("to/big.jpg")))),
             int(CopyOutcome::Copied));
    QCOMPARE(Read(dir.filePath("to/big.jpg")), big);
}

void TestPictureFileOps::failedCopyLeavesOldFileAndNoHalfFile() {
    // A source that opens but cannot be read (the process's own memory at address 0): the copy
    // fails after the new file was begun.
    QTemporaryDir dir;
    const QString dest = dir.filePath("beach.jpg");
    QVERIFY(Write(dest, "the old picture"));
    int error = 0;
    // This needs Linux's /proc. Opening the file works and the first read fails, since nothing is
    // mapped at address 0. That is the one way here to reach a failure after the copy has begun.
    QCOMPARE(int(CopyPictureFile("/proc/self/mem", S(dest), &error)), int(CopyOutcome::Failed));
    QVERIFY(error != 0);
    QCOMPARE(Read(dest), QByteArray("the old picture"));
    // A temporary file left beside the old picture would appear here as a second entry.
    QCOMPARE(Entries(dir.path()), QStringList{"beach.jpg"});
}

void TestPictureFileOps::copyOfAPipeIsRefusedWithoutWaiting() {
    // Nothing ever writes to this pipe: a copy that opened it the usual way would wait forever.
    QTemporaryDir dir;
    const QString pipe = dir.filePath("beach.jpg");
    // The pipe carries a picture's name, so only its file type can give it away.
    QCOMPARE(::mkfifo(S(pipe).c_str(), 0600), 0);
    int error = 0;
    QCOMPARE(int(CopyPictureFile(S(pipe), S(dir.filePath("copy.jpg")), &error)),
             int(CopyOutcome::Failed));
    // Opening a pipe for reading normally blocks until a writer comes. The call must return at
    // once and report EINVAL for a source that is no regular file, and copy.jpg must not have been
    // made.
    QCOMPARE(error, EINVAL);
    QCOMPARE(Entries(dir.path()), QStringList{"beach.jpg"});
}

void TestPictureFileOps::copyFailures_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("dest");
    // Names in this table are relative to the folder that the test sets up, which holds beach.jpg
    // and an empty folder "to".
    QTest::newRow("missing source") << "gone.jpg"
                                    << "to/gone.jpg";
    QTest::newRow("source is a folder") << "to"
                                        << "copy";
    QTest::newRow("no such folder") << "beach.jpg"
                                    << "nowhere/beach.jpg";
    // The destination is a complete file path. Naming a folder is an error and does not mean "copy
    // into it".
    QTest::newRow("destination is a folder") << "beach.jpg"
                                             << "to";
}

void TestPictureFileOps::copyFailures() {
    QFETCH(QString, source);
    QFETCH(QString, dest);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("to"));
    QVERIFY(Write(dir.filePath("beach.jpg"), "picture"));
    // The listing from before is compared with the one after, so the same check fits every row,
    // whether the stray file would land here or under another name.
    const QStringList before = Entries(dir.path());
    int error = 0;
    QCOMPARE(int(CopyPictureFile(S(dir.filePath(source)), S(dir.filePath(dest)), &error)),
             int(CopyOutcome::Failed));
    QVERIFY(error != 0);
    QCOMPARE(Entries(dir.path()), before);
    // Covers the row whose destination lies inside "to", where a half file would not show in the
    // outer listing.
    QCOMPARE(Entries(dir.filePath("to")), QStringList());
    QCOMPARE(Read(dir.filePath("beach.jpg")), QByteArray("picture"));
}

void TestPictureFileOps::trashInfoText() {
    const std::string text = TrashInfoText("/home/anna/My Pictures/Caf\xC3\xA9 #1.jpg", 0);
    const QString s = QString::fromStdString(text);
    // The path is percent-encoded byte by byte with its slashes kept: a blank becomes %20, the two
    // UTF-8 bytes of the accented letter %C3%A9, and the number sign %23.
    QVERIFY2(s.startsWith("[Trash Info]\nPath=/home/anna/My%20Pictures/Caf%C3%A9%20%231.jpg\n"),
             text.c_str());
    // Only the form of the date is checked. Time 0 falls on a different local date and hour
    // depending on the time zone of the machine.
    QVERIFY2(QRegularExpression("\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$")
                 .match(s)
                 .hasMatch(),
             text.c_str());
}

void TestPictureFileOps::deleteGoesToHomeTrash() {
    // The sandbox's own data folder holds the home trash.
    const QString home = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";
    QCOMPARE(QString::fromStdString(HomeTrashFolder()), home);
    QTemporaryDir dir;
    const QString picture = dir.filePath("My Beach.jpg");
    QVERIFY(Write(picture, "picture"));
    TrashedFile trashed;
    QCOMPARE(int(MoveToTrash(S(picture), &trashed)), int(TrashOutcome::Trashed));
    QVERIFY(!QFile::exists(picture));
    QCOMPARE(QString::fromStdString(trashed.file), home + "/files/My Beach.jpg");
    QCOMPARE(QString::fromStdString(trashed.info), home + "/info/My Beach.jpg.trashinfo");
    QCOMPARE(Read(home + "/files/My Beach.jpg"), QByteArray("picture"));
    const QByteArray info = Read(home + "/info/My Beach.jpg.trashinfo");
    // The note holds the path with links resolved, and the temporary folder may itself be reached
    // through a link, so the expected text starts from the canonical path.
    QByteArray real = QFile::encodeName(QDir(dir.path()).canonicalPath());
    QVERIFY2(
        info.startsWith("[Trash Info]\nPath=" + real.replace(" ", "%20") + "/My%20Beach.jpg\n"),
        info.constData());
    QVERIFY(info.contains("\nDeletionDate="));
    // The record keeps the path just as it was passed in, unlike the note.
    QCOMPARE(trashed.original, S(picture));
    // The home trash lies outside the temporary folder and is not cleared with it. Left there,
    // these two files would make the next run in the same data folder get a numbered name.
    QFile::remove(home + "/files/My Beach.jpg");
    QFile::remove(home + "/info/My Beach.jpg.trashinfo");
}

void TestPictureFileOps::trashNamesDoNotCollide() {
    QTemporaryDir dir, trash;
    QStringList files;
    for (const char* folder : {"a", "b", "c"}) {
        QVERIFY(QDir(dir.path()).mkdir(folder));
        // Each file holds the name of its folder, so the content tells later which picture got
        // which name.
        QVERIFY(Write(dir.filePath(QString(folder) + "/beach.jpg"), folder));
    }
    // A file in the trash without its note still holds its name.
    QVERIFY(QDir(trash.path()).mkpath("files"));
    QVERIFY(Write(trash.filePath("files/beach.2.jpg"), "left over"));
    // The picture from "a" takes beach.jpg. For "b" that name is taken and beach.2.jpg is held by
    // the left-over file, so it gets beach.3.jpg, and "c" gets beach.4.jpg. Looking at the notes
    // alone would not do, as beach.2.jpg has none.
    for (const char* folder : {"a", "b", "c"}) {
        TrashedFile t;
        QCOMPARE(int(MoveIntoTrash(S(dir.filePath(QString(folder) + "/beach.jpg")), S(trash.path()),
                                   {}, &t)),
                 int(TrashOutcome::Trashed));
    }
    QCOMPARE(Entries(trash.filePath("files")),
             (QStringList{"beach.2.jpg", "beach.3.jpg", "beach.4.jpg", "beach.jpg"}));
    QCOMPARE(
        Entries(trash.filePath("info")),
        (QStringList{"beach.3.jpg.trashinfo", "beach.4.jpg.trashinfo", "beach.jpg.trashinfo"}));
    QCOMPARE(Read(trash.filePath("files/beach.2.jpg")), QByteArray("left over"));
    QCOMPARE(Read(trash.filePath("files/beach.3.jpg")), QByteArray("b"));
}

void TestPictureFileOps::trashRefusesFoldersAndMissingFiles() {
    QTemporaryDir dir, trash;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // The last argument may be null when the caller does not need to know where the file went.
    QCOMPARE(int(MoveIntoTrash(S(dir.filePath("folder")), S(trash.path()), {}, nullptr)),
             int(TrashOutcome::Failed));
    QCOMPARE(int(MoveToTrash(S(dir.filePath("folder")), nullptr)), int(TrashOutcome::Failed));
    QCOMPARE(int(MoveToTrash(S(dir.filePath("missing.jpg")), nullptr)), int(TrashOutcome::Failed));
    QVERIFY(QFileInfo(dir.filePath("folder")).isDir());

    // A trash that cannot be made leaves the file where it is, for the caller to decide.
    QVERIFY(Write(dir.filePath("beach.jpg"), "picture"));
    // No folder can be made under /proc, not even by root, so this fails whoever runs the test.
    // NoTrash is kept apart from Failed so that the caller can tell a missing trash from a file
    // that could not be moved.
    QCOMPARE(int(MoveIntoTrash(S(dir.filePath("beach.jpg")), "/proc/no-trash-here", {}, nullptr)),
             int(TrashOutcome::NoTrash));
    QCOMPARE(Read(dir.filePath("beach.jpg")), QByteArray("picture"));
}

void TestPictureFileOps::volumeTrashFolder() {
    const uid_t uid = ::geteuid();
    const QString id = QString::number(uid);
    {
        // A shared .Trash with the sticky bit: the user's folder in it.
        QTemporaryDir top;
        QVERIFY(QDir(top.path()).mkdir(".Trash"));
        // The mode is set by chmod after the folder is made, because the umask would take bits
        // away at creation. The sticky bit stops users from removing each other's entries.
        QCOMPARE(::chmod(S(top.filePath(".Trash")).c_str(), 01777), 0);
        QCOMPARE(QString::fromStdString(VolumeTrashFolder(S(top.path()), uid)),
                 top.filePath(".Trash/" + id));
        // The function creates the user's folder as well as naming it.
        QVERIFY(QFileInfo(top.filePath(".Trash/" + id)).isDir());
    }
    {
        // Without the sticky bit the shared one is not trusted.
        QTemporaryDir top;
        QVERIFY(QDir(top.path()).mkdir(".Trash"));
        QCOMPARE(::chmod(S(top.filePath(".Trash")).c_str(), 0777), 0);
        QCOMPARE(QString::fromStdString(VolumeTrashFolder(S(top.path()), uid)),
                 top.filePath(".Trash-" + id));
        struct stat info {};
        QCOMPARE(::stat(S(top.filePath(".Trash-" + id)).c_str(), &info), 0);
        // The mask 077 picks the permission bits of group and others; all of them must be off.
        QCOMPARE(info.st_mode & 077, 0u); // no one else may look in
    }
    {
        // Nor is a link, even to a sticky folder.
        QTemporaryDir top, elsewhere;
        QCOMPARE(::chmod(S(elsewhere.path()).c_str(), 01777), 0);
        // The link leads to a folder with the right mode, so a check that follows links would
        // accept it. The entry itself has to be examined.
        QCOMPARE(::symlink(S(elsewhere.path()).c_str(), S(top.filePath(".Trash")).c_str()), 0);
        QCOMPARE(QString::fromStdString(VolumeTrashFolder(S(top.path()), uid)),
                 top.filePath(".Trash-" + id));
    }
    {
        // A .Trash-<uid> that is a link is not used.
        QTemporaryDir top, elsewhere;
        QCOMPARE(::symlink(S(elsewhere.path()).c_str(), S(top.filePath(".Trash-" + id)).c_str()),
                 0);
        // An empty result means that this volume offers no trash folder.
        QCOMPARE(QString::fromStdString(VolumeTrashFolder(S(top.path()), uid)), QString());
    }
}

void TestPictureFileOps::volumeTrashNotesRelativePath() {
    QTemporaryDir top;
    // The top folder is resolved first so that it is a true prefix of the picture's resolved path,
    // even if the temporary folder is reached through a link.
    const QString real = QDir(top.path()).canonicalPath();
    QVERIFY(QDir(real).mkpath("DCIM/100"));
    const QString picture = real + "/DCIM/100/IMG 1.JPG";
    QVERIFY(Write(picture, "picture"));
    const std::string trash = VolumeTrashFolder(S(real), ::geteuid());
    QVERIFY(!trash.empty());
    TrashedFile t;
    // Passing the volume's top folder as third argument makes the note relative to it: what
    // remains after the top is "DCIM/100/IMG 1.JPG", with the blank encoded. Such a note still
    // holds when the volume is mounted elsewhere. The other tests pass an empty top.
    QCOMPARE(int(MoveIntoTrash(S(picture), trash, S(real), &t)), int(TrashOutcome::Trashed));
    QVERIFY(Read(QString::fromStdString(t.info)).contains("\nPath=DCIM/100/IMG%201.JPG\n"));
    QCOMPARE(Read(QString::fromStdString(t.file)), QByteArray("picture"));
}

void TestPictureFileOps::restoreFromTrash() {
    QTemporaryDir dir, trash;
    const QString picture = dir.filePath("beach.jpg");
    QVERIFY(Write(picture, "picture"));
    TrashedFile t;
    QCOMPARE(int(MoveIntoTrash(S(picture), S(trash.path()), {}, &t)), int(TrashOutcome::Trashed));

    // Something new under the old name stays; the trashed file stays in the trash.
    QVERIFY(Write(picture, "a new picture"));
    // Restoring obeys the same rule as renaming: a taken name is never replaced.
    QCOMPARE(RestoreFromTrash(t), EEXIST);
    QCOMPARE(Read(picture), QByteArray("a new picture"));
    QVERIFY(QFile::exists(QString::fromStdString(t.info)));

    QVERIFY(QFile::remove(picture));
    // The same record is used again after the refused attempt, so a failed restore must leave file
    // and note in place. Success removes both from the trash.
    QCOMPARE(RestoreFromTrash(t), 0);
    QCOMPARE(Read(picture), QByteArray("picture"));
    QCOMPARE(Entries(trash.filePath("files")), QStringList());
    QCOMPARE(Entries(trash.filePath("info")), QStringList());
}

void TestPictureFileOps::locationEditsRecordTheChange() {
    OutlineTree tree;
    const HTREEITEM item = tree.InsertItem("Beach");
    tree.SetItemData(item, std::make_unique<CItemData>("caption", "C:\\P\\old.jpg"));
    const HTREEITEM bare = tree.InsertItem("no record");
    int modified = 0;
    QList<LocationEditKind> told;
    // Two counters watch the edits: modified rises when the outline reports a change, and told
    // lists the kinds passed to the applied callback. Both must stay still when nothing is
    // changed.
    OutlineEdits outlineEdits(tree, [&] { ++modified; });
    LocationEdits edits(outlineEdits);
    edits.applied = [&](const LocationEdit& e) { told << e.kind; };

    // None of these disk paths exist. The edit changes the item and records what happened; the
    // file itself is moved by other code.
    const LocationEdit renamed =
        edits.PictureFileRenamed(item, "C:\\P\\new.jpg", {"/h/P/old.jpg", "/h/P/new.jpg", {}});
    QVERIFY(renamed.changed);
    QCOMPARE(renamed.oldLocation, std::string("C:\\P\\old.jpg"));
    QCOMPARE(renamed.newLocation, std::string("C:\\P\\new.jpg"));
    QCOMPARE(renamed.file.to, std::string("/h/P/new.jpg"));
    QCOMPARE(tree.GetItemData(item)->location, std::string("C:\\P\\new.jpg"));

    // Follows on from the rename, so the old location is now new.jpg. Only the location is
    // cleared: caption, item text and the number of items stay.
    const LocationEdit deleted = edits.PictureFileDeleted(
        item, {"/h/P/new.jpg", "/t/files/new.jpg", "/t/info/new.jpg.trashinfo"});
    QVERIFY(deleted.changed);
    QCOMPARE(deleted.oldLocation, std::string("C:\\P\\new.jpg"));
    QCOMPARE(deleted.file.trashInfo, std::string("/t/info/new.jpg.trashinfo"));
    QCOMPARE(tree.GetItemData(item)->location, std::string());
    QCOMPARE(tree.GetItemData(item)->caption, std::string("caption"));
    QCOMPARE(tree.GetItemText(item), std::string("Beach"));
    QCOMPARE(tree.GetCount(), std::size_t(2));
    QCOMPARE(modified, 2);

    // Nothing to change: no record, or an item that is gone.
    QVERIFY(!edits.PictureFileDeleted(bare, {}).changed);
    tree.DeleteItem(item);
    // The handle is used after its item was deleted, so the edit has to find out that the item is
    // gone before it touches the record.
    QVERIFY(!edits.PictureFileRenamed(item, "C:\\x.jpg", {}).changed);
    QCOMPARE(modified, 2);
    QCOMPARE(told, (QList<LocationEditKind>{LocationEditKind::RenamePictureFile,
                                            LocationEditKind::DeletePictureFile}));
    QCOMPARE(QString(LocationEditName(LocationEditKind::DeletePictureFile)),
             QStringLiteral("Delete Picture File"));
}

void TestPictureFileOps::formatMessage() {
    // The first inserted text itself contains "%s". If a template with %s marks were filled one
    // mark at a time from the start, the second value would land inside the first, giving "a
    // C:\b.jpg.jpg". Inserted text must not be scanned again.
    QCOMPARE(FormatMessage(1035, {"a %s.jpg", "C:\\b.jpg"}),
             QStringLiteral("Cannot rename picture file \"a %s.jpg\" to \"C:\\b.jpg\""));
    QCOMPARE(FormatMessage(1031, {"C:\\x.jpg"}),
             QStringLiteral("Delete picture file \"C:\\x.jpg\"?"));
}

// Runs without a GUI application object, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPictureFileOps)
#include "tst_picture_file_ops.moc"
