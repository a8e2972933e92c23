// The picture file commands of the outline pane on real files in a temporary folder, answered
// through the real choosers, dialog and message boxes: availability, the editing program,
// Copy, Delete into the trash, Rename with its checks, and the drive-letter override.
#include "AlbumoraTreeView.h"
#include "Drives.h"
#include "Ids.h"
#include "LocationEdit.h"
#include "MessageTypes.h"
#include "ModalDriver.h"
#include "PictureFileCommands.h"
#include "ProfileStore.h"
#include "Settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// True only when the file opened and took all the bytes. An existing file is emptied first, and
// the file is closed on return, so a test can use it at once.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives "(missing)" instead of an empty array, so a comparison tells
// a lost file from an empty one.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Paths go to the program as bytes in the file system's encoding, the form in which settings and
// locations are held here.
std::string S(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The drive form of a host path ("Z:\tmp\...").
std::string Location(const QString& host) {
    return HostPathToLocation(S(host));
}

// Lists hidden entries too, sorted by name. Comparing the whole list therefore also reveals a
// temporary or partly written file left behind.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The texts of the message boxes alone, in the order they appeared. The log holds other dialogs as
// well, so an index in this list can differ from the one in ModalDriver::Log().
QStringList Messages() {
    QStringList texts;
    for (const ModalRecord& r : ModalDriver::Log())
        if (r.kind == QLatin1String("message"))
            texts << r.text;
    return texts;
}

// Queues the answer for a coming message box. It has to be called before the command runs, since
// the command does not return while the box is open. Answers are used in the order they were
// queued.
void Press(int button) {
    ModalDriver::Answer([button](QWidget* m) { PressMessageBoxButton(m, button); });
}

// Read while the program's globals are set up, so XDG_DATA_HOME has to be in the environment
// before the test starts. cleanup deletes this folder after each test.
const QString kTrash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";

} // namespace

// Each test works on real files in its own temporary folder. The members are declared in the order
// they depend on each other: edits on the tree, location edits on outline edits, the pane on the
// tree.
class TestPictureFileCommands : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileStore> store_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<OutlineTree> tree_;
    std::unique_ptr<OutlineEdits> outlineEdits_;
    std::unique_ptr<LocationEdits> edits_;
    std::unique_ptr<CAlbumoraTreeView> pane_;
    // Counts the changes to the album since init. A command that leaves the album alone, such as
    // Edit or Copy, must leave it at 0.
    int modified_ = 0;
    QList<std::tuple<std::string, std::string, std::string>> pages_;
    // The item made by the last Select. StoredLocation reads its record, so Select has to come
    // first.
    HTREEITEM item_ = TVI_NONE;

    QString Path(const QString& name) const { return dir_->filePath(name); }
    // The record is attached before the item is selected, so the pane has something to show. The
    // page caused by this selection is then dropped, and pages_ holds only what the command itself
    // shows.
    HTREEITEM Select(const std::string& location) {
        item_ = tree_->InsertItem("Beach");
        tree_->SetItemData(item_, std::make_unique<CItemData>("By the sea", location));
        tree_->SelectItem(item_);
        pages_.clear();
        return item_;
    }
    // The location exactly as the tree stores it, with no conversion to a host path.
    std::string StoredLocation() const { return tree_->GetItemData(item_)->location; }
    // True means that the command was taken, not that it changed something: a cancelled chooser
    // gives true as well.
    bool Run(int id) { return pane_->RunCommand(id); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void availability_data();
    void availability();
    void specifyProgramShowsExecutables();
    void specifyProgramCancelled();
    void editStartsProgramWithPicture();
    void copyToFolder();
    void copyOverExistingFile();
    void copyIntoOwnFolderLeavesPictureWhole();
    void copyCancelled();
    void deleteIntoTrash();
    void deleteAnsweredNoOrCancel_data();
    void deleteAnsweredNoOrCancel();
    void deleteMissingFile();
    void aDriveNotInTheTableIsNamedAsStored();
    void renameDialogShowsOldName();
    void renameRefusals_data();
    void renameRefusals();
    void renameLetterCase();
    void renameOntoTakenName();
    void renameProgramFolderLocation();
    void renameWindowsFolder();
    void driveLetterOverride();
};

// Runs once, before the first init, because init already writes settings and they go to the
// current store.
void TestPictureFileCommands::initTestCase() {
    store_ = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
    ProfileStore::SetCurrent(store_.get());
}

// Builds from the tree upwards, as each object takes a reference to an earlier one. The log is
// cleared after the pane is up, so Messages covers this test alone.
void TestPictureFileCommands::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    tree_ = std::make_unique<OutlineTree>();
    modified_ = 0;
    // The callback runs for each change made through these edits, which is how the tests notice
    // that the album was modified.
    outlineEdits_ = std::make_unique<OutlineEdits>(*tree_, [this] { ++modified_; });
    edits_ = std::make_unique<LocationEdits>(*outlineEdits_);
    pane_ = std::make_unique<CAlbumoraTreeView>(*tree_);
    pane_->SetPictureFileEdits(edits_.get());
    pane_->SetPageShower([this](const std::string& t, const std::string& c, const std::string& l) {
        pages_.append({t, c, l});
    });
    pane_->show();
    ModalDriver::ClearLog();
    // The store lives for the whole run, so settings from an earlier test would carry over. The
    // editing program, the drive letter and the drive table are put back here.
    WriteProfileString("Settings", "PictureEditingProgram", nullptr);
    WriteProfileInt("Settings", "PictureDriveLetter", ' ');
    WriteProfileString("Drives", nullptr, nullptr);
}

void TestPictureFileCommands::cleanup() {
    // No dialog may have appeared without an answer waiting for it, and no queued answer may be
    // left. The second catches a message box that a test expected but that never came.
    QCOMPARE(ModalDriver::UnexpectedCount(), 0);
    QCOMPARE(ModalDriver::PendingAnswers(), 0);
    // The reverse of the order in init: the pane lets go of the edits and the tree before they are
    // destroyed, and the edits before the tree.
    pane_.reset();
    edits_.reset();
    outlineEdits_.reset();
    tree_.reset();
    dir_.reset();
    QDir(kTrash).removeRecursively();
}

// Copy, Delete and Rename need a location on a drive; Edit needs that and a program too. A web
// address or an empty location turns all four off.
void TestPictureFileCommands::availability_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("program");
    QTest::addColumn<bool>("local"); // Copy, Delete, Rename
    QTest::addColumn<bool>("edit");
    QTest::newRow("web, program") << "www.example.com/Pictures/a.jpg" << true << false << false;
    QTest::newRow("empty, program") << "" << true << false << false;
    // The test makes no such file, so the form of the location decides here and not whether the
    // picture exists.
    QTest::newRow("local, no program") << "C:\\Pictures\\a.jpg" << false << true << false;
    QTest::newRow("local, program") << "C:\\Pictures\\a.jpg" << true << true << true;
    QTest::newRow("nothing selected") << "(none)" << true << false << false;
}

void TestPictureFileCommands::availability() {
    QFETCH(QString, location);
    QFETCH(bool, program);
    QFETCH(bool, local);
    QFETCH(bool, edit);
    if (program)
        settings::SetPictureEditingProgram("/usr/bin/true");
    // "(none)" is a marker in the table and not a location: for that row no item is created and
    // the selection is empty.
    if (location == "(none)")
        tree_->SelectItem(TVI_NONE);
    else
        Select(location.toStdString());
    // Choosing the editing program needs no picture, so this command is enabled in every row.
    QVERIFY(pane_->IsCommandEnabled(ids::ID_FILE_SPECIFYEDITOR));
    QCOMPARE(pane_->IsCommandEnabled(ids::ID_FILE_EDITPICTURE), edit);
    QCOMPARE(pane_->IsCommandEnabled(ids::ID_FILE_COPYPICTURE), local);
    QCOMPARE(pane_->IsCommandEnabled(ids::ID_FILE_DELETEPICTURE), local);
    QCOMPARE(pane_->IsCommandEnabled(ids::ID_FILE_RENAMEPICTURE), local);
}

void TestPictureFileCommands::specifyProgramShowsExecutables() {
    QVERIFY(QDir(dir_->path()).mkdir("bin"));
    const QString program = Path("bin/photo editor"), notes = Path("bin/notes.txt"),
                  exe = Path("bin/paint.exe");
    QVERIFY(Write(program, "#!/bin/sh\n"));
    QVERIFY(Write(notes, "text"));
    // Has the ending of a Windows program but no execute permission, so the chooser must leave it
    // out. Only the file given ExeOwner below may be listed.
    QVERIFY(Write(exe, "not a program here"));
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
    QStringList listed;
    QString title;
    // Runs while the chooser is open. It reads the list first and picks the program last, because
    // answering closes the chooser.
    ModalDriver::Answer([&](QWidget* m) {
        auto* chooser = qobject_cast<QFileDialog*>(m);
        QVERIFY(chooser);
        title = chooser->windowTitle();
        chooser->setDirectory(Path("bin"));
        // The file system model knows all three files and the proxy on top of it decides which are
        // shown. The test waits on the first and reads the second.
        auto* files = chooser->findChild<QFileSystemModel*>();
        QVERIFY(files);
        QAbstractItemModel* shown = chooser->proxyModel();
        QVERIFY(shown);
        // Wait for the folder to be read, then take what the chooser shows of it.
        QTRY_VERIFY(files->rowCount(files->index(Path("bin"))) == 3);
        // The folder's index belongs to the source model and has to be mapped before the proxy can
        // count the rows below it.
        const QModelIndex folder = chooser->proxyModel()->mapFromSource(files->index(Path("bin")));
        for (int row = 0; row < shown->rowCount(folder); ++row)
            listed << shown->index(row, 0, folder).data().toString();
        AnswerFileDialog(m, {program});
    });
    QVERIFY(Run(ids::ID_FILE_SPECIFYEDITOR));
    QCOMPARE(title, QStringLiteral("Specify Picture Editing Program"));
    QCOMPARE(listed, QStringList{"photo editor"});
    QCOMPARE(QString::fromStdString(settings::GetPictureEditingProgram()), program);
    QCOMPARE(CPictureFileCommands::ProgramTypeName(), QStringLiteral("Program Files"));
}

void TestPictureFileCommands::specifyProgramCancelled() {
    settings::SetPictureEditingProgram("/usr/bin/gimp");
    // Cancelling is no error: the command still counts as run, and the program set before stays.
    ModalDriver::Answer([](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
    QVERIFY(Run(ids::ID_FILE_SPECIFYEDITOR));
    QCOMPARE(settings::GetPictureEditingProgram(), std::string("/usr/bin/gimp"));
}

void TestPictureFileCommands::editStartsProgramWithPicture() {
    QVERIFY(QDir(dir_->path()).mkpath("my editor"));
    QVERIFY(QDir(dir_->path()).mkpath("my pictures"));
    const QString program = Path("my editor/fake editor");
    QVERIFY(Write(program, "#!/bin/sh\n"
                           "out=\"$(dirname \"$0\")/result.txt\"\n"
                           "{ echo \"$#\"; printf '%s\\n' \"$1\"; pwd -P; } > \"$out.part\"\n"
                           "mv \"$out.part\" \"$out\"\n"));
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
    // Blanks, both kinds of quotes and $HOME would be changed or split by a shell. The name has to
    // reach the program unaltered.
    const QString picture = Path("my pictures/beach \"house\" 'a' $HOME.jpg");
    QVERIFY(Write(picture, "picture"));
    settings::SetPictureEditingProgram(S(program));
    Select(Location(picture));
    QVERIFY(Run(ids::ID_FILE_EDITPICTURE));
    const QString result = Path("my editor/result.txt");
    // The command does not wait for the editor to finish, so the test waits for its result, for at
    // most 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(result), 10000);
    const QStringList lines = QString::fromUtf8(Read(result)).split('\n');
    // One argument in all: the path was not split at its blanks.
    QCOMPARE(lines.value(0), QStringLiteral("1"));
    QCOMPARE(lines.value(1), picture);
    // The program starts in the picture's folder. The script's pwd -P resolves symbolic links, so
    // the expected path is resolved in the same way.
    QCOMPARE(lines.value(2), QDir(Path("my pictures")).canonicalPath());
    QCOMPARE(modified_, 0);
    QCOMPARE(StoredLocation(), Location(picture));
}

void TestPictureFileCommands::copyToFolder() {
    QVERIFY(QDir(dir_->path()).mkpath("backup copies"));
    const QString picture = Path("beach.jpg");
    QVERIFY(Write(picture, "the picture"));
    Select(Location(picture));
    QString title;
    ModalDriver::Answer([&](QWidget* m) {
        title = m->windowTitle();
        // The chooser picks a folder, and the copy keeps the picture's own file name in it.
        AnswerFileDialog(m, {Path("backup copies")});
    });
    QVERIFY(Run(ids::ID_FILE_COPYPICTURE));
    QCOMPARE(title, QStringLiteral("Copy Picture File to:"));
    QCOMPARE(Read(Path("backup copies/beach.jpg")), QByteArray("the picture"));
    // The original stays where it was and the item goes on pointing to it, so the album is not
    // modified.
    QCOMPARE(Read(picture), QByteArray("the picture"));
    QCOMPARE(modified_, 0);
    QCOMPARE(StoredLocation(), Location(picture));
    QCOMPARE(Messages(), QStringList());
}

void TestPictureFileCommands::copyOverExistingFile() {
    QVERIFY(QDir(dir_->path()).mkpath("to"));
    const QString picture = Path("beach.jpg");
    QVERIFY(Write(picture, "new"));
    // Longer than the new content, so if the copy wrote over the old file without shortening it,
    // the remaining bytes would show in the comparison.
    QVERIFY(Write(Path("to/beach.jpg"), "an old and longer picture"));
    Select(Location(picture));
    ModalDriver::Answer([&](QWidget* m) { AnswerFileDialog(m, {Path("to")}); });
    QVERIFY(Run(ids::ID_FILE_COPYPICTURE));
    QCOMPARE(Messages(), QStringList()); // replaced without asking
    QCOMPARE(Read(Path("to/beach.jpg")), QByteArray("new"));
    QCOMPARE(Entries(Path("to")), QStringList{"beach.jpg"});
}

// Source and target are the same file here. Opening the target for writing would empty the picture
// before it was read, so the copy has to be refused.
void TestPictureFileCommands::copyIntoOwnFolderLeavesPictureWhole() {
    QVERIFY(QDir(dir_->path()).mkpath("pics"));
    const QString picture = Path("pics/beach.jpg");
    QVERIFY(Write(picture, "the whole picture"));
    Select(Location(picture));
    ModalDriver::Answer([&](QWidget* m) { AnswerFileDialog(m, {Path("pics")}); });
    // Second in the queue: the first answer goes to the folder chooser, this one to the warning
    // that follows.
    Press(ids::IDOK);
    QVERIFY(Run(ids::ID_FILE_COPYPICTURE));
    QCOMPARE(Messages(),
             QStringList{QStringLiteral("Cannot copy picture file %1 to %2")
                             .arg(picture, Path("pics"))});
    QCOMPARE(ModalDriver::Log().last().icon, int(MsgIcon::Warning));
    QCOMPARE(Read(picture), QByteArray("the whole picture"));
    // The refusal must leave nothing else in the folder either, such as a half-made copy.
    QCOMPARE(Entries(Path("pics")), QStringList{"beach.jpg"});
}

void TestPictureFileCommands::copyCancelled() {
    const QString picture = Path("beach.jpg");
    QVERIFY(Write(picture, "picture"));
    Select(Location(picture));
    ModalDriver::Answer([](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
    QVERIFY(Run(ids::ID_FILE_COPYPICTURE));
    QCOMPARE(Messages(), QStringList());
    QCOMPARE(Entries(dir_->path()), QStringList{"beach.jpg"});
}

void TestPictureFileCommands::deleteIntoTrash() {
    const QString picture = Path("beach.jpg");
    QVERIFY(Write(picture, "picture"));
    Select(Location(picture));
    // Receives the record of the change. The callback fires during the command, so it is set
    // before Run.
    LocationEdit told;
    edits_->applied = [&](const LocationEdit& e) { told = e; };
    Press(IDYES);
    QVERIFY(Run(ids::ID_FILE_DELETEPICTURE));
    // The file as the desktop names it, not its drive form.
    QCOMPARE(Messages(), QStringList{QStringLiteral("Delete picture file \"%1\"?").arg(picture)});
    QCOMPARE(ModalDriver::Log().first().icon, int(MsgIcon::Question));
    // A question with three buttons. No and Cancel are covered by deleteAnsweredNoOrCancel.
    QCOMPARE(ModalDriver::Log().first().buttons, int(MsgButtons::YesNoCancel));
    QVERIFY(!QFile::exists(picture));
    // The desktop trash keeps the file under files and a note with the same name plus .trashinfo
    // under info. The note holds the original path, which is what the next check looks for.
    QCOMPARE(Read(kTrash + "/files/beach.jpg"), QByteArray("picture"));
    QVERIFY(Read(kTrash + "/info/beach.jpg.trashinfo").contains("/beach.jpg\n"));
    // The item stays, without its picture, and the pane shows it so.
    QVERIFY(tree_->IsValid(item_));
    QCOMPARE(StoredLocation(), std::string());
    QCOMPARE(tree_->GetItemData(item_)->caption, std::string("By the sea"));
    QCOMPARE(modified_, 1);
    // The item stays selected but has lost its location, so the pane has to show it once more.
    // Title and caption are unchanged.
    QCOMPARE(pages_.size(), 1);
    QCOMPARE(pages_.last(),
             std::make_tuple(std::string("Beach"), std::string("By the sea"), std::string()));
    // What the change recorded: where the file was and where it lies now.
    QCOMPARE(told.kind, LocationEditKind::DeletePictureFile);
    QCOMPARE(told.oldLocation, Location(picture));
    // Both file paths are host paths, while oldLocation is in drive form. With the trashInfo path
    // the record names the two files in the trash.
    QCOMPARE(told.file.from, S(picture));
    QCOMPARE(QString::fromStdString(told.file.to), kTrash + "/files/beach.jpg");
    QCOMPARE(QString::fromStdString(told.file.trashInfo), kTrash + "/info/beach.jpg.trashinfo");
    // The location is empty now, so the command turns itself off, as in the "empty" row of
    // availability.
    QVERIFY(!pane_->IsCommandEnabled(ids::ID_FILE_DELETEPICTURE));
}

void TestPictureFileCommands::deleteAnsweredNoOrCancel_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << IDNO;
    QTest::newRow("Cancel") << int(ids::IDCANCEL);
}

// No and Cancel have the same effect: the file, the location and the page stay, and nothing goes
// into the trash.
void TestPictureFileCommands::deleteAnsweredNoOrCancel() {
    QFETCH(int, answer);
    const QString picture = Path("beach.jpg");
    QVERIFY(Write(picture, "picture"));
    Select(Location(picture));
    Press(answer);
    QVERIFY(Run(ids::ID_FILE_DELETEPICTURE));
    QCOMPARE(Read(picture), QByteArray("picture"));
    QCOMPARE(StoredLocation(), Location(picture));
    QCOMPARE(modified_, 0);
    QVERIFY(pages_.isEmpty());
    QVERIFY(!QFileInfo::exists(kTrash + "/files/beach.jpg"));
}

void TestPictureFileCommands::aDriveNotInTheTableIsNamedAsStored() {
    // A card of the machine the album came from: no folder here, so the question names the
    // location as the album has it.
    Select("Q:\\DCIM\\beach.jpg");
    // init has emptied the drive table, so Q: leads to no folder. The question is still asked, and
    // answering No leaves the location as it was.
    Press(IDNO);
    QVERIFY(Run(ids::ID_FILE_DELETEPICTURE));
    QCOMPARE(Messages(), QStringList{"Delete picture file \"Q:\\DCIM\\beach.jpg\"?"});
    QCOMPARE(StoredLocation(), std::string("Q:\\DCIM\\beach.jpg"));
}

void TestPictureFileCommands::deleteMissingFile() {
    const QString picture = Path("gone.jpg");
    Select(Location(picture));
    // Two answers: Yes to the question, then OK to the warning that the file could not be deleted.
    // The file is never created, so the deletion has to fail.
    Press(IDYES);
    Press(ids::IDOK);
    QVERIFY(Run(ids::ID_FILE_DELETEPICTURE));
    // The second message. value gives an empty string when there is none, so the comparison fails
    // instead of reading past the end of the list.
    QCOMPARE(Messages().value(1),
             QStringLiteral("Cannot delete picture file \"%1\"").arg(picture));
    QCOMPARE(ModalDriver::Log().value(1).icon, int(MsgIcon::Warning));
    // After a failed deletion the item keeps its location: it is cleared only once the file is in
    // the trash.
    QCOMPARE(StoredLocation(), Location(picture));
    QCOMPARE(modified_, 0);
}

void TestPictureFileCommands::renameDialogShowsOldName() {
    const QString picture = Path("beach.jpg");
    QVERIFY(Write(picture, "picture"));
    Select(Location(picture));
    QString label, edit, title;
    bool focused = false;
    int dialogId = 0;
    // The dialog exists only while this function runs, so its texts are copied into locals and
    // compared after the command has returned.
    ModalDriver::Answer([&](QWidget* m) {
        title = m->windowTitle();
        dialogId = m->property("dialogId").toInt();
        label = qobject_cast<QLabel*>(FindControl(m, ids::IDC_RENAME_OLD_NAME))->text();
        auto* e = qobject_cast<QLineEdit*>(FindControl(m, ids::IDC_RENAME_NEW_NAME));
        edit = e->text();
        // Asks the dialog for its own focus widget, which does not depend on the window being the
        // active one.
        focused = m->focusWidget() == e;
        PressDialogButton(m, ids::IDCANCEL);
    });
    QVERIFY(Run(ids::ID_FILE_RENAMEPICTURE));
    QCOMPARE(title, QStringLiteral("Rename Picture File"));
    QCOMPARE(dialogId, ids::IDD_RENAME_FILE);
    QCOMPARE(label, QStringLiteral("beach.jpg"));
    QCOMPARE(edit, QStringLiteral("beach.jpg"));
    QVERIFY(focused);
    QCOMPARE(Entries(dir_->path()), QStringList{"beach.jpg"});
    QCOMPARE(modified_, 0);
}

void TestPictureFileCommands::renameRefusals_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank") << "   "
                           << "Filename must not be blank";
    QTest::newRow("unchanged") << "beach.jpg"
                               << "Filename must be changed";
    // Blanks at both ends are cut off before the comparison, so "  beach.jpg  " is the same name
    // as beach.jpg and is refused as unchanged.
    QTest::newRow("blanks at the ends") << "  beach.jpg  "
                                        << "Filename must be changed";
    // The typed backslash separates folders, so this names a file in a folder that does not exist
    // and the move fails. %1 stands for the test's folder, which is not known until the test runs.
    QTest::newRow("failed move")
        << "no such folder\\beach.jpg"
        << "Cannot rename picture file \"beach.jpg\" to \"%1/no such folder/beach.jpg\"";
}

// Three answers in order: the new name with OK, then OK on the warning, then Cancel. The third
// meets the same dialog again, because a refused name must not close it.
void TestPictureFileCommands::renameRefusals() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const QString picture = Path("beach.jpg");
    QVERIFY(Write(picture, "picture"));
    Select(Location(picture));
    const QString folder = dir_->path(); // the message names the new file as the desktop does
    bool stillOpen = false, focused = false, selected = false;
    ModalDriver::Answer([&](QWidget* m) {
        SetControlText(m, ids::IDC_RENAME_NEW_NAME, typed);
        PressDialogButton(m, ids::IDOK);
    });
    Press(ids::IDOK);
    ModalDriver::Answer([&](QWidget* m) {
        stillOpen = m->isVisible() && m->property("dialogId").toInt() == ids::IDD_RENAME_FILE;
        auto* e = qobject_cast<QLineEdit*>(FindControl(m, ids::IDC_RENAME_NEW_NAME));
        focused = m->focusWidget() == e;
        // The whole name is selected, so the user can type a new one straight over it.
        selected = e->selectedText() == e->text();
        PressDialogButton(m, ids::IDCANCEL);
    });
    QVERIFY(Run(ids::ID_FILE_RENAMEPICTURE));
    // Only one row has a %1 to fill; the other messages are compared as they stand.
    QCOMPARE(Messages(), QStringList{message.contains("%1") ? message.arg(folder) : message});
    // Record 0 of the log is the rename dialog and record 1 the warning. Counted by Messages the
    // same warning is number 0.
    QCOMPARE(ModalDriver::Log().value(1).icon, int(MsgIcon::Warning));
    QVERIFY(stillOpen);
    QVERIFY(focused);
    QVERIFY(selected);
    QCOMPARE(Entries(dir_->path()), QStringList{"beach.jpg"});
    QCOMPARE(StoredLocation(), Location(picture));
    QCOMPARE(modified_, 0);
    QVERIFY(pages_.isEmpty());
}

// A change of letter case alone counts as a new name, so beach.jpg may become Beach.JPG. The
// blanks typed around it are dropped.
void TestPictureFileCommands::renameLetterCase() {
    const QString picture = Path("beach.jpg");
    QVERIFY(Write(picture, "picture"));
    Select(Location(picture));
    LocationEdit told;
    edits_->applied = [&](const LocationEdit& e) { told = e; };
    ModalDriver::Answer([&](QWidget* m) {
        SetControlText(m, ids::IDC_RENAME_NEW_NAME, " Beach.JPG ");
        PressDialogButton(m, ids::IDOK);
    });
    QVERIFY(Run(ids::ID_FILE_RENAMEPICTURE));
    QCOMPARE(Messages(), QStringList());
    // A single entry: the file was renamed, with no copy left under the old spelling.
    QCOMPARE(Entries(dir_->path()), QStringList{"Beach.JPG"});
    QCOMPARE(Read(Path("Beach.JPG")), QByteArray("picture"));
    QCOMPARE(StoredLocation(), Location(Path("Beach.JPG")));
    QCOMPARE(modified_, 1);
    QCOMPARE(pages_.size(), 1);
    // The third part of a page is its location, so the pane was shown the item with its new one.
    QCOMPARE(std::get<2>(pages_.last()), Location(Path("Beach.JPG")));
    QCOMPARE(told.kind, LocationEditKind::RenamePictureFile);
    // The record keeps both names as host paths, while the item's location is in drive form.
    QCOMPARE(told.file.from, S(picture));
    QCOMPARE(told.file.to, S(Path("Beach.JPG")));
}

// A plain rename on a POSIX system silently replaces an existing file. The command must refuse
// instead, and both files are read afterwards to prove that neither was touched.
void TestPictureFileCommands::renameOntoTakenName() {
    const QString picture = Path("beach.jpg");
    QVERIFY(Write(picture, "mine"));
    QVERIFY(Write(Path("sunset.jpg"), "another picture"));
    Select(Location(picture));
    ModalDriver::Answer([&](QWidget* m) {
        SetControlText(m, ids::IDC_RENAME_NEW_NAME, "sunset.jpg");
        PressDialogButton(m, ids::IDOK);
    });
    Press(ids::IDOK);
    ModalDriver::Answer([](QWidget* m) { PressDialogButton(m, ids::IDCANCEL); });
    QVERIFY(Run(ids::ID_FILE_RENAMEPICTURE));
    QCOMPARE(Messages(),
             QStringList{QStringLiteral("Cannot rename picture file \"beach.jpg\" to "
                                        "\"%1\"")
                             .arg(Path("sunset.jpg"))});
    QCOMPARE(Read(picture), QByteArray("mine"));
    QCOMPARE(Read(Path("sunset.jpg")), QByteArray("another picture"));
    QCOMPARE(StoredLocation(), Location(picture));
    QCOMPARE(modified_, 0);
}

void TestPictureFileCommands::renameProgramFolderLocation() {
    // "..\" stands for the program's folder: the test program's own.
    QTemporaryDir here(QCoreApplication::applicationDirPath() + "/pictures-XXXXXX");
    // Only the last part of the path, so the location reads "..\", the folder's name and then
    // "\beach.jpg".
    const QString folder = QFileInfo(here.path()).fileName();
    QVERIFY(Write(here.filePath("beach.jpg"), "picture"));
    Select("..\\" + folder.toStdString() + "\\beach.jpg");
    ModalDriver::Answer([&](QWidget* m) {
        SetControlText(m, ids::IDC_RENAME_NEW_NAME, "sea.jpg");
        PressDialogButton(m, ids::IDOK);
    });
    QVERIFY(Run(ids::ID_FILE_RENAMEPICTURE));
    QCOMPARE(Read(here.filePath("sea.jpg")), QByteArray("picture"));
    // The full path, no longer the program-folder form.
    QCOMPARE(StoredLocation(), Location(here.filePath("sea.jpg")));
    // The second and third characters are a colon and a backslash, so the location now starts with
    // a drive letter.
    QVERIFY(StoredLocation().substr(1, 2) == ":\\");
}

void TestPictureFileCommands::renameWindowsFolder() {
    // A folder written on Windows ("Zürich" in Windows-1252) names the UTF-8 folder here; the
    // new location is UTF-8 throughout.
    const QString folder = Path(QString::fromUtf8("Z\xC3\xBCrich"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(Write(folder + "/a.jpg", "picture"));
    std::string location = Location(folder + "/a.jpg");
    // Finds the folder's name in its UTF-8 form, where the ü takes two bytes. That makes seven
    // bytes to replace.
    const std::size_t at = location.find("Z\xC3\xBCrich");
    QVERIFY(at != std::string::npos);
    // Seven bytes become six, as ü is the single byte FC in Windows-1252. The location no longer
    // matches the folder's name on disk byte for byte.
    location.replace(at, 7, "Z\xFCrich");
    Select(location);
    ModalDriver::Answer([&](QWidget* m) {
        SetControlText(m, ids::IDC_RENAME_NEW_NAME, QString::fromUtf8("B\xC3\xA4r.jpg"));
        PressDialogButton(m, ids::IDOK);
    });
    QVERIFY(Run(ids::ID_FILE_RENAMEPICTURE));
    QCOMPARE(Messages(), QStringList());
    QCOMPARE(Read(folder + QString::fromUtf8("/B\xC3\xA4r.jpg")), QByteArray("picture"));
    // Compared as bytes: the folder part must have gone back to the UTF-8 name on disk, with the
    // new file name in UTF-8 as well.
    QCOMPARE(QByteArray::fromStdString(StoredLocation()),
             QByteArray::fromStdString(Location(folder + QString::fromUtf8("/B\xC3\xA4r.jpg"))));
}

// Runs all four file commands in turn on one item, so each works on what the one before it left:
// after the rename, Delete acts on sea.jpg.
void TestPictureFileCommands::driveLetterOverride() {
    // Pictures written on drive Q: now live on drive P:, the test's folder.
    QVERIFY(WriteProfileString("Drives", "P", S(dir_->path()).c_str()));
    QVERIFY(WriteProfileInt("Settings", "PictureDriveLetter", 'P'));
    QVERIFY(QDir(dir_->path()).mkpath("copies"));
    QVERIFY(QDir(dir_->path()).mkpath("editor"));
    const QString program = Path("editor/edit");
    // Writes just its first argument, without a line end, so the content can be compared with the
    // path directly. The rename at the end makes sure that the waiting test never reads a
    // half-written file.
    QVERIFY(Write(program, "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/got.part\"\n"
                           "mv \"$(dirname \"$0\")/got.part\" \"$(dirname \"$0\")/got\"\n"));
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
    settings::SetPictureEditingProgram(S(program));
    QVERIFY(Write(Path("beach.jpg"), "picture"));
    // The override changes Q:\beach.jpg to P:\beach.jpg, and the drive table maps P to the test's
    // folder. The stored location itself still says Q.
    Select("Q:\\beach.jpg");

    QVERIFY(Run(ids::ID_FILE_EDITPICTURE));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Path("editor/got")), 10000);
    // The editor was given the host path, with both the override and the drive table applied.
    QCOMPARE(Read(Path("editor/got")), QFile::encodeName(Path("beach.jpg")));

    ModalDriver::Answer([&](QWidget* m) { AnswerFileDialog(m, {Path("copies")}); });
    QVERIFY(Run(ids::ID_FILE_COPYPICTURE));
    QCOMPARE(Read(Path("copies/beach.jpg")), QByteArray("picture"));

    ModalDriver::Answer([&](QWidget* m) {
        SetControlText(m, ids::IDC_RENAME_NEW_NAME, "sea.jpg");
        PressDialogButton(m, ids::IDOK);
    });
    QVERIFY(Run(ids::ID_FILE_RENAMEPICTURE));
    QCOMPARE(Read(Path("sea.jpg")), QByteArray("picture"));
    // Renaming stores the place where the file was really found, so the item now names drive P
    // instead of Q.
    QCOMPARE(StoredLocation(), std::string("P:\\sea.jpg"));

    Press(IDYES);
    QVERIFY(Run(ids::ID_FILE_DELETEPICTURE));
    // The only message of the whole test, so copying and renaming went through without a warning.
    // It names the host path, because P: is in the table.
    QCOMPARE(Messages(), QStringList{"Delete picture file \"" + Path("sea.jpg") + "\"?"});
    QVERIFY(!QFile::exists(Path("sea.jpg")));
    QCOMPARE(Read(kTrash + "/files/sea.jpg"), QByteArray("picture"));
    QCOMPARE(StoredLocation(), std::string());
}

QTEST_MAIN(TestPictureFileCommands)
#include "tst_picture_file_commands.moc"
