// Pictures brought into the outline and branches dragged in it, without any window: which
// dropped files are taken, the order of the paths, host paths in drive form, where the new
// picture items go, where a dragged branch lands, and what each operation reports.
#include "Drives.h"
#include "ItemList.h"
#include "OutlineEdits.h"
#include "OutlineNotation.h"
#include "PictureItems.h"

#include <QCollator>
#include <QLocale>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <random>

using namespace notation;

namespace {

// An outline built from notation text, the editor that works on it, and a record of what the
// editor reported. An edit that changes something is expected to raise "modified" by one and add
// one kind to "applied". Both callbacks hold "this", so a Fixture has to stay where it was made: a
// copy or a move would still count into the first object.
struct Fixture {
    OutlineTree tree;
    int modified = 0;
    QList<OutlineEditKind> applied;
    // Declared after "tree" and "modified": members are initialised in order of declaration and
    // destroyed in reverse, so the tree that the editor refers to exists before it and outlives
    // it.
    OutlineEdits edits{tree, [this] { ++modified; }};
    explicit Fixture(const QString& outline = {}) {
        // The outline is built straight in the tree, not through "edits", so the counts start at
        // zero whatever the outline holds.
        Build(tree, outline);
        edits.applied = [this](const OutlineEdit& e) { applied << e.kind; };
    }
    // The label is looked up anew at each use. After a drag the same label can give another handle
    // than before, which dragReportsTheMove relies on.
    HTREEITEM operator[](const char* label) const { return Find(tree, label); }
};

// Splits at the bar and skips empty pieces, so an empty text gives no paths at all instead of one
// empty path. Backslashes are left alone, which the drive form needs.
std::vector<std::string> Paths(const QString& list) {
    std::vector<std::string> out;
    for (const QString& p : list.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        out.push_back(p.toStdString());
    return out;
}

// The way back from Paths, for comparing a whole list in one go: a missing path, an extra one or a
// wrong order all show in the same text.
QString Joined(const std::vector<std::string>& paths) {
    QStringList out;
    for (const std::string& p : paths)
        out << QString::fromStdString(p);
    return out.join(QLatin1Char('|'));
}

// Sets the default locale for one test; the sort follows it as it follows the user's.
class LocaleScope {
public:
    explicit LocaleScope(const QString& name) { QLocale::setDefault(QLocale(name)); }
    // Puts back the system's locale, not the default that was set before, so two scopes must not
    // be nested. As a destructor it also runs when a failed check leaves the test early.
    ~LocaleScope() { QLocale::setDefault(QLocale::system()); }
};

} // namespace

// Qt Test runs the private slots one after the other. A slot whose name ends in _data fills a
// table for the slot of the same name without that ending, which then runs once for each row and
// fetches the columns by name.
class TestPictureItems : public QObject {
    Q_OBJECT
private slots:
    void acceptedDropPaths_data();
    void acceptedDropPaths();
    void sortPicturePaths_data();
    void sortPicturePaths();
    void sortOfManyIsOrderedAndIndependentOfInput_data();
    void sortOfManyIsOrderedAndIndependentOfInput();
    void hostPathsInDriveForm();
    void pictureTitles_data();
    void pictureTitles();
    void titlesGoWithTheirItems();
    void theChooserFilter();
    void filterEntryOfTheStoredIndex_data();
    void filterEntryOfTheStoredIndex();
    void picturePlaces_data();
    void picturePlaces();
    void importReportsWhatItMade();
    void importOfNothingChangesNothing();
    void dropRules_data();
    void dropRules();
    void onlyTheFirstItemAsks();
    void dragReportsTheMove();
    void listsBesideTheOutlineLoseTheOldItems();
    void dragOfADeepBranch();
};

void TestPictureItems::acceptedDropPaths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a.jpg") << "/p/a.jpg" << true;
    QTest::newRow("upper case") << "/p/A.JPG" << true;
    QTest::newRow("mixed case") << "/p/a.Gif" << true;
    QTest::newRow("bmp") << "/p/a.bmp" << true;
    QTest::newRow("png") << "/p/a.png" << true;
    QTest::newRow("wmf") << "/p/a.wmf" << true;
    QTest::newRow("eps") << "/p/c.eps" << true;
    QTest::newRow("five-letter jpeg") << "/p/b.jpeg" << true;
    QTest::newRow("JPEG in capitals") << "/p/IMG_1.JPEG" << true;
    QTest::newRow("webp") << "/p/a.webp" << true;
    QTest::newRow("avif") << "/p/a.AVIF" << true;
    QTest::newRow("heic from a phone") << "/p/IMG_0001.HEIC" << true;
    QTest::newRow("heif") << "/p/a.heif" << true;
    // Ends in the letters of an accepted kind, so a check that compared the letters without the
    // dot would wrongly take it.
    QTest::newRow("heic without its dot") << "/p/aheic" << false;
    QTest::newRow("jpeg without its dot") << "/p/bjpeg" << false;
    QTest::newRow("jpe") << "/p/b.jpe" << false;
    QTest::newRow("emf is not taken") << "/p/a.emf" << false;
    QTest::newRow("text") << "/p/a.txt" << false;
    QTest::newRow("no dot") << "/p/ajpg" << false;
    // Four characters, exactly the length of the shortest accepted ending: nothing needs to stand
    // before the dot.
    QTest::newRow("only the extension") << ".jpg" << true;
    // One character shorter than ".jpg": the length has to be respected before the end of the path
    // is compared.
    QTest::newRow("too short") << "jpg" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPictureItems::acceptedDropPaths() {
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(IsAcceptedDropPath(path.toStdString()), accepted);
}

// The paths are bytes, not QString, because one row holds bytes that are not valid UTF-8 and would
// not survive the conversion.
void TestPictureItems::sortPicturePaths_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("paths");
    QTest::addColumn<QByteArray>("sorted");
    // These rows are plain ASCII and must sort alike under all three locales. The locale is part
    // of the row's name, to tell the three runs apart.
    for (const char* locale : {"C", "en_US", "de_DE"}) {
        const auto row = [locale](const char* name, const QByteArray& paths,
                                  const QByteArray& sorted) {
            QTest::newRow(qPrintable(
                QStringLiteral("%1: %2").arg(QLatin1String(locale), QLatin1String(name))))
                << QString::fromLatin1(locale) << paths << sorted;
        };
        row("names without regard to case", "b.JPG|A.jpg|c.gif", "A.jpg|b.JPG|c.gif");
        row("whole paths", "C:\\P\\b.JPG|C:\\P\\A.jpg|C:\\P\\c.gif",
            "C:\\P\\A.jpg|C:\\P\\b.JPG|C:\\P\\c.gif");
        // Names equal but for case are put in order by their bytes: "A" is 0x41 and "a" is 0x61,
        // so the capital comes first whichever way the two came in.
        row("equal but for case, one way", "a.jpg|A.jpg", "A.jpg|a.jpg");
        row("equal but for case, the other", "A.jpg|a.jpg", "A.jpg|a.jpg");
        // Shows both steps of the order at once: first by letter without case, then capitals first
        // within a pair. Sorting by bytes alone would give A, B, a, b.
        row("pairs", "b.jpg|a.jpg|B.jpg|A.jpg", "A.jpg|a.jpg|B.jpg|b.jpg");
        // A path chosen twice stays twice; the sort does not merge duplicates.
        row("the same twice", "x.jpg|w.jpg|x.jpg", "w.jpg|x.jpg|x.jpg");
        row("one", "x.jpg", "x.jpg");
        row("none", QByteArray(), QByteArray());
    }
    // Letters beyond ASCII: the locales sort "é" with "e", the C locale by its code.
    QTest::newRow("en_US: accents") << "en_US" << QByteArray("f.jpg|\xC3\xA9t\xC3\xA9.jpg|ete.jpg")
                                    << QByteArray("ete.jpg|\xC3\xA9t\xC3\xA9.jpg|f.jpg");
    QTest::newRow("C: accents") << "C" << QByteArray("f.jpg|\xC3\xA9t\xC3\xA9.jpg|ete.jpg")
                                << QByteArray("ete.jpg|f.jpg|\xC3\xA9t\xC3\xA9.jpg");
    // An older album's Windows-1252 bytes read as their characters, and are kept as they are.
    QTest::newRow("en_US: Windows-1252") << "en_US" << QByteArray("f.jpg|\xE9t\xE9.jpg|ete.jpg")
                                         << QByteArray("ete.jpg|\xE9t\xE9.jpg|f.jpg");
}

void TestPictureItems::sortPicturePaths() {
    QFETCH(QString, locale);
    QFETCH(QByteArray, paths);
    QFETCH(QByteArray, sorted);
    // Set before the sort, which must see the row's locale, and in force until the test returns.
    LocaleScope scope(locale);
    std::vector<std::string> list;
    // Splitting an empty array gives one empty piece. It is skipped below, so the "none" row
    // really sorts an empty list.
    for (const QByteArray& p : paths.split('|'))
        if (!p.isEmpty())
            list.push_back(p.toStdString());
    SortPicturePaths(list);
    QByteArray out;
    // Joined as bytes: through QString the lone 0xE9 of the Windows-1252 row would become a
    // replacement character and the comparison would prove nothing.
    for (const std::string& p : list)
        out += (out.isEmpty() ? "" : "|") + QByteArray::fromStdString(p);
    QCOMPARE(out, sorted);
}

void TestPictureItems::sortOfManyIsOrderedAndIndependentOfInput_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("en_US") << "en_US";
}

// Checks three things on a large list: no path is lost or added, every neighbouring pair is in
// order, and another order of input gives the same result. The seed is fixed, so the names are the
// same on every run.
void TestPictureItems::sortOfManyIsOrderedAndIndependentOfInput() {
    QFETCH(QString, locale);
    LocaleScope scope(locale);
    // Names from few letters in both cases, so many differ only in case or are the same.
    std::mt19937 random(7);
    std::vector<std::string> names;
    // Stems of one to three of five characters give 5 + 25 + 125 = 155, and two endings make 310
    // different names at most, so 3000 draws are bound to repeat some. Without regard to case only
    // 39 are left, which makes ties plentiful.
    for (int i = 0; i < 3000; ++i) {
        std::string name = "C:\\Pictures\\";
        const int length = 1 + int(random() % 3);
        for (int k = 0; k < length; ++k)
            name += "aAbB_"[random() % 5];
        names.push_back(name + (random() % 2 ? ".jpg" : ".JPG"));
    }
    // The sort works in place, so it gets a copy; "names" keeps the first order for the comparison
    // and the shuffle below.
    std::vector<std::string> sorted = names;
    SortPicturePaths(sorted);

    // Both copies are sorted by plain bytes, which makes them equal exactly when they hold the
    // same paths the same number of times.
    std::vector<std::string> a = names, b = sorted;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    QVERIFY2(a == b, "the sort lost or made up a path");

    // Made after the LocaleScope, because a QCollator takes the default locale when it is
    // constructed; made earlier it could judge by another locale than the sort used.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Comparing neighbours is enough, as the order carries over from pair to pair. Where the
    // collator sees no difference the bytes decide, and "<=" lets the same path stand twice in a
    // row.
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const int c = collator.compare(QString::fromStdString(sorted[i - 1]),
                                       QString::fromStdString(sorted[i]));
        QVERIFY2(c < 0 || (c == 0 && sorted[i - 1] <= sorted[i]),
                 (sorted[i - 1] + " before " + sorted[i]).c_str());
    }

    // Only identical paths tie once the bytes decide, so there is a single correct sequence and
    // the two results can be compared for equality.
    std::vector<std::string> shuffled = names;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    SortPicturePaths(shuffled);
    QVERIFY2(shuffled == sorted, "the order depends on the order chosen in");
}

void TestPictureItems::hostPathsInDriveForm() {
    // The folders overlap: /home/u/Pictures/a.jpg lies under both C: and Z:, and has to come out
    // as C:\Pictures\a.jpg, not in the longer form through Z:. The file under /srv has no drive
    // but Z:.
    const DriveTable drives({{'C', "/home/u"}, {'D', "/media/u/DISC"}, {'Z', "/"}});
    QCOMPARE(Joined(PictureLocations(Paths("/home/u/Pictures/a.jpg|/media/u/DISC/b.jpg|"
                                           "/srv/c.jpg"),
                                     drives)),
             QStringLiteral("C:\\Pictures\\a.jpg|D:\\b.jpg|Z:\\srv\\c.jpg"));
    // A path the drive form cannot hold, or that no drive holds, is left out.
    QCOMPARE(Joined(PictureLocations(Paths("/home/u/a\\b.jpg|relative.jpg|/home/u/x.jpg"), drives)),
             QStringLiteral("C:\\x.jpg"));
    // Without a drive for the root, /srv/c.jpg has no drive form. The list that comes back can be
    // shorter than the one given, so its entries must not be matched to the host paths by
    // position.
    const DriveTable homeOnly({{'C', "/home/u"}});
    QCOMPARE(Joined(PictureLocations(Paths("/srv/c.jpg|/home/u/d.jpg"), homeOnly)),
             QStringLiteral("C:\\d.jpg"));
    // When every path is left out the result is an empty list, the input that
    // importOfNothingChangesNothing covers.
    QVERIFY(PictureLocations(Paths("/srv/c.jpg"), homeOnly).empty());
}

// In the notation "*" marks the selected item, "+" an expanded one, and brackets hold the
// children. The first picture ends up selected in every row. "canIndent" is the expected answer of
// CanIndentPictures, which is separate from the "indent" passed to the import.
void TestPictureItems::picturePlaces_data() {
    QTest::addColumn<QString>("outline");
    QTest::addColumn<bool>("indent");
    QTest::addColumn<bool>("canIndent");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty outline, indent") << "" << true << false << "*P1 P2 P3";
    QTest::newRow("empty outline, no indent") << "" << false << false << "*P1 P2 P3";
    // With no item to go under, the indent has no effect and the pictures go to the end of the top
    // level.
    QTest::newRow("nothing selected") << "A B" << true << false << "A B *P1 P2 P3";
    QTest::newRow("leaf, indent") << "A *B C" << true << true << "A +B[*P1 P2 P3] C";
    QTest::newRow("leaf, no indent") << "A *B C" << false << true << "A B *P1 P2 P3 C";
    QTest::newRow("collapsed, indent: after its children, opened")
        << "*A[A1 A2] B" << true << true << "+A[A1 A2 *P1 P2 P3] B";
    QTest::newRow("collapsed, no indent: after its branch")
        << "*A[A1 A2] B" << false << true << "A[A1 A2] *P1 P2 P3 B";
    // CanIndentPictures answers no for an expanded item, yet an import called with indent still
    // puts the pictures after its last child.
    QTest::newRow("expanded, indent") << "+*A[A1] B" << true << false << "+A[A1 *P1 P2 P3] B";
    QTest::newRow("expanded, no indent") << "+*A[A1] B" << false << false << "+A[A1] *P1 P2 P3 B";
    QTest::newRow("a child, no indent")
        << "+A[A1 *A2 A3] B" << false << true << "+A[A1 A2 *P1 P2 P3 A3] B";
    // Both the new parent A1 and the closed A above it are opened, so that the selected picture
    // can be seen.
    QTest::newRow("a child in a closed branch, indent")
        << "A[*A1] B" << true << true << "+A[+A1[*P1 P2 P3]] B";
}

void TestPictureItems::picturePlaces() {
    QFETCH(QString, outline);
    QFETCH(bool, indent);
    QFETCH(bool, canIndent);
    QFETCH(QString, after);
    // A few items are told to the outline's observers one by one, many as one change: both
    // end the same.
    for (const int count : {3, 12}) {
        Fixture f(outline);
        // Asked before the import, because the answer depends on the selected item and the import
        // selects its first picture.
        QCOMPARE(CanIndentPictures(f.tree), canIndent);
        std::vector<std::string> locations;
        QStringList run;
        for (int i = 1; i <= count; ++i) {
            // No titles are passed below, so each location also becomes the item's text, and these
            // short ones can be read in the notation.
            locations.push_back("P" + std::to_string(i));
            run << QStringLiteral("P%1").arg(i);
        }
        const InsertEdit edit = f.edits.ImportPictures(f.tree.GetSelectedItem(), indent, locations);
        QVERIFY(edit.changed);
        QCOMPARE(edit.created.size(), std::size_t(count));
        QString expected = after;
        // The rows are written for three pictures. For twelve, "P1 P2 P3" grows to "P1 P2" and so
        // on to "P12"; a new row must hold that run literally or the longer case cannot match.
        expected.replace(QStringLiteral("P1 P2 P3"), run.join(QLatin1Char(' ')));
        QCOMPARE(Describe(f.tree), expected);
        // However many pictures come in, the import counts as one change and one applied edit.
        QCOMPARE(f.modified, 1);
        QCOMPARE(f.applied.size(), 1);
    }
}

// Each location has two titles: the path as this desktop writes it, and the bare file name without
// its ending.
void TestPictureItems::pictureTitles_data() {
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>("pathTitle");
    QTest::addColumn<QByteArray>("nameTitle");
    QTest::newRow("home") << QByteArray("C:\\Pictures\\beach panorama.jpg")
                          << QByteArray("/home/anna/Pictures/beach panorama.jpg")
                          << QByteArray("beach panorama");
    QTest::newRow("root") << QByteArray("Z:\\tmp\\pics\\Family photo 07.JPEG")
                          << QByteArray("/tmp/pics/Family photo 07.JPEG")
                          << QByteArray("Family photo 07");
    // The name is cut at its last dot only: "a.b.gif" becomes "a.b", not "a".
    QTest::newRow("two dots") << QByteArray("C:\\a.b.gif") << QByteArray("/home/anna/a.b.gif")
                              << QByteArray("a.b");
    // Cutting the ending here would leave an empty title, so the whole name is kept.
    QTest::newRow("a name that is all extension") << QByteArray("C:\\.png")
                                                  << QByteArray("/home/anna/.png")
                                                  << QByteArray(".png");
    QTest::newRow("no extension") << QByteArray("C:\\Scan") << QByteArray("/home/anna/Scan")
                                  << QByteArray("Scan");
    QTest::newRow("non-ASCII") << QByteArray("C:\\\xC3\x89t\xC3\xA9.png")
                               << QByteArray("/home/anna/\xC3\x89t\xC3\xA9.png")
                               << QByteArray("\xC3\x89t\xC3\xA9");
}

void TestPictureItems::pictureTitles() {
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, pathTitle);
    QFETCH(QByteArray, nameTitle);
    const DriveTable drives({{'C', "/home/anna"}, {'Z', "/"}});
    // The second argument picks the title: false gives the host path, true the file name.
    QCOMPARE(QByteArray::fromStdString(PictureTitle(location.toStdString(), false, drives)),
             pathTitle);
    QCOMPARE(QByteArray::fromStdString(PictureTitle(location.toStdString(), true, drives)),
             nameTitle);
}

void TestPictureItems::titlesGoWithTheirItems() {
    Fixture f("A");
    const std::vector<std::string> locations = {"C:\\p\\x.jpg", "C:\\p\\y.jpg"};
    // Also at a place inside a level, where the items are made last first.
    f.edits.ImportPictures(f["A"], false, locations, {"x", "y"});
    QCOMPARE(Describe(f.tree), QStringLiteral("A *x y"));
    // Two steps on from A lead past x to y. The location is checked as well as the text, since
    // titles and locations could otherwise be paired the wrong way round unnoticed.
    const HTREEITEM y = f.tree.GetNextSiblingItem(f.tree.GetNextSiblingItem(f["A"]));
    QCOMPARE(std::string(f.tree.GetItemData(y)->location), locations[1]);
    // The same two files again: they become new items directly after A, ahead of the earlier ones,
    // which stay as they are.
    f.edits.DropPictures(f["A"], false, locations, {"dropped x", "dropped y"});
    QCOMPARE(Describe(f.tree), QStringLiteral("A *dropped x dropped y x y"));
}

void TestPictureItems::theChooserFilter() {
    const QString filter = PictureFileFilter();
    // The seven entries of the string table keep their places; the eighth is new.
    QVERIFY(filter.startsWith(QStringLiteral("JPEG Files (*.jpg)|*.jpg|GIF Files (*.gif)|")));
    QVERIFY(filter.endsWith(QStringLiteral(
        "|All Files (*.*)|*.*|All Picture Files|*.jpg;*.gif;*.bmp;*.png;*.wmf;*.emf;*.jpeg;*.webp;"
        "*.avif;*.heic;*.heif||")));
    // Each of the eight entries is a text and a pattern, both followed by a bar, which makes 16;
    // one more bar closes the list. The count also covers the middle entries that the two checks
    // above do not read.
    QCOMPARE(filter.count(QLatin1Char('|')), 2 * 8 + 1);
}

// Entries are counted from 1. A stored 0 stands for no choice yet and gives entry 8, "All Picture
// Files"; 1 to 8 stand for themselves.
void TestPictureItems::filterEntryOfTheStoredIndex_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("entry");
    QTest::newRow("never chosen") << 0 << 8;
    for (int i = 1; i <= 8; ++i)
        QTest::addRow("%d", i) << i << i;
}

void TestPictureItems::filterEntryOfTheStoredIndex() {
    QFETCH(int, stored);
    QFETCH(int, entry);
    QCOMPARE(PictureFilterEntry(stored), entry);
}

void TestPictureItems::importReportsWhatItMade() {
    Fixture f("A *B C");
    const HTREEITEM b = f["B"];
    const InsertEdit edit = f.edits.ImportPictures(
        b, false, {"C:\\Pictures\\A.jpg", "C:\\Pictures\\b.JPG", "C:\\Pictures\\c.gif"});
    QCOMPARE(edit.kind, OutlineEditKind::Insert);
    QCOMPARE(f.applied, QList<OutlineEditKind>{OutlineEditKind::Insert});
    QCOMPARE(edit.created.size(), std::size_t(3));
    QCOMPARE(edit.branchItems, std::size_t(3));
    QCOMPARE(edit.item, edit.created.front());
    // A place is a parent and the sibling before it: TVI_NONE is the top level, and b is the item
    // the run follows.
    QCOMPARE(edit.after, (ItemPlace{TVI_NONE, b}));
    QCOMPARE(edit.selectedBefore, b);
    QCOMPARE(edit.selectedAfter, edit.item);
    // A run of siblings in order, each titled with its whole location, the record holding
    // the location and no caption.
    HTREEITEM item = f.tree.GetNextSiblingItem(b);
    // Walks the siblings from B on, so the handles in "created" must match the order in the tree.
    // After three steps "item" is the one behind the run, which is checked to be C below.
    for (std::size_t i = 0; i < 3; ++i, item = f.tree.GetNextSiblingItem(item)) {
        QCOMPARE(item, edit.created[i]);
        const CItemData* record = f.tree.GetItemData(item);
        QVERIFY(record);
        QCOMPARE(std::string(record->location), std::string(f.tree.GetItemText(item)));
        QVERIFY(record->caption.empty());
        QVERIFY(record->title.empty());
    }
    // The capitals of the ending are kept; the location is stored as it was given.
    QCOMPARE(std::string(f.tree.GetItemText(edit.created[1])), std::string("C:\\Pictures\\b.JPG"));
    QCOMPARE(item, f["C"]);

    const InsertEdit dropped = f.edits.DropPictures(f["C"], true, {"C:\\x.eps"});
    QCOMPARE(dropped.kind, OutlineEditKind::Insert);
    // Each is one step of the history, named for Undo and Redo.
    QCOMPARE(QString::fromStdString(dropped.name), QStringLiteral("Drop Pictures"));
    QCOMPARE(QString::fromStdString(edit.name), QStringLiteral("Import Pictures"));
    QCOMPARE(f.modified, 2);
}

// With indent set, a real import would open B and move the selection. An empty list must do
// neither, and neither callback is called.
void TestPictureItems::importOfNothingChangesNothing() {
    Fixture f("A *B");
    const InsertEdit edit = f.edits.ImportPictures(f["B"], true, {});
    QVERIFY(!edit.changed);
    QCOMPARE(Describe(f.tree), QStringLiteral("A *B"));
    QCOMPARE(f.modified, 0);
    QVERIFY(f.applied.isEmpty());
}

// "aboveFirst" is the answer to the question whether to drop above or below the outline's first
// item. An empty "after" means that the drop is refused.
void TestPictureItems::dropRules_data() {
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("aboveFirst");
    QTest::addColumn<QString>("after"); // empty: nothing moves
    QTest::newRow("onto itself") << "*A B C"
                                 << "B"
                                 << "B" << false << "";
    // Refused at any depth: the branch would otherwise have to become part of itself.
    QTest::newRow("onto a descendant") << "*A[+B[C]] D"
                                       << "A"
                                       << "C" << false << "";
    QTest::newRow("onto its child") << "*A[+B[C]] D"
                                    << "B"
                                    << "C" << false << "";
    QTest::newRow("no target") << "*A B"
                               << "B"
                               << "" << false << "";
    // After A is where B already stands, so the drop goes above A instead; otherwise it would
    // change nothing.
    QTest::newRow("second onto first: above it") << "+P[*A B C]"
                                                 << "B"
                                                 << "A" << false << "+P[*B A C]";
    QTest::newRow("first onto second: after it") << "+P[*A B C]"
                                                 << "A"
                                                 << "B" << false << "+P[B *A C]";
    QTest::newRow("third onto first") << "+P[*A B C]"
                                      << "C"
                                      << "A" << false << "+P[A *C B]";
    // An expanded target takes the branch in as its first child, ahead of A1; a collapsed one, as
    // in the next row, gets it as the next sibling.
    QTest::newRow("onto an expanded item: its first child") << "+A[A1] *B"
                                                            << "B"
                                                            << "A" << false << "+A[*B A1]";
    QTest::newRow("onto a collapsed item with children: after its branch")
        << "Z *A[A1] B C"
        << "C"
        << "A" << false << "Z A[A1] *C B";
    QTest::newRow("onto the expanded parent") << "+A[A1 *A2]"
                                              << "A2"
                                              << "A" << false << "+A[*A2 A1]";
    QTest::newRow("out of a branch onto a leaf elsewhere") << "+A[A1 *A2] B"
                                                           << "A1"
                                                           << "B" << false << "+A[A2] B *A1";
    // The answer was "below", but B is already right below A, so it goes above as in the next row.
    // With C in the two rows after that, the answer does make a difference.
    QTest::newRow("second onto the first item, below: above it") << "*A B C"
                                                                 << "B"
                                                                 << "A" << false << "*B A C";
    QTest::newRow("second onto the first item, above") << "*A B C"
                                                       << "B"
                                                       << "A" << true << "*B A C";
    QTest::newRow("third onto the first item, below") << "*A B C"
                                                      << "C"
                                                      << "A" << false << "A *C B";
    QTest::newRow("third onto the first item, above") << "*A B C"
                                                      << "C"
                                                      << "A" << true << "*C A B";
    QTest::newRow("a child onto the first item, above") << "+A[A1] B"
                                                        << "A1"
                                                        << "A" << true << "*A1 A B";
    // Both A and the nested A1 were expanded and both come back closed, while the selection stays
    // on A.
    QTest::newRow("the branch comes back collapsed") << "*+A[+A1[x] A2] B"
                                                     << "A"
                                                     << "B" << false << "B *A[A1[x] A2]";
    // C lands after A1 inside the closed A, which is opened to show it. B, which takes no part in
    // the move, stays expanded.
    QTest::newRow("into a branch it opens") << "A[A1] +B[B1[B2]] *C"
                                            << "C"
                                            << "A1" << false << "+A[A1 *C] +B[B1[B2]]";
}

void TestPictureItems::dropRules() {
    QFETCH(QString, outline);
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(bool, aboveFirst);
    QFETCH(QString, after);
    Fixture f(outline);
    const HTREEITEM d = f[qPrintable(dragged)];
    // An empty label stands for a drop on no item, which is passed on as TVI_NONE instead of being
    // looked up.
    const HTREEITEM t = target.isEmpty() ? TVI_NONE : f[qPrintable(target)];
    const QString before = Describe(f.tree);
    QCOMPARE(CanDropOn(f.tree, d, t), !after.isEmpty());
    // A refused drop ends here, before a place is worked out for it; the comparison shows that
    // merely asking left the outline alone.
    if (after.isEmpty()) {
        QCOMPARE(Describe(f.tree), before);
        return;
    }
    // The place is worked out on the outline as it stands before the move, while both handles are
    // still good.
    const MoveEdit edit = f.edits.Drag(d, DropPlace(f.tree, d, t, aboveFirst));
    QVERIFY(edit.changed);
    QCOMPARE(Describe(f.tree), after);
    QCOMPARE(StrayRecords(f.tree), QStringList());
    QCOMPARE(f.modified, 1);
}

// Being first among siblings is not enough, as A1 shows, nor is being at the top level, as B
// shows: the item has to be both.
void TestPictureItems::onlyTheFirstItemAsks() {
    Fixture f("A[A1] B");
    QVERIFY(DropAsksAboveOrBelow(f.tree, f["A"]));
    QVERIFY(!DropAsksAboveOrBelow(f.tree, f["A1"]));
    QVERIFY(!DropAsksAboveOrBelow(f.tree, f["B"]));
    QVERIFY(!DropAsksAboveOrBelow(f.tree, TVI_NONE));
}

void TestPictureItems::dragReportsTheMove() {
    Fixture f("*A[A1[A11] A2] B");
    const HTREEITEM a = f["A"];
    const HTREEITEM b = f["B"];
    const MoveEdit edit = f.edits.Drag(a, DropPlace(f.tree, a, b));
    QCOMPARE(edit.kind, OutlineEditKind::Move);
    QCOMPARE(QString::fromStdString(edit.name), QStringLiteral("Move"));
    QCOMPARE(f.applied, QList<OutlineEditKind>{OutlineEditKind::Move});
    QCOMPARE(edit.movedFrom, a);
    // The branch is made anew at its new place, so the old handle is dead after the drag. Code
    // that holds handles across a drag must take the new one from the edit or look it up;
    // "movedFrom" serves for comparison only.
    QVERIFY(!f.tree.IsValid(a));
    QCOMPARE(edit.item, f["A"]);
    // TVI_FIRST in place of a sibling says that the item had none before it.
    QCOMPARE(edit.before, (ItemPlace{TVI_NONE, TVI_FIRST}));
    QCOMPARE(edit.after, (ItemPlace{TVI_NONE, b}));
    // The whole branch counts, not just the dragged item: A, A1, A11 and A2.
    QCOMPARE(edit.branchItems, std::size_t(4));
    QCOMPARE(edit.selectedAfter, edit.item);
    QCOMPARE(Describe(f.tree), QStringLiteral("B *A[A1[A11] A2]"));
}

void TestPictureItems::listsBesideTheOutlineLoseTheOldItems() {
    // The search results never keep an item that a drag re-created elsewhere.
    Fixture f("*A[A1] B C");
    TrackedItemList results(f.tree);
    results.push_back(f["A1"]);
    results.push_back(f["B"]);
    results.push_back(f["A"]);
    // Taken before the drag and still good after it, as B itself does not move.
    const HTREEITEM b = f["B"];
    f.edits.Drag(f["A"], DropPlace(f.tree, f["A"], f["C"]));
    // A1 goes along with A although only A was dragged: its handle was replaced too. B is what
    // remains of the three.
    QCOMPARE(results.size(), std::size_t(1));
    QCOMPARE(results[0], b);
}

void TestPictureItems::dragOfADeepBranch() {
    // A branch far deeper than a call stack moves; a thread with a small stack would overflow
    // at once if the move recursed over the depth.
    Fixture f("*A B");
    HTREEITEM last = f["A"];
    // Each new item becomes the child of the last, giving one chain of 100000 below A. With A that
    // makes 100001 items moved, and with B 100002 in the tree.
    for (int i = 0; i < 100000; ++i)
        last = f.tree.InsertItem("deep", last);
    const HTREEITEM a = f["A"];
    const HTREEITEM b = f["B"];
    // Only a holder for the result, which the thread overwrites through the captured reference.
    MoveEdit edit(OutlineEditKind::Move);
    std::unique_ptr<QThread> thread(
        QThread::create([&] { edit = f.edits.Drag(a, DropPlace(f.tree, a, b)); }));
    // Has to come before start() to take effect. 256 KiB over 100001 levels is less than three
    // bytes a level, far too little for even the smallest call frame.
    thread->setStackSize(256 * 1024);
    thread->start();
    // The tree and "edit" are used by the thread without a lock, so this side may look at them
    // only once the wait has succeeded.
    QVERIFY(thread->wait(120000));
    QVERIFY(edit.changed);
    QCOMPARE(f.tree.GetRootItem(), b);
    QCOMPARE(edit.branchItems, std::size_t(100001));
    QCOMPARE(f.tree.GetCount(), std::size_t(100002));
}

// Runs the tests on a QCoreApplication, so no display is needed; a test that makes a widget or a
// window does not belong in this class.
QTEST_GUILESS_MAIN(TestPictureItems)
#include "tst_picture_items.moc"
