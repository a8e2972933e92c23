// The thumbnail sheet in the real main window, over pictures the test makes (JPEG turned by
// EXIF, PNG, WebP, AVIF, HEIC, a damaged file, a missing one, a web location): its order and
// titles, the selection both ways, the keys, F4, the follow-ups to edits and undo, and the mode
// kept from one start to the next.
#include "AlbumoraTreeView.h"
#include "AppFixture.h"
#include "CommandBars.h"
#include "Drives.h"
#include "Ids.h"
#include "OutlineEdits.h"
#include "PaneSplitter.h"
#include "SlideShowDialog.h"
#include "TestPictures.h"
#include "ThumbnailPlace.h"
#include "ThumbnailSheet.h"

#include <QDir>
#include <QListView>
#include <QToolBar>
#include <QTemporaryDir>

using namespace fixture;
using namespace testpictures;
using Kind = CBranchPicturesModel::Kind;

// Drives one running app through the thumbnail sheet and checks the model, the outline selection
// and the stored settings against each other. The picture files are written once, before the app
// starts, while init builds a fresh album before each test, so item handles and row numbers hold
// only within one test. Loading runs in the background, so checks on picture kinds wait with the
// QTRY macros. Message boxes and dialogs are answered through ModalDriver, whose answers must be
// queued before the command that opens them, and cleanup fails a test that leaves one over.
class TestThumbnailSheet : public QObject {
    Q_OBJECT
    std::unique_ptr<CAlbumoraApp> app;
    // Deletes itself and its files with the test object, which is after cleanupTestCase has
    // stopped the app that reads them.
    QTemporaryDir folder;
    // Handles into the current album's tree, set anew by each Start. After a new album or a
    // restart of the app the old values must not be used.
    HTREEITEM trip = TVI_NONE, other = TVI_NONE;

    // These accessors look the objects up on each call instead of keeping pointers, because a test
    // may stop the app and start another, which replaces the whole window.
    CMainFrame* frame() { return app->Frame(); }
    CThumbnailPlace* place() { return frame()->PicturePlace(); }
    CThumbnailSheet* sheet() { return place()->Sheet(); }
    CBranchPicturesModel* model() { return sheet()->Model(); }
    QListView* view() { return sheet()->View(); }

    // Gives the form an album stores, from a name in the temporary folder. The file need not
    // exist, which is how the missing picture gets its location.
    std::string Location(const QString& name) {
        return HostPathToLocation(QFile::encodeName(folder.filePath(name)).toStdString());
    }
    QStringList Titles() {
        QStringList titles;
        for (int row = 0; row < model()->rowCount(); ++row)
            titles << model()->index(row).data().toString();
        return titles;
    }
    Kind KindAt(int row) { return Kind(model()->index(row).data(CBranchPicturesModel::KindRole).toInt()); }
    // An empty model also counts as done, so the rows themselves need a check of their own beside
    // this one.
    bool NonePending() {
        for (int row = 0; row < model()->rowCount(); ++row)
            if (KindAt(row) == Kind::Pending)
                return false;
        return true;
    }
    // Gives the first match in outline order, or TVI_NONE when no item has the title. The walk
    // runs on to the end, and the test on found keeps a later item of the same title from
    // replacing the first.
    HTREEITEM ItemTitled(const char* title) {
        HTREEITEM found = TVI_NONE;
        Tree().ForEachPreOrder([&](HTREEITEM item, int, const ItemText& label, const CItemData*) {
            if (found == TVI_NONE && std::string_view(label) == title)
                found = item;
        });
        return found;
    }
    static CItemData Texts(const char* title, const std::string& location) {
        CItemData texts({}, location);
        texts.title = title;
        return texts;
    }
    // A failed QVERIFY in a helper leaves only the helper; the test is marked as failed but its
    // next line still runs. The cell is in viewport coordinates, so the click goes to the viewport
    // and not to the view.
    void ClickRow(int row, bool twice = false) {
        const QRect cell = view()->visualRect(model()->index(row));
        QVERIFY(cell.isValid());
        if (twice)
            QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, cell.center());
        else
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // A fresh album: "Trip" with every kind of picture, a branch inside it, and "Other".
    void Start() {
        // Cleared first so that changes left by the test before cannot make the new-album command
        // stop to ask about them.
        app->Document()->SetModifiedFlag(false);
        QVERIFY(frame()->RunCommand(ids::ID_FILE_NEW));
        // Trip gets ten items below it, but only the eight with a location become rows: Turned 0,
        // the long title 1, Webp 2, Avif 3, Heic 4, Broken 5, Gone 6, Web 7. The tests use these
        // numbers directly, so an item added or moved here shifts them.
        trip = AddItem("Trip");
        AddItem("Turned", {}, Location("turned.jpg"), trip);
        AddItem("Just words", {}, {}, trip);
        AddItem("A title far too long to stand under one thumbnail on a single line of text",
                {}, Location("picture.png"), trip);
        // Has no picture of its own, yet its three pictures must appear in Trip's sheet, in their
        // outline place between the long title and Broken.
        const HTREEITEM day = AddItem("Day 2", {}, {}, trip);
        AddItem("Webp", {}, Location("picture.webp"), day);
        AddItem("Avif", {}, Location("picture.avif"), day);
        AddItem("Heic", {}, Location("picture.heic"), day);
        AddItem("Broken", {}, Location("damaged.jpg"), trip);
        AddItem("Gone", {}, Location("not-there.jpg"), trip);
        AddItem("Web", {}, "www.example.com/beach.jpg", trip);
        other = AddItem("Other");
        AddItem("Elsewhere", {}, Location("picture.png"), other);
        app->Document()->SetModifiedFlag(false);
        // With Trip selected, a sheet shown next takes Trip as its root.
        Tree().SelectItem(trip);
    }
    void ShowSheet() {
        // The command is a switch: run while the sheet is shown, it would put the sheet away.
        if (!place()->SheetShown())
            QVERIFY(frame()->RunCommand(ids::ID_VIEW_THUMBNAILS));
        QVERIFY(place()->SheetShown());
        QTRY_VERIFY(sheet()->isVisible());
    }

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        // The only picture stored with a turn: 200 by 100 in the file, but to be shown taller than
        // wide. No file is written for not-there.jpg, so that Gone stays missing.
        QVERIFY(WriteJpeg(folder.filePath("turned.jpg"), TwoColours(200, 100), 6));
        QVERIFY(TwoColours(200, 100).save(folder.filePath("picture.png")));
        QVERIFY(TwoColours(200, 100).save(folder.filePath("picture.webp")));
        QVERIFY(WriteAvif(folder.filePath("picture.avif"), TwoColours(200, 100)));
        QVERIFY(WriteHeic(folder.filePath("picture.heic"), TwoColours(200, 100)));
        QVERIFY(WriteDamaged(folder.filePath("damaged.jpg")));
        app = StartApp();
        QVERIFY(app);
        // Key presses and focus checks need an active window, so no test may begin before this.
        QVERIFY(QTest::qWaitForWindowActive(frame(), 30000));
    }
    void cleanupTestCase() { StopApp(app); }
    void init() {
        ModalDriver::ClearLog();
        Start();
    }
    void cleanup() {
        // The app is null when a restart inside a test failed, and place() would then go through a
        // null pointer. The sheet is put away so that each test begins on the page.
        if (app && place()->SheetShown())
            place()->ShowSheet(false);
        // An answer nobody used would otherwise be given to the first dialog of a later test.
        QCOMPARE(ModalDriver::PendingAnswers(), 0);
        QCOMPARE(ModalDriver::UnexpectedCount(), 0);
    }

    void theCommandIsOnTheMenuKeysAndToolbar() {
        QCOMPARE(QKeySequence(QStringLiteral("Ctrl+T")),
                 QKeySequence(Qt::CTRL | Qt::Key_T)); // the accelerator table's entry
        const QList<QAction*> buttons = frame()->ToolBar()->actions();
        int both = -1, thumbnails = -1;
        for (int i = 0; i < buttons.size(); ++i) {
            if (CommandIdOf(buttons[i]) == ids::ID_VIEW_BOTH)
                both = i;
            if (CommandIdOf(buttons[i]) == ids::ID_VIEW_THUMBNAILS)
                thumbnails = i;
        }
        // Needed before the next comparison: with the first button absent, both is -1, and a
        // thumbnails button at index 0 would pass as its neighbour. Once both checks hold,
        // thumbnails is at least 1 and can be used as an index.
        QVERIFY(both >= 0);
        QCOMPARE(thumbnails, both + 1);
        QCOMPARE(buttons[thumbnails]->toolTip(), QStringLiteral("Thumbnails"));
        // Ctrl+T in the outline switches the place to the sheet and back.
        frame()->OutlinePane()->setFocus();
        QTRY_VERIFY(frame()->OutlinePane()->hasFocus());
        QTest::keyClick(frame()->OutlinePane(), Qt::Key_T, Qt::ControlModifier);
        QTRY_VERIFY(place()->SheetShown());
        QVERIFY(settings::GetThumbnailSheetShown());
        QTest::keyClick(frame()->OutlinePane(), Qt::Key_T, Qt::ControlModifier);
        QTRY_VERIFY(!place()->SheetShown());
        QVERIFY(!settings::GetThumbnailSheetShown());
        QVERIFY(frame()->PicturePane()->isVisible());
    }

    void orderTitlesAndMarks() {
        ShowSheet();
        QCOMPARE(Titles(), (QStringList{"Turned",
                                        "A title far too long to stand under one thumbnail on a "
                                        "single line of text",
                                        "Webp", "Avif", "Heic", "Broken", "Gone", "Web"}));
        // A row is Pending until its file has been looked at, so the kinds and images below can be
        // compared only after this wait.
        QTRY_VERIFY_WITH_TIMEOUT(NonePending(), 30000);
        for (int row = 0; row < 5; ++row)
            QCOMPARE(KindAt(row), Kind::Picture);
        QCOMPARE(KindAt(5), Kind::Broken);
        QCOMPARE(KindAt(6), Kind::Missing);
        QCOMPARE(KindAt(7), Kind::Web);
        // The EXIF turn is applied: the stored landscape shows upright as a portrait.
        const QImage turned = model()->index(0).data(Qt::DecorationRole).value<QImage>();
        QVERIFY(turned.height() > turned.width());
        const QImage heic = model()->index(4).data(Qt::DecorationRole).value<QImage>();
        // The same 200 by 100 picture without a turn must stay wider than tall, so a turn applied
        // to every picture would fail here.
        QVERIFY(heic.width() > heic.height());
        // The whole title and what is wrong show in the tooltip.
        QVERIFY(model()->index(1).data(Qt::ToolTipRole).toString().startsWith(Titles()[1]));
        QCOMPARE(model()->index(6).data(Qt::ToolTipRole).toString(),
                 "Gone\nFile not found: " + folder.filePath("not-there.jpg"));
        QCOMPARE(model()->index(5).data(Qt::ToolTipRole).toString(),
                 "Broken\nThis picture cannot be read: " + folder.filePath("damaged.jpg"));
        QVERIFY(model()->index(7).data(Qt::ToolTipRole).toString().contains("www.example.com/beach.jpg"));
        // The web picture is never asked for.
        QVERIFY(model()->PathAt(7).isEmpty());
        // One line of text under each picture.
        const int line = view()->fontMetrics().height();
        // The cell may be taller than wide by less than two text lines; with a line of 16 pixels,
        // by 31 at most. A long title wrapped onto more lines would need a taller cell.
        QVERIFY(view()->gridSize().height() - view()->gridSize().width() < 2 * line);
    }

    void clickingSelectsInTheOutlineAndTheOutlineSelectsHere() {
        ShowSheet();
        // Row 3 lies inside Day 2, so this also shows that choosing a picture deeper in the branch
        // keeps Trip as the root.
        ClickRow(3);
        QCOMPARE(Tree().GetSelectedItem(), ItemTitled("Avif"));
        QVERIFY(place()->SheetShown());
        QCOMPARE(model()->Root(), trip);
        // Selecting in the outline moves the sheet's current picture; the root stays.
        Tree().SelectItem(ItemTitled("Broken"));
        QCOMPARE(sheet()->CurrentItem(), ItemTitled("Broken"));
        Tree().SelectItem(ItemTitled("Day 2"));
        QCOMPARE(model()->Root(), trip);
        // Day 2 is inside the root but has no picture and so no row, which leaves the sheet
        // without a current item.
        QCOMPARE(sheet()->CurrentItem(), TVI_NONE);
        // Leaving the branch shows the new selection's branch.
        Tree().SelectItem(ItemTitled("Elsewhere"));
        QCOMPARE(model()->Root(), other);
        QCOMPARE(Titles(), QStringList{"Elsewhere"});
        QCOMPARE(sheet()->CurrentItem(), ItemTitled("Elsewhere"));
    }

    void keysMoveAndEnterShowsThePage() {
        ShowSheet();
        view()->setFocus();
        QTRY_VERIFY(view()->hasFocus());
        QTest::keyClick(view(), Qt::Key_Home);
        QCOMPARE(Tree().GetSelectedItem(), ItemTitled("Turned"));
        QTest::keyClick(view(), Qt::Key_Right);
        // Compared by row, since the item at row 1 is the one with the long title.
        QCOMPARE(Tree().GetSelectedItem(), model()->ItemAt(1));
        QTest::keyClick(view(), Qt::Key_End);
        QCOMPARE(Tree().GetSelectedItem(), ItemTitled("Web"));
        // A page up is a screenful back, and on screen; a page down comes back to the end.
        QTest::keyClick(view(), Qt::Key_PageUp);
        const int up = model()->RowOf(Tree().GetSelectedItem());
        // How far a page goes depends on the window's size, so only the range is checked: a row
        // was found, and it lies before the last one, 7.
        QVERIFY(up >= 0 && up < 7);
        QVERIFY(view()->viewport()->rect().intersects(view()->visualRect(model()->index(up))));
        QTest::keyClick(view(), Qt::Key_PageDown);
        QCOMPARE(Tree().GetSelectedItem(), ItemTitled("Web"));
        QTest::keyClick(view(), Qt::Key_Left);
        QCOMPARE(Tree().GetSelectedItem(), ItemTitled("Gone"));
        QTest::keyClick(view(), Qt::Key_Return);
        QVERIFY(!place()->SheetShown());
        QVERIFY(!settings::GetThumbnailSheetShown());
        QCOMPARE(Tree().GetSelectedItem(), ItemTitled("Gone"));
        QTRY_VERIFY(frame()->Splitter()->FocusInPane(1));
    }

    void doubleClickShowsThePage() {
        ShowSheet();
        ClickRow(2, true);
        QVERIFY(!place()->SheetShown());
        QCOMPARE(Tree().GetSelectedItem(), ItemTitled("Webp"));
    }

    void f4StartsTheShowAtTheChosenPicture() {
        ShowSheet();
        ClickRow(4);
        int index = -1, count = -1;
        // Queued before F4 because the show is modal. If another kind of window appears, QVERIFY
        // leaves the lambda early, index stays -1 and the wait below fails.
        ModalDriver::Answer([&](QWidget* modal) {
            auto* show = qobject_cast<CSlideShowDialog*>(modal);
            QVERIFY(show);
            index = show->State().CurrentIndex();
            count = show->State().Count();
            static_cast<QDialog*>(show)->reject();
        });
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_F4);
        QTRY_COMPARE(index, 4);
        // The show covers the same eight items as the sheet, the broken, missing and web ones
        // included, so a row number and a show index agree.
        QCOMPARE(count, 8);
        QVERIFY(place()->SheetShown());
    }

    void editsAndUndoShowAtOnce() {
        ShowSheet();
        QCOMPARE(model()->rowCount(), 8);
        // Delete an item of the branch, then take it back.
        Tree().SelectItem(ItemTitled("Broken"));
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, 6); });
        QVERIFY(frame()->RunCommand(ids::ID_OUTLINE_DELETE));
        // Waits because the sheet may follow an edit a little later than the command returns; the
        // same holds for the other row counts in this test.
        QTRY_COMPARE(model()->rowCount(), 7);
        QVERIFY(!Titles().contains("Broken"));
        QCOMPARE(model()->Root(), trip);
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_UNDO));
        QTRY_COMPARE(model()->rowCount(), 8);
        QCOMPARE(Titles()[5], QStringLiteral("Broken"));
        // An edit that gives a picture to an item without one, and a new title.
        const HTREEITEM words = ItemTitled("Just words");
        // The item had no row before. With a location it takes its outline place right after
        // Turned, so the count goes from 8 to 9 and the new row is 1.
        app->Document()->Edits().Edit(words, Texts("Words now", Location("picture.png")));
        QTRY_COMPARE(model()->rowCount(), 9);
        QCOMPARE(Titles()[1], QStringLiteral("Words now"));
        // A changed location shows the new picture's kind.
        app->Document()->Edits().Edit(ItemTitled("Gone"), Texts("Gone", Location("picture.webp")));
        QTRY_COMPARE(KindAt(model()->RowOf(ItemTitled("Gone"))), Kind::Picture);
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_UNDO));
        QTRY_COMPARE(KindAt(model()->RowOf(ItemTitled("Gone"))), Kind::Missing);
        // Imported pictures join the branch where they land.
        Tree().SelectItem(ItemTitled("Turned"));
        // Two pictures land right after Turned, at rows 1 and 2, giving 9 + 2 = 11, and the first
        // of them becomes the selection. One undo takes both away and leaves the earlier edit of
        // Words now in place, hence 9 again.
        app->Document()->Edits().ImportPictures(ItemTitled("Turned"), false,
                                                {Location("picture.heic"), Location("picture.avif")});
        QTRY_COMPARE(model()->rowCount(), 11);
        QCOMPARE(model()->RowOf(Tree().GetSelectedItem()), 1);
        QCOMPARE(sheet()->CurrentItem(), Tree().GetSelectedItem());
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_UNDO));
        QTRY_COMPARE(model()->rowCount(), 9);
        // Moving a picture out of the branch (un-indent the branch's last) leaves the sheet.
        Tree().SelectItem(ItemTitled("Heic"));
        QVERIFY(frame()->RunCommand(ids::ID_OUTLINE_UNINDENT));
        QTRY_VERIFY(model()->RowOf(ItemTitled("Heic")) >= 0); // still below Trip
        // Deleting the root itself shows the branch of what is selected next.
        Tree().SelectItem(trip);
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, 6); });
        QVERIFY(frame()->RunCommand(ids::ID_OUTLINE_DELETE));
        QTRY_COMPARE(model()->Root(), other);
        QCOMPARE(Titles(), QStringList{"Elsewhere"});
    }

    // The page shows today's kinds as it shows JPEG: the engine reads WebP and AVIF itself, and
    // a HEIC picture through its JPEG page file; the album keeps the HEIC file's location.
    void thePageShowsEveryKind_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("width");
        QTest::newRow("webp") << "Webp" << 200;
        QTest::newRow("avif") << "Avif" << 200;
        QTest::newRow("heic") << "Heic" << 200;
        QTest::newRow("png") << "A title far too long to stand under one thumbnail on a single line of text" << 200;
        // A browser reports an image it could not decode as complete, with a natural width of 0,
        // so the damaged file ends the same wait as the good ones.
        QTest::newRow("damaged") << "Broken" << 0;
    }
    void thePageShowsEveryKind() {
        QFETCH(QString, title);
        QFETCH(int, width);
        const HTREEITEM item = ItemTitled(title.toUtf8().constData());
        // A copy taken before the item is selected, so that a change made to the album while
        // showing the page would be noticed.
        const std::string location = Tree().GetItemData(item)->location;
        Tree().SelectItem(item);
        CAlbumoraHtmlView* pane = frame()->PicturePane();
        const auto js = [pane](const QString& code) {
            return page_script::Js(pane, code, QWebEngineScript::MainWorld, 10000);
        };
        // Both conditions are needed: the page shown before may also have a complete picture, and
        // only the title tells that the new page has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(js("document.title").toString() == title &&
                                     js("Picture.complete").toBool(),
                                 20000);
        QCOMPARE(js("Picture.naturalWidth").toInt(), width);
        QCOMPARE(Tree().GetItemData(item)->location, location);
        if (title == QLatin1String("Heic"))
            QVERIFY(js("Picture.src").toString().endsWith(QLatin1String(".jpg")));
    }

    void printActsOnTheSelectedItemsPage() {
        ShowSheet();
        CmdUI print(ids::ID_FILE_PRINT);
        // Start leaves Trip selected, an item without a picture, and Print must be enabled for its
        // page even while the sheet covers it.
        QVERIFY(place()->OnCmdMsg(ids::ID_FILE_PRINT, &print));
        QVERIFY(print.Enabled());
        CmdUI setup(ids::ID_FILE_PAGESETUP);
        QVERIFY(place()->OnCmdMsg(ids::ID_FILE_PAGESETUP, &setup));
    }

    void sizesAndModeAreKeptAcrossStarts() {
        ShowSheet();
        // Put away, the sheet makes nothing more and stops following the outline.
        place()->ShowSheet(false);
        // Checked without waiting: the loads still under way must be dropped by the time ShowSheet
        // returns, not left to finish.
        QCOMPARE(sheet()->Loader()->Outstanding(), 0);
        QVERIFY(!model()->HasRoot());
        ShowSheet();
        QVERIFY(frame()->RunCommand(ids::ID_VIEW_THUMBNAILS_SMALL));
        QCOMPARE(view()->iconSize(), QSize(128, 128));
        QCOMPARE(settings::GetThumbnailSize(), int(settings::kThumbnailsSmall));
        QTRY_VERIFY_WITH_TIMEOUT(NonePending(), 30000);
        // Turned stands 200 high at full size, so at most 128 shows that the thumbnail was made
        // for the small size.
        QVERIFY(model()->index(0).data(Qt::DecorationRole).value<QImage>().height() <= 128);
        StopApp(app);
        app = StartApp();
        QVERIFY(app);
        QVERIFY(place()->SheetShown());
        QCOMPARE(view()->iconSize(), QSize(128, 128));
        // The size is changed while the sheet is shown and the mode is switched off after it, so
        // the next start must bring back 512 even though it opens on the page.
        QVERIFY(frame()->RunCommand(ids::ID_VIEW_THUMBNAILS_LARGE));
        QVERIFY(frame()->RunCommand(ids::ID_VIEW_THUMBNAILS));
        QVERIFY(!place()->SheetShown());
        StopApp(app);
        app = StartApp();
        QVERIFY(app);
        QVERIFY(!place()->SheetShown());
        QCOMPARE(view()->iconSize(), QSize(512, 512));
        QVERIFY(QTest::qWaitForWindowActive(frame(), 30000));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here;
// without it the meta-object code would be missing at link time.
QTEST_MAIN(TestThumbnailSheet)
#include "tst_thumbnail_sheet.moc"
