// Import Pictures as the user meets it in the outline pane: the file chooser and its filter, the
// option dialog and its box, where the items go, their titles and records, the settings kept
// after each answer, and selections of any size.
#include "../document/OutlineNotation.h"
#include "AlbumoraTreeView.h"
#include "Dialog.h"
#include "Ids.h"
#include "ImportPicturesDialog.h"
#include "ModalDriver.h"
#include "OutlinePaneFixture.h"
#include "OutlineEdits.h"
#include "PictureImport.h"
#include "ProfileStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace notation;

namespace {

// What the chooser showed.
struct ChooserSeen {
    QString title;
    bool multiple = false;
    QStringList filters;
    // Stays 0 when the dialog has no such list.
    int selectedFilter = 0; // 1-based
};

// Makes the answer to the file chooser; an empty list of paths presses Cancel. The lambda runs
// later, when the dialog is open, so it copies the paths and the index. Of seen it copies only the
// pointer, so the record must live until the command has returned.
ModalDriver::AnswerFn Chooser(const QStringList& paths, int filterIndex, ChooserSeen* seen) {
    return [=](QWidget* m) {
        auto* chooser = qobject_cast<QFileDialog*>(m);
        if (seen && chooser) {
            seen->title = chooser->windowTitle();
            // ExistingFiles is the mode that lets the user mark several files.
            seen->multiple = chooser->fileMode() == QFileDialog::ExistingFiles;
            seen->filters = chooser->nameFilters();
            // The type list shows the names without their patterns.
            if (auto* types = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                seen->selectedFilter = types->currentIndex() + 1;
        }
        if (paths.isEmpty())
            chooser->reject();
        else
            AnswerFileDialog(m, paths, filterIndex);
    };
}

// What the option dialog showed, and how it was answered: "on", "off", "shown" (OK with the
// box as it opened) or "cancel".
struct OptionsSeen {
    // Every field keeps its false or empty value when the box is not found, so a missing control
    // fails the tests that expect it enabled.
    bool enabled = false;
    bool checked = false;
    QString text;
    QString title;
    // "Use file names as titles"
    bool namesEnabled = false;
    bool namesChecked = false;
    QString namesText;
    bool namesBelowIndent = false;
    bool namesWhole = false; // inside the dialog, clear of its buttons
};

// names: "on" or "off" sets the second box, anything else leaves it as it opened.
ModalDriver::AnswerFn Options(const QString& answer, OptionsSeen* seen,
                              const QString& names = QString()) {
    // What the dialog shows is recorded before anything is pressed or set, so seen tells how it
    // opened and not how it was answered.
    return [=](QWidget* m) {
        auto* box = qobject_cast<QAbstractButton*>(FindControl(m, ids::IDC_IMPORT_INDENT));
        auto* namesBox =
            qobject_cast<QAbstractButton*>(FindControl(m, ids::IDC_IMPORT_FILE_NAMES));
        if (seen && box) {
            seen->enabled = box->isEnabled();
            seen->checked = box->isChecked();
            seen->text = box->text();
            seen->title = m->windowTitle();
        }
        if (seen && box && namesBox) {
            seen->namesEnabled = namesBox->isEnabled();
            seen->namesChecked = namesBox->isChecked();
            seen->namesText = namesBox->text();
            seen->namesBelowIndent = namesBox->geometry().top() >= box->geometry().bottom();
            const QWidget* ok = FindControl(m, ids::IDOK);
            // The box must lie wholly within the dialog and end above the OK button. A missing
            // button counts as failure.
            seen->namesWhole = m->rect().contains(namesBox->geometry()) && ok &&
                               namesBox->geometry().bottom() < ok->geometry().top();
        }
        if (answer == QLatin1String("cancel")) {
            PressDialogButton(m, ids::IDCANCEL);
            return;
        }
        // "shown" leaves the first box alone, which suits the rows where it is disabled and the
        // stored value decides.
        if (answer != QLatin1String("shown"))
            SetControlChecked(m, ids::IDC_IMPORT_INDENT, answer == QLatin1String("on"));
        if (names == QLatin1String("on") || names == QLatin1String("off"))
            SetControlChecked(m, ids::IDC_IMPORT_FILE_NAMES, names == QLatin1String("on"));
        PressDialogButton(m, ids::IDOK);
    };
}

} // namespace

// A test queues its answers first and then runs the command, which opens the dialogs one after the
// other and returns when the last is closed. Answers are used up in the order queued, so the
// chooser's comes before that of the options. cleanup then checks that dialogs and answers
// matched.
class TestImportPictures : public fixture::OutlinePaneTest {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void alwaysAvailable();
    void placements_data();
    void placements();
    void theChooser();
    void cancelInTheChooserKeepsNothing();
    void cancelInTheOptionsStillKeepsTheFilter();
    void aSelectionOfAnySize();
    void fileNamesAsTitles();
    void filesNoDriveHoldsAreNotTaken();
    void helpSections();

private:
    OutlineTree& Tree() { return *outline; }
    // Makes the files (in this order) in a fresh folder under the home folder.
    QStringList Files(const QStringList& names);
    // The folder's location in drive form.
    QString Location() const {
        // Drive C stands for the home folder, so Import.abc123 directly below it becomes
        // C:\Import.abc123. With no folder in between, there is no slash to turn around.
        return QStringLiteral("C:\\") + QDir::home().relativeFilePath(dir->path());
    }
    // -1 means that nothing is stored, which keeps it apart from a stored 0.
    int Stored(const char* name) { return store->GetProfileInt("Settings", name, -1); }

    // Made new for each test and dropped in cleanup, which deletes the pictures with it.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestImportPictures::initTestCase() {
    OpenStore();
}

void TestImportPictures::init() {
    // The folder has to be under the home folder, because Location works out the drive form from
    // there. The X's are replaced by random characters.
    dir = std::make_unique<QTemporaryDir>(QDir::home().filePath(QStringLiteral("Import.XXXXXX")));
    QVERIFY(dir->isValid());
    MakePane(false);
}

void TestImportPictures::cleanup() {
    // The pane goes first, while the files its items point to still exist.
    DropPane();
    dir.reset();
    // An answer left over means that a dialog the test counted on never opened; the next check
    // catches one that opened without being expected. So each test also proves how many dialogs
    // came up.
    QCOMPARE(ModalDriver::PendingAnswers(), 0);
    QCOMPARE(ModalDriver::UnexpectedCount(), 0);
}

QStringList TestImportPictures::Files(const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) {
        // The files stay empty: the import goes by their names and does not need a real picture.
        QFile file(dir->filePath(name));
        // One file that cannot be made empties the whole list. Chooser would take that for Cancel,
        // so placements compares the count before it goes on.
        if (!file.open(QIODevice::WriteOnly))
            return {};
        paths << file.fileName();
    }
    return paths;
}

void TestImportPictures::alwaysAvailable() {
    // Three states are tried: an empty outline, one with a selected item, and one with items but
    // none selected.
    QVERIFY(view->IsCommandEnabled(ids::ID_OUTLINE_IMPORT));
    Build(Tree(), "*A");
    QVERIFY(view->IsCommandEnabled(ids::ID_OUTLINE_IMPORT));
    Tree().SelectItem(TVI_NONE);
    QVERIFY(view->IsCommandEnabled(ids::ID_OUTLINE_IMPORT));
}

void TestImportPictures::placements_data() {
    // In this notation * marks the selected item, + an expanded one, and brackets hold the
    // children: "+*S[S1] T" is S, selected and open, with the child S1, followed by T.
    QTest::addColumn<QString>("outline");
    QTest::addColumn<int>("storedIndent");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("boxEnabled");
    QTest::addColumn<bool>("boxChecked");
    QTest::addColumn<QString>("after"); // %1: the folder's host path
    QTest::addColumn<int>("indentAfter");
    // The three names are in the order expected after sorting. The star is on the first, because
    // the import selects it. One arg call fills in all the %1 marks.
    const QString pictures = QStringLiteral("*%1/A.jpg %1/b.JPG %1/c.gif");
    QTest::newRow("empty outline: top level, box disabled")
        << "" << 1 << "shown" << false << true << pictures << 1;
    // A disabled box still shows the stored value, and OK leaves that value as it was.
    QTest::newRow("empty outline, box stored off")
        << "" << 0 << "shown" << false << false << pictures << 0;
    QTest::newRow("collapsed, box on: after its children, opened")
        << "*S[S1] T" << 1 << "shown" << true << true << "+S[S1 " + pictures + "] T" << 1;
    // On an open item the user has no choice: the stored value shows in the disabled box and
    // decides. The next row has the same outline with 0 stored, and there the pictures land
    // between S and T.
    QTest::newRow("expanded: box disabled, stored on decides")
        << "+*S[S1] T" << 1 << "shown" << false << true << "+S[S1 " + pictures + "] T" << 1;
    QTest::newRow("expanded: box disabled, stored off decides")
        << "+*S[S1] T" << 0 << "shown" << false << false << "+S[S1] " + pictures + " T" << 0;
    // The answer overrides the stored 1 and is itself stored, so the value afterwards is 0.
    QTest::newRow("box off: after the item, before its next sibling")
        << "*S T" << 1 << "off" << true << true << "S " + pictures + " T" << 0;
    // S had no children; it gets the pictures as its first ones and is opened, so that they show.
    QTest::newRow("box on, stored off")
        << "*S T" << 0 << "on" << true << false << "+S[" + pictures + "] T" << 1;
    QTest::newRow("nothing selected: the end of the top level")
        << "S[S1] T" << 1 << "shown" << false << true << "S[S1] T " + pictures << 1;
}

void TestImportPictures::placements() {
    QFETCH(QString, outline);
    QFETCH(int, storedIndent);
    QFETCH(QString, answer);
    QFETCH(bool, boxEnabled);
    QFETCH(bool, boxChecked);
    QFETCH(QString, after);
    QFETCH(int, indentAfter);
    Build(Tree(), outline);
    store->WriteProfileInt("Settings", "Indent", storedIndent);
    // Chosen in this order, created sorted without regard to case.
    const QStringList paths = Files({"b.JPG", "A.jpg", "c.gif"});
    QCOMPARE(paths.size(), 3);
    OptionsSeen seen;
    // Both answers must be queued before the command runs, since RunCommand returns only after the
    // dialogs are closed.
    ModalDriver::Answer(Chooser(paths, 0, nullptr));
    ModalDriver::Answer(Options(answer, &seen));
    QVERIFY(view->RunCommand(ids::ID_OUTLINE_IMPORT));
    QCOMPARE(ModalDriver::Log().size(), 2);
    // The second dialog of the run, after the chooser.
    QCOMPARE(ModalDriver::Log().at(1).dialogId, ids::IDD_IMPORT_PICTURES);
    QCOMPARE(seen.title, QStringLiteral("Import Pictures"));
    QCOMPARE(seen.text, QStringLiteral("Indent pictures below selected item?"));
    QCOMPARE(seen.enabled, boxEnabled);
    QCOMPARE(seen.checked, boxChecked);
    QCOMPARE(Describe(Tree()), after.arg(dir->path()));
    QCOMPARE(Stored("Indent"), indentAfter);
    // Three new items count as one change of the document.
    QCOMPARE(modified, 1);
    // Titles are the whole path as the desktop writes it, locations the drive form; the first
    // item shows in the view.
    const HTREEITEM first = Tree().GetSelectedItem();
    QCOMPARE(QString::fromStdString(Tree().GetItemText(first)), dir->path() + "/A.jpg");
    const CItemData* record = Tree().GetItemData(first);
    QVERIFY(record);
    // For example C:\Import.abc123\A.jpg, while the title of the same item is the path with
    // slashes.
    QCOMPARE(QString::fromStdString(record->location), Location() + "\\A.jpg");
    QVERIFY(record->caption.empty());
    QCOMPARE(view->currentIndex(), view->IndexOf(first));
    // Being the current row is not enough: some part of it must lie in the visible area.
    QVERIFY(view->viewport()->rect().intersects(view->visualRect(view->currentIndex())));
}

void TestImportPictures::theChooser() {
    // The stored entry and the one chosen below differ, 2 and 4, so a test of one cannot pass by
    // reading the other.
    store->WriteProfileInt("Settings", "FilterIndex", 2);
    const QStringList paths = Files({"x.gif"});
    ChooserSeen seen;
    ModalDriver::Answer(Chooser(paths, 4, &seen));
    ModalDriver::Answer(Options("shown", nullptr));
    view->RunCommand(ids::ID_OUTLINE_IMPORT);
    QCOMPARE(seen.title, QStringLiteral("Import Pictures"));
    QVERIFY(seen.multiple);
    QCOMPARE(seen.filters.size(), 8);
    QVERIFY(seen.filters.first().startsWith(QLatin1String("JPEG Files (*.jpg)")));
    QVERIFY(seen.filters.at(6).startsWith(QLatin1String("All Files (*.*)")));
    // The eighth entry takes every picture kind of the others, .jpeg, and today's kinds.
    QVERIFY2(seen.filters.last().startsWith(QLatin1String("All Picture Files (")),
             qPrintable(seen.filters.last()));
    for (const char* ext :
         {"jpg", "gif", "bmp", "png", "wmf", "emf", "jpeg", "webp", "avif", "heic", "heif"}) {
        // Builds a pattern that takes both cases of every letter: gif gives *.[gG][iI][fF].
        QString bracketed = QStringLiteral("*.");
        for (QChar c : QString::fromLatin1(ext))
            bracketed += QStringLiteral("[%1%2]").arg(c, c.toUpper());
        // Splitting at blanks and parentheses leaves whole patterns to compare, so a longer
        // pattern that merely contains this one does not count.
        QVERIFY2(seen.filters.last().split(QRegularExpression(QStringLiteral("[ ()]")))
                     .contains(bracketed),
                 ext);
    }
    QCOMPARE(seen.selectedFilter, 2);   // the stored entry
    QCOMPARE(Stored("FilterIndex"), 4); // the entry chosen last
    QCOMPARE(Describe(Tree()), QStringLiteral("*%1/x.gif").arg(dir->path()));

    // 1 to 8 open on their entry; 0, the default (never chosen), opens on "All Picture Files".
    for (int stored = 0; stored <= 8; ++stored) {
        store->WriteProfileInt("Settings", "FilterIndex", stored);
        // Each round is cancelled, so the loop adds no items and needs no answer for the option
        // dialog.
        ModalDriver::Answer(Chooser({}, 0, &seen));
        view->RunCommand(ids::ID_OUTLINE_IMPORT);
        // A stored 5 opens on the fifth entry, a stored 0 on the eighth.
        QCOMPARE(seen.selectedFilter, stored == 0 ? 8 : stored);
    }
    // Chosen, the eighth entry is kept as 8.
    ModalDriver::Answer(Chooser(Files({"y.jpeg"}), 8, nullptr));
    ModalDriver::Answer(Options("shown", nullptr));
    view->RunCommand(ids::ID_OUTLINE_IMPORT);
    QCOMPARE(Stored("FilterIndex"), 8);
}

void TestImportPictures::cancelInTheChooserKeepsNothing() {
    Build(Tree(), "*A");
    store->WriteProfileInt("Settings", "FilterIndex", 5);
    ModalDriver::Answer(Chooser({}, 0, nullptr));
    view->RunCommand(ids::ID_OUTLINE_IMPORT);
    QCOMPARE(ModalDriver::Log().size(), 1); // no option dialog
    // The stored entry stays because the chooser was not accepted.
    QCOMPARE(Stored("FilterIndex"), 5);
    QCOMPARE(Describe(Tree()), QStringLiteral("*A"));
    QCOMPARE(modified, 0);
}

void TestImportPictures::cancelInTheOptionsStillKeepsTheFilter() {
    Build(Tree(), "*A");
    store->WriteProfileInt("Settings", "FilterIndex", 1);
    store->WriteProfileInt("Settings", "Indent", 1);
    ModalDriver::Answer(Chooser(Files({"a.png"}), 4, nullptr));
    ModalDriver::Answer(Options("cancel", nullptr));
    view->RunCommand(ids::ID_OUTLINE_IMPORT);
    // Accepting the chooser stores its entry at once, 4 in place of 1, and cancelling the second
    // dialog does not take that back.
    QCOMPARE(Stored("FilterIndex"), 4);
    QCOMPARE(Stored("Indent"), 1);
    QCOMPARE(Describe(Tree()), QStringLiteral("*A"));
    QCOMPARE(modified, 0);
}

void TestImportPictures::aSelectionOfAnySize() {
    // Far more than a 5000-character result would hold.
    QStringList names;
    // Each name is 76 characters long, so 80 of them with 79 blanks between make 6159, above the
    // 6000 checked below.
    const QString name = QStringLiteral(
        "Summer holiday at the seaside with the whole family, picture number %1.jpg");
    // Made from 79 down to 0, so the selection arrives in reverse and the order found later must
    // come from the import's sorting.
    for (int i = 79; i >= 0; --i)
        names << name.arg(i, 4, 10, QLatin1Char('0'));
    const QStringList paths = Files(names);
    QCOMPARE(paths.size(), 80);
    QVERIFY(names.join(QLatin1Char(' ')).size() > 6000);
    ModalDriver::Answer(Chooser(paths, 0, nullptr));
    ModalDriver::Answer(Options("shown", nullptr));
    view->RunCommand(ids::ID_OUTLINE_IMPORT);
    QCOMPARE(Tree().GetCount(), std::size_t(80));
    int i = 0;
    // The numbers are padded to four digits, so sorting by name is also sorting by number, and i
    // can count along with the siblings.
    for (HTREEITEM item = Tree().GetRootItem(); item; item = Tree().GetNextSiblingItem(item), ++i)
        QCOMPARE(QString::fromStdString(Tree().GetItemText(item)),
                 dir->path() + QLatin1Char('/') + name.arg(i, 4, 10, QLatin1Char('0')));
    QCOMPARE(modified, 1);
    // The pane shows them all, the first selected.
    QCOMPARE(view->model()->rowCount(), 80);
    QCOMPARE(view->currentIndex(), view->IndexOf(Tree().GetRootItem()));
    QCOMPARE(Tree().GetSelectedItem(), Tree().GetRootItem());
}

void TestImportPictures::fileNamesAsTitles() {
    // The names cover a blank, an extension in capitals, a letter outside ASCII, and first letters
    // of either case for the sorting.
    const QStringList paths = Files({"beach panorama.jpg", "Family 07.JPEG", "Caf\u00e9.gif"});
    QCOMPARE(paths.size(), 3);
    // Never chosen: the box opens clear, below the first, whole inside the dialog.
    OptionsSeen seen;
    ModalDriver::Answer(Chooser(paths, 8, nullptr));
    // "shown" leaves the indent box as it opened; the last argument sets the second box.
    ModalDriver::Answer(Options("shown", &seen, QStringLiteral("on")));
    view->RunCommand(ids::ID_OUTLINE_IMPORT);
    QCOMPARE(seen.namesText, QStringLiteral("Use file names as titles"));
    QVERIFY(seen.namesEnabled);
    QVERIFY(!seen.namesChecked);
    QVERIFY(seen.namesBelowIndent);
    QVERIFY(seen.namesWhole);
    // The extension is cut whatever its case and the rest of the name is kept, in an order that
    // ignores case: beach, Café, Family.
    QCOMPARE(Describe(Tree()), QStringLiteral("*beach panorama Caf\u00e9 Family 07"));
    QCOMPARE(Stored("UseFileNamesAsTitles"), 1);
    // The location is the drive form as ever.
    const CItemData* record = Tree().GetItemData(Tree().GetSelectedItem());
    // Only the title is shortened. The location keeps the extension, as it has to lead to the
    // file.
    QCOMPARE(QString::fromStdString(record->location), Location() + "\\beach panorama.jpg");

    // The next import opens with the box as it was left; cleared, the whole paths come back.
    Tree().DeleteAllItems();
    ModalDriver::Answer(Chooser(paths.mid(0, 1), 1, nullptr));
    ModalDriver::Answer(Options("shown", &seen, QStringLiteral("off")));
    view->RunCommand(ids::ID_OUTLINE_IMPORT);
    // The box opens checked because the import before stored 1.
    QVERIFY(seen.namesChecked);
    QCOMPARE(Describe(Tree()), QStringLiteral("*%1/beach panorama.jpg").arg(dir->path()));
    QCOMPARE(Stored("UseFileNamesAsTitles"), 0);

    // Cancelled, nothing is kept.
    store->WriteProfileInt("Settings", "UseFileNamesAsTitles", 1);
    ModalDriver::Answer(Chooser(paths.mid(0, 1), 1, nullptr));
    ModalDriver::Answer(Options("cancel", nullptr, QStringLiteral("off")));
    view->RunCommand(ids::ID_OUTLINE_IMPORT);
    QCOMPARE(Stored("UseFileNamesAsTitles"), 1);
    // Set back to 0, so that an import run after this test gives whole paths as titles again.
    store->WriteProfileInt("Settings", "UseFileNamesAsTitles", 0);
}

void TestImportPictures::filesNoDriveHoldsAreNotTaken() {
    // No drive for the home folder nor for the root: the files have no drive form.
    store->WriteProfileString("Drives", "C", "");
    // Z stands for the root, which holds every path, so clearing C alone would still leave the
    // file a drive form.
    store->WriteProfileString("Drives", "Z", "");
    Build(Tree(), "*A");
    ModalDriver::Answer(Chooser(Files({"a.jpg"}), 1, nullptr));
    view->RunCommand(ids::ID_OUTLINE_IMPORT);
    // The drives are put back before the checks, because a failed check leaves the function at
    // once and the tests after it would run without them.
    store->WriteProfileString("Drives", "C", QDir::homePath().toStdString());
    store->WriteProfileString("Drives", "Z", "/");
    QCOMPARE(ModalDriver::Log().size(), 1); // nothing to ask about
    QCOMPARE(Describe(Tree()), QStringLiteral("*A"));
    QCOMPARE(modified, 0);
    // The filter entry is kept all the same, since the chooser itself was accepted.
    QCOMPARE(Stored("FilterIndex"), 1);
}

void TestImportPictures::helpSections() {
    QFile help(QStringLiteral(ALBUMORA_TEST_DATA "/../../docs/help/albumora.html"));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());
    // Both the command and the dialog must lead to a section of the help page, found by its id,
    // such as context- followed by the number.
    for (int context : {ids::HelpContextOfCommand(ids::ID_OUTLINE_IMPORT),
                        ids::HelpContextOfDialog(ids::IDD_IMPORT_PICTURES)})
        QVERIFY2(text.contains(QStringLiteral("id=\"context-%1\"").arg(context)),
                 qPrintable(QString::number(context)));
    // The dialog is only made, not shown: its template number is enough here.
    CImportPicturesDialog dialog(true);
    QCOMPARE(dialog.TemplateId(), ids::IDD_IMPORT_PICTURES);
}

// These tests show real windows and dialogs, so they need the full application and a display
// platform.
QTEST_MAIN(TestImportPictures)
#include "tst_import_pictures.moc"
