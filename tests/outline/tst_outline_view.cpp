// The outline pane as the user meets it: icons, renaming in place, the right button, the
// picture pane following the selection, expanded branches and help.
#include "AlbumoraTreeView.h"
#include "Shell.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Records the pages it is asked to show.
class RecordingPicturePane {
public:
    using Page = std::tuple<std::string, std::string, std::string>;
    // Each page holds title, caption and location in that order, so std::get<0> is the title and
    // std::get<2> the location. A default-made Page is three empty strings, which the tests use as
    // the empty page.
    std::vector<Page> pages;
    void ShowItemPage(const std::string& title, const std::string& caption,
                      const std::string& location) {
        pages.emplace_back(title, caption, location);
    }
};

// A command target with one handler, for the id it is given. The handler captures this, so the
// object has to stay at one address for as long as commands can reach it.
class RecordingTarget : public CommandTarget {
public:
    explicit RecordingTarget(int id) {
        OnCommand(id, [this] { ++runs; });
    }
    int runs = 0;
};

} // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each data row, so a row
// starts with an empty tree and a new pane. A slot ending in _data fills the table for the test of
// the same name.
class TestOutlineView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void icons();
    void iconPictures();
    void selectingShowsItem_data();
    void selectingShowsItem();
    void itemWithoutRecordKeepsPage();
    void renameInPlace_data();
    void renameInPlace();
    void rightClick_data();
    void rightClick();
    void expandedFollowsBothWays();
    void collapsingMovesSelectionUp();
    void expandAllAndCollapseAll();
    void pageTurnedBookAfterExpandAll();
    void deepOutline();
    void deepBranchOpenings_data();
    void deepBranchOpenings();
    void longTitlesScrollSideways();
    void helpKeyOpensTopics();
    void routeEndsAtDocument();

private:
    // Adds an item together with a record, even when caption and location are empty. A test that
    // needs an item without a record calls InsertItem directly. TVI_NONE as parent makes a
    // top-level item.
    HTREEITEM Add(const std::string& title, HTREEITEM parent = TVI_NONE,
                  const std::string& caption = {}, const std::string& location = {}) {
        OutlineTree& tree = view->Tree();
        const HTREEITEM item = tree.InsertItem(title, parent);
        tree.SetItemData(item, std::make_unique<CItemData>(caption, location));
        return item;
    }
    // The number comes from the model, not from the painted picture. The tests expect 0 for an
    // open book, 2 for a closed one and 4 for a page, each plus 1 when the item is selected.
    int Icon(HTREEITEM item) const {
        return view->model()->data(view->IndexOf(item), OutlineModel::IconIndexRole).toInt();
    }
    // The point is in viewport coordinates, so mouse events made with it go to view->viewport().
    // The item has to be showing: a row inside a closed branch has no visual rectangle.
    QPoint CenterOf(HTREEITEM item) const { return view->visualRect(view->IndexOf(item)).center(); }

    std::unique_ptr<OutlineTree> outline; // the document's tree, which outlives the pane
    // Declared after outline, so member destruction too takes the view down before the tree it was
    // built on.
    std::unique_ptr<CAlbumoraTreeView> view;
    RecordingPicturePane picture;
    int modified = 0;
};

// The tree comes first because the view is built on it. The counters are cleared at the end, so a
// test counts just what it causes itself.
void TestOutlineView::init() {
    outline = std::make_unique<OutlineTree>();
    view = std::make_unique<CAlbumoraTreeView>(*outline);
    view->resize(300, 400);
    view->show();
    // Clicks and row rectangles depend on a laid-out window, so the test waits until it is really
    // on screen, for at most 30 seconds. A failure here keeps the test function from running.
    QVERIFY(QTest::qWaitForWindowExposed(view.get(), 30000));
    view->SetModifiedCallback([this] { ++modified; });
    picture.pages.clear();
    // The pane calls this instead of a real picture pane. The strings are copied into the recorded
    // page, so later changes to the item do not alter what was recorded.
    view->SetPageShower([this](const std::string& title, const std::string& caption,
                               const std::string& location) {
        picture.ShowItemPage(title, caption, location);
    });
    modified = 0;
}

// The view goes first because it was constructed on *outline and must not outlive it.
void TestOutlineView::cleanup() {
    view.reset();
    outline.reset();
}

// Follows one item from page to book and back through its states, changing it in turn through the
// tree and through the view, and reads the icon number after each step.
void TestOutlineView::icons() {
    OutlineTree& tree = view->Tree();
    const HTREEITEM only = Add("Holidays");
    QCOMPARE(Icon(only), 4);

    // The item has no children yet, but the flag is kept: as soon as Beach is added the item is an
    // open book, icon 0, and the view shows the branch open. ExpandAll treats childless items
    // differently, see pageTurnedBookAfterExpandAll.
    tree.Expand(only, true);
    const HTREEITEM child = Add("Beach", only);
    QCOMPARE(Icon(only), 0);
    QVERIFY(view->isExpanded(view->IndexOf(only)));

    // The user closes the branch with its expander.
    view->collapse(view->IndexOf(only));
    // The close was made in the view, so both checks prove that it travelled back to the tree: the
    // icon goes from 0 to 2 and the item's flag is cleared.
    QCOMPARE(Icon(only), 2);
    QVERIFY(!tree.IsItemExpanded(only));

    tree.SelectItem(only);
    // Selection adds one to the number: the closed book goes from 2 to 3, while the unselected
    // page inside it stays at 4.
    QCOMPARE(Icon(only), 3);
    QCOMPARE(Icon(child), 4);
    view->expand(view->IndexOf(only));
    QCOMPARE(Icon(only), 1);
    // Moving the current index in the view counts as selecting in the tree: the page goes from 4
    // to 5 and the book drops back from 1 to 0.
    view->setCurrentIndex(view->IndexOf(child));
    QCOMPARE(Icon(child), 5);
    QCOMPARE(Icon(only), 0);
}

void TestOutlineView::iconPictures() {
    // Six different 18x18 pictures: open, closed book and page, each with its selected look.
    const HTREEITEM book = Add("Book");
    Add("Page", book);
    // Filled in index order, so seen[i] is the picture of icon i. The last check of the test
    // relies on that.
    QList<QImage> seen;
    for (int i = 0; i < 6; ++i) {
        const QIcon icon = OutlineModel::TreeIcon(i);
        QVERIFY2(!icon.isNull(), qPrintable(QString::number(i)));
        // Both sides of every comparison are brought to one pixel format, so that images differ
        // only when their pixels do.
        const QImage image = icon.pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(18, 18));
        QVERIFY(!seen.contains(image));
        seen << image;
        // The selected look is its own picture, not a tint of the normal one.
        QCOMPARE(
            icon.pixmap(18, 18, QIcon::Selected).toImage().convertToFormat(QImage::Format_ARGB32),
            image);
    }
    // The book has a child and was neither opened nor selected, so the model has to hand out
    // picture 2, the closed book.
    const QIcon shown = view->model()->data(view->IndexOf(book), Qt::DecorationRole).value<QIcon>();
    QCOMPARE(shown.pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32), seen[2]);
}

// The two rows drive the same change from opposite ends: a click starts in the view and has to
// reach the tree, a tree selection starts in the tree and has to reach the view.
void TestOutlineView::selectingShowsItem_data() {
    QTest::addColumn<bool>("byClick");
    QTest::newRow("click") << true;
    QTest::newRow("tree selection") << false;
}

void TestOutlineView::selectingShowsItem() {
    QFETCH(bool, byClick);
    OutlineTree& tree = view->Tree();
    Add("Beach", TVI_NONE, "Sand and sea", "C:\\Pictures\\beach.jpg");
    const HTREEITEM hills = Add("Hills", TVI_NONE, "Windy", "www.example.com/hills.jpg");
    // Beach is selected first so that going to Hills is a real change. The pages are cleared
    // afterwards, which leaves just the page for Hills to be counted.
    tree.SelectItem(tree.GetRootItem());
    picture.pages.clear();

    if (byClick)
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CenterOf(hills));
    else
        tree.SelectItem(hills);

    QCOMPARE(tree.GetSelectedItem(), hills);
    QCOMPARE(view->currentIndex(), view->IndexOf(hills));
    // Exactly one page: the selection passes through both the tree and the view, and the echo from
    // one to the other must not show the item twice.
    QCOMPARE(picture.pages.size(), std::size_t(1));
    QCOMPARE(picture.pages.back(),
             RecordingPicturePane::Page("Hills", "Windy", "www.example.com/hills.jpg"));

    // Removing the selected item leaves nothing selected: the empty page.
    tree.DeleteItem(hills);
    // With the selected item gone, neither neighbour takes over. The view has no current index and
    // the page shower is called with three empty strings.
    QVERIFY(!view->currentIndex().isValid());
    QCOMPARE(picture.pages.back(), RecordingPicturePane::Page());
}

void TestOutlineView::itemWithoutRecordKeepsPage() {
    OutlineTree& tree = view->Tree();
    const HTREEITEM beach = Add("Beach", TVI_NONE, "Sand", "beach.jpg");
    // Made with InsertItem alone, so it has no CItemData. Selecting it must still move the view.
    const HTREEITEM bare = tree.InsertItem("No record");
    tree.SelectItem(beach);
    const std::size_t shown = picture.pages.size();
    tree.SelectItem(bare);
    QCOMPARE(view->currentIndex(), view->IndexOf(bare));
    // No call at all, not even one with an empty page, so the picture pane goes on showing Beach.
    QCOMPARE(picture.pages.size(), shown);
}

// Each row gives the text typed, the key that ends editing, the title expected afterwards as UTF-8
// bytes, and how often the modified callback should run.
void TestOutlineView::renameInPlace_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<int>("modifiedCalls");
    // Key 0: the user clicks elsewhere instead of pressing a key.
    QTest::newRow("new name") << QStringLiteral("Sunset") << int(Qt::Key_Return)
                              << QByteArray("Sunset") << 1;
    // An empty title is accepted like any other: it replaces Beach and counts as one modification.
    QTest::newRow("empty name") << QString() << int(Qt::Key_Return) << QByteArray() << 1;
    QTest::newRow("escape") << QStringLiteral("Sunset") << int(Qt::Key_Escape)
                            << QByteArray("Beach") << 0;
    // Confirming the old text is not a change. The title is set to what it was and the callback
    // must stay silent, whether editing ends by Enter or by a click elsewhere.
    QTest::newRow("unchanged, Enter") << QStringLiteral("Beach") << int(Qt::Key_Return)
                                      << QByteArray("Beach") << 0;
    QTest::newRow("unchanged, clicked away") << QStringLiteral("Beach") << 0
                                             << QByteArray("Beach") << 0;
    QTest::newRow("new name, clicked away") << QStringLiteral("Dunes") << 0
                                            << QByteArray("Dunes") << 1;
}

void TestOutlineView::renameInPlace() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QByteArray, label);
    QFETCH(int, modifiedCalls);
    OutlineTree& tree = view->Tree();
    const HTREEITEM beach = Add("Beach", TVI_NONE, "Sand", "beach.jpg");
    tree.SelectItem(beach);
    // Selecting Beach has already shown its page, so the count is remembered here and compared at
    // the end instead of being expected to be zero.
    const std::size_t shown = picture.pages.size();

    view->edit(view->IndexOf(beach));
    // The item view makes its editor a child of the viewport, which is why the search starts
    // there.
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Beach"));
    editor->setText(typed);
    // A window of its own that can take the focus from the editor. It is declared outside the
    // branch so that it lives until the results have been checked.
    QLineEdit elsewhere;
    if (key != 0) {
        QTest::keyClick(editor, Qt::Key(key));
    } else {
        elsewhere.show();
        elsewhere.activateWindow();
        elsewhere.setFocus();
    }
    // A closed editor may be hidden first and deleted later from the event loop, so either state
    // counts as finished.
    QTRY_VERIFY(!view->viewport()->findChild<QLineEdit*>() ||
                !view->viewport()->findChild<QLineEdit*>()->isVisible());
    QCoreApplication::processEvents();

    // The tree keeps the title as UTF-8 bytes and the model hands it out as a QString. Both are
    // checked, so a rename that reached just one of them would fail.
    QCOMPARE(QByteArray::fromStdString(tree.GetItemText(beach)), label);
    QCOMPARE(view->model()->data(view->IndexOf(beach)).toString(), QString::fromUtf8(label));
    QCOMPARE(modified, modifiedCalls);
    QCOMPARE(picture.pages.size(), shown); // the page keeps the old title
}

void TestOutlineView::rightClick_data() {
    QTest::addColumn<bool>("onItem");
    QTest::newRow("unselected item") << true;
    QTest::newRow("empty space") << false;
}

// A right click on an unselected item first selects it and then opens the menu. On empty space the
// menu opens too, but selection and page stay as they are.
void TestOutlineView::rightClick() {
    QFETCH(bool, onItem);
    OutlineTree& tree = view->Tree();
    const HTREEITEM beach = Add("Beach", TVI_NONE, "Sand", "beach.jpg");
    const HTREEITEM hills = Add("Hills", TVI_NONE, "Windy", "hills.jpg");
    tree.SelectItem(beach);
    picture.pages.clear();

    QMenu menu;
    menu.addAction(QStringLiteral("&Add Above"));
    view->SetContextMenu(&menu);
    bool menuShown = false;
    QPoint menuAt;
    // An open menu runs its own event loop and the click below does not return until it closes.
    // The timer is therefore set beforehand: it fires inside that loop, notes the menu's state and
    // closes it.
    QTimer::singleShot(0, &menu, [&] {
        menuShown = menu.isVisible();
        menuAt = menu.pos();
        menu.close();
    });

    // The view is 400 pixels high and has two rows, so a point 5 pixels above the bottom edge lies
    // below them. The next check confirms that no item is there.
    const QPoint click = onItem ? CenterOf(hills) : QPoint(20, view->viewport()->height() - 5);
    QVERIFY(!view->indexAt(click).isValid() || onItem);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, click);

    QVERIFY(menuShown);
    // The menu has to open at the pointer. The click is in viewport coordinates and the menu's
    // position is on the screen, hence the mapping.
    QCOMPARE(menuAt, view->viewport()->mapToGlobal(click));
    if (onItem) {
        QCOMPARE(tree.GetSelectedItem(), hills);
        // One page, not two: selecting by the right button must show the item just once.
        QCOMPARE(picture.pages.size(), std::size_t(1));
        QCOMPARE(std::get<0>(picture.pages.back()), std::string("Hills"));
    } else {
        QCOMPARE(tree.GetSelectedItem(), beach);
        QVERIFY(picture.pages.empty());
    }
    QCOMPARE(view->currentIndex(), view->IndexOf(tree.GetSelectedItem()));
}

// Opens and closes branches alternately through the tree and through the view, and each time
// checks the side that was not touched.
void TestOutlineView::expandedFollowsBothWays() {
    OutlineTree& tree = view->Tree();
    const HTREEITEM album = Add("Album");
    const HTREEITEM year = Add("2004", album);
    Add("June", year);

    tree.Expand(album, true);
    QVERIFY(view->isExpanded(view->IndexOf(album)));
    view->expand(view->IndexOf(year));
    QVERIFY(tree.IsItemExpanded(year));
    tree.Expand(album, false);
    QVERIFY(!view->isExpanded(view->IndexOf(album)));

    // Selecting a hidden item opens the branches above it, in the tree too.
    const HTREEITEM june = tree.GetChildItem(year);
    // June is hidden at this point because Album was closed just before; 2004 is still open.
    // Selecting June has to reopen Album.
    tree.SelectItem(june);
    QVERIFY(view->isExpanded(view->IndexOf(album)));
    QVERIFY(tree.IsItemExpanded(album));
    QVERIFY(view->visualRect(view->IndexOf(june)).isValid());
}

// Closes the branch around the selection twice, first through the view and then through the tree.
// The selection goes from June to 2004 and then to Album, since a hidden item must not stay
// selected.
void TestOutlineView::collapsingMovesSelectionUp() {
    OutlineTree& tree = view->Tree();
    const HTREEITEM album = Add("Album", TVI_NONE, "", "album.jpg");
    const HTREEITEM year = Add("2004", album);
    const HTREEITEM june = Add("June", year);
    tree.SelectItem(june);
    view->collapse(view->IndexOf(year));
    QCOMPARE(tree.GetSelectedItem(), year);
    QCOMPARE(view->currentIndex(), view->IndexOf(year));
    tree.Expand(album, false);
    QCOMPARE(tree.GetSelectedItem(), album);
    // The page follows the moved selection. Only Album was given a location here, so this value
    // cannot come from June or 2004.
    QCOMPARE(std::get<2>(picture.pages.back()), std::string("album.jpg"));
}

void TestOutlineView::expandAllAndCollapseAll() {
    OutlineTree& tree = view->Tree();
    const HTREEITEM album = Add("Album");
    const HTREEITEM year = Add("2004", album);
    const HTREEITEM june = Add("June", year);
    const HTREEITEM other = Add("Other");
    Add("Page", other);
    tree.SelectItem(june);
    // Closing Album moves the selection up to it, so June is selected again afterwards. Expand All
    // then starts with a selection two levels down, which it has to keep.
    view->collapse(view->IndexOf(album));
    tree.SelectItem(june);

    view->ExpandAll();
    for (HTREEITEM item : {album, year, other}) {
        QVERIFY(tree.IsItemExpanded(item));
        QVERIFY(view->isExpanded(view->IndexOf(item)));
    }
    QCOMPARE(tree.GetSelectedItem(), june);
    QVERIFY(!tree.GetExpandedFlag(june)); // a page has nothing to open

    view->CollapseAll();
    for (HTREEITEM item : {album, year, other}) {
        QVERIFY(!tree.IsItemExpanded(item));
        QVERIFY(!view->isExpanded(view->IndexOf(item)));
    }
    // Collapse All hides June and 2004, so the selection ends at the top-level ancestor, not at
    // the direct parent.
    QCOMPARE(tree.GetSelectedItem(), album);
    QCOMPARE(view->currentIndex(), view->IndexOf(album));
}

// Expand All opens the books; a page that gets its first child afterwards is a closed book,
// whose child shows once the tree opens it, and whose icons follow.
void TestOutlineView::pageTurnedBookAfterExpandAll() {
    OutlineTree& tree = view->Tree();
    const HTREEITEM album = Add("Album");
    const HTREEITEM page = Add("Page", album);
    const HTREEITEM other = Add("Other");
    view->ExpandAll();
    QVERIFY(view->isExpanded(view->IndexOf(album)));
    // Expand All leaves childless items without the flag. If it set the flag, a page would turn
    // into an open book as soon as it got a child.
    QVERIFY(!tree.GetExpandedFlag(page));
    QVERIFY(!tree.GetExpandedFlag(other));
    QCOMPARE(Icon(album), 0);
    QCOMPARE(Icon(page), 4);

    const HTREEITEM child = Add("Child", page);
    QVERIFY(!view->isExpanded(view->IndexOf(page)));
    QVERIFY(!view->visualRect(view->IndexOf(child)).isValid());
    // The page has become a closed book, so its icon goes from 4 to 2. Opening it through the tree
    // then gives 0.
    QCOMPARE(Icon(page), 2);
    tree.Expand(page, true);
    QVERIFY(view->isExpanded(view->IndexOf(page)));
    QVERIFY(view->visualRect(view->IndexOf(child)).isValid());
    QCOMPARE(Icon(page), 0);

    // Expand All again opens the new book with the others, Collapse All closes them all.
    tree.Expand(page, false);
    // Other was a page until now. With a child it is a book, so the second Expand All has to open
    // it as well.
    Add("Inside", other);
    view->ExpandAll();
    for (HTREEITEM item : {album, page, other})
        QVERIFY(view->isExpanded(view->IndexOf(item)));
    view->CollapseAll();
    for (HTREEITEM item : {album, page, other}) {
        QVERIFY(!view->isExpanded(view->IndexOf(item)));
        QVERIFY(!tree.GetExpandedFlag(item));
    }
}

void TestOutlineView::deepOutline() {
    // A chain 30,000 levels deep (made by Indent or read from a file).
    OutlineTree& tree = view->Tree();
    // The inserts run as one bulk change, which has to be ended before the view is used.
    tree.BeginBulkChange();
    HTREEITEM deepest = TVI_NONE;
    for (int level = 1; level <= 30000; ++level)
        deepest = tree.InsertItem("level " + std::to_string(level), deepest);
    // Only the deepest item gets a record, so the page checked below can come from no other item.
    tree.SetItemData(deepest, std::make_unique<CItemData>("bottom", "deep.jpg"));
    tree.EndBulkChange();

    tree.SelectItem(deepest);
    QCOMPARE(picture.pages.back(), RecordingPicturePane::Page("level 30000", "bottom", "deep.jpg"));
    QCOMPARE(view->currentIndex(), view->IndexOf(deepest));
    // The view opens the chain down to its deepest shown level and scrolls to that ancestor.
    HTREEITEM shown = deepest;
    int level = 30000;
    // Climbs from the deepest item until the parent is open in the view. The item reached is the
    // lowest row on show and level is its depth, which must equal kMaxOpenLevel.
    while (!view->isExpanded(view->IndexOf(tree.GetParentItem(shown)))) {
        shown = tree.GetParentItem(shown);
        --level;
    }
    QCOMPARE(level, CAlbumoraTreeView::kMaxOpenLevel);
    const QRect row = view->visualRect(view->IndexOf(shown));
    QVERIFY(row.top() >= 0 && row.bottom() <= view->viewport()->height());

    view->ExpandAll();
    // Expand All sets the tree's flags all the way down, here on level 29,999, although the view
    // opens no more than its limit.
    QVERIFY(tree.IsItemExpanded(tree.GetParentItem(deepest)));
    view->viewport()->repaint();
    view->CollapseAll();
    QCOMPARE(tree.GetSelectedItem(), tree.GetRootItem());
    tree.DeleteAllItems();
    QCOMPARE(tree.GetCount(), std::size_t(0));
}

namespace {

// The test table holds these values as int, so each row casts on the way in and the test switches
// on the int.
enum Opening {
    Asterisk,
    RightKey,
    PlusKey,
    ExpanderClick,
    DoubleClick,
    ScrollTo,
    Select,
    Recursively, // the program's code asking for a whole branch
    ViewExpand,  // any other way the item view opens a branch by itself
};

// The item's level (1 for the top level), counting no further than limit.
int LevelOf(const OutlineTree& tree, HTREEITEM item, int limit) {
    // The limit keeps the climb short for very deep items. A top-level item gives 1, TVI_NONE
    // gives 0, and an item at level 50,000 with limit 10 gives 10.
    int level = 0;
    for (; item != TVI_NONE && level < limit; item = tree.GetParentItem(item))
        ++level;
    return level;
}

} // namespace

// A branch open at level n shows the rows of level n + 1. The view shows rows down to level cap,
// so the deepest level that may be open is cap - 1.
void TestOutlineView::deepBranchOpenings_data() {
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("target");     // the level of the item acted on
    QTest::addColumn<int>("openLevels"); // the deepest level open in the view afterwards
    QTest::addColumn<bool>("treeFlag");  // the item's own expanded flag afterwards
    const int cap = CAlbumoraTreeView::kMaxOpenLevel;
    const int hidden = 50000; // far below what the view shows
    QTest::newRow("* on the top item") << int(Asterisk) << 1 << cap - 1 << true;
    QTest::newRow("Right on the top item") << int(RightKey) << 1 << 1 << true;
    QTest::newRow("+ on the top item") << int(PlusKey) << 1 << 1 << true;
    QTest::newRow("expander of the top item") << int(ExpanderClick) << 1 << 1 << true;
    QTest::newRow("double click on the top item") << int(DoubleClick) << 1 << 1 << true;
    // The asterisk sets the tree's flags on the whole branch, so the item's flag becomes true even
    // though the view cannot open this level.
    QTest::newRow("* on the deepest shown item") << int(Asterisk) << cap << cap - 1 << true;
    // The ancestors are open already because the item was selected. The key itself opens nothing,
    // and the tree's flag stays false so that tree and view still agree.
    QTest::newRow("Right on the deepest shown item") << int(RightKey) << cap << cap - 1 << false;
    QTest::newRow("+ on the deepest shown item") << int(PlusKey) << cap << cap - 1 << false;
    QTest::newRow("expander of the deepest shown item")
        << int(ExpanderClick) << cap << cap - 1 << false;
    QTest::newRow("double click on the deepest shown item")
        << int(DoubleClick) << cap << cap - 1 << false;
    QTest::newRow("* on a hidden deep item") << int(Asterisk) << hidden << cap - 1 << true;
    QTest::newRow("Right on a hidden deep item") << int(RightKey) << hidden << cap - 1 << false;
    QTest::newRow("+ on a hidden deep item") << int(PlusKey) << hidden << cap - 1 << false;
    // The top item is visible already, so scrolling to it opens no level.
    QTest::newRow("scroll to the top item") << int(ScrollTo) << 1 << 0 << false;
    QTest::newRow("scroll to the deepest shown item") << int(ScrollTo) << cap << cap - 1 << false;
    QTest::newRow("scroll to a hidden deep item") << int(ScrollTo) << hidden << cap - 1 << false;
    QTest::newRow("select a hidden deep item") << int(Select) << hidden << cap - 1 << false;
    QTest::newRow("whole branch of the top item") << int(Recursively) << 1 << cap - 1 << true;
    QTest::newRow("the item view opening the deepest shown item")
        << int(ViewExpand) << cap << cap - 1 << false;
}

void TestOutlineView::deepBranchOpenings() {
    QFETCH(int, way);
    QFETCH(int, target);
    QFETCH(int, openLevels);
    QFETCH(bool, treeFlag);
    const int cap = CAlbumoraTreeView::kMaxOpenLevel;

    // A branch 100,000 levels deep, and a small one beside it.
    OutlineTree& tree = view->Tree();
    tree.BeginBulkChange();
    std::vector<HTREEITEM> chain; // chain[i] is at level i + 1
    HTREEITEM parent = TVI_NONE;
    for (int level = 1; level <= 100000; ++level)
        chain.push_back(parent = tree.InsertItem("level " + std::to_string(level), parent));
    const HTREEITEM other = tree.InsertItem("Other");
    tree.InsertItem("Page", other);
    tree.EndBulkChange();
    const HTREEITEM top = chain.front();
    // Levels count from 1 and the vector from 0, so level 50,000 is chain[49999].
    const HTREEITEM item = chain[std::size_t(target - 1)];

    // Every branch the view opens, whichever way, stays above the deepest level.
    int deepestOpened = 0;
    // Listens to the view's signal because a final look would miss a branch that was opened too
    // deep and closed again. Counting up to cap + 1 is enough to recognise a level beyond the
    // limit.
    connect(view.get(), &CAlbumoraTreeView::expanded, view.get(), [&](const QModelIndex& index) {
        deepestOpened = std::max(deepestOpened, LevelOf(tree, view->ItemOf(index), cap + 1));
    });
    // The expander sits left of the item's text; the column is made wide enough to reach it.
    view->header()->setStretchLastSection(false);
    view->header()->resizeSection(0, view->indentation() * (cap + 10));
    // Scrolls so that the item's text starts in the middle of the viewport, then measures again
    // because the row has moved. With the bar at 0, text at 2000 and a width of 300, the bar goes
    // to 1850 and the text to 150. The expander lies half an indentation to its left.
    auto expanderOf = [&](HTREEITEM shown) {
        view->scrollTo(view->IndexOf(shown));
        const QRect text = view->visualRect(view->IndexOf(shown));
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + text.left() -
                                              view->viewport()->width() / 2);
        const QRect row = view->visualRect(view->IndexOf(shown));
        return QPoint(row.left() - view->indentation() / 2, row.center().y());
    };

    // Keys act on the current item, so it is selected first. ScrollTo runs with nothing selected,
    // and Select makes the selection as its own step.
    if (way != ScrollTo && way != Select)
        tree.SelectItem(item);
    view->setFocus();
    switch (way) {
    case Asterisk:
        QTest::keyClick(view.get(), Qt::Key_Asterisk, Qt::KeypadModifier);
        break;
    case RightKey:
        QTest::keyClick(view.get(), Qt::Key_Right);
        break;
    case PlusKey:
        QTest::keyClick(view.get(), Qt::Key_Plus);
        break;
    case ExpanderClick:
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, expanderOf(item));
        break;
    case DoubleClick: {
        // Moves from the expander into the text: half an indentation plus 10 pixels right of where
        // it starts. The check below proves that the point hits the item.
        const QPoint at = expanderOf(item) + QPoint(view->indentation() + 10, 0);
        QCOMPARE(view->ItemOf(view->indexAt(at)), item);
        // What a widget is sent for a double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        break;
    }
    case ScrollTo:
        view->scrollTo(view->IndexOf(item));
        break;
    case Select:
        tree.SelectItem(item);
        break;
    case Recursively:
        view->expandRecursively(view->IndexOf(item));
        break;
    case ViewExpand:
        view->expand(view->IndexOf(item));
        break;
    }
    // Paints at once, so the rows are laid out and drawn with the new branches before anything is
    // measured.
    view->viewport()->repaint();

    QVERIFY2(deepestOpened < cap, qPrintable(QString::number(deepestOpened)));
    // Goes through the whole chain from the top, so the last open item found gives the deepest
    // open level, even if an item above it were closed.
    int deepestOpen = 0;
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (view->isExpanded(view->IndexOf(chain[i])))
            deepestOpen = int(i) + 1;
    QCOMPARE(deepestOpen, openLevels);
    // The item below the deepest open level shows; the one under it does not.
    QVERIFY(view->visualRect(view->IndexOf(chain[std::size_t(openLevels)])).isValid());
    QVERIFY(!view->visualRect(view->IndexOf(chain[std::size_t(openLevels) + 1])).isValid());
    QCOMPARE(tree.GetExpandedFlag(item), treeFlag);
    // The second-to-last item is the deepest one with a child, at level 99,999, far below what the
    // view opens.
    if (way == Asterisk) // the program's own walk sets the flag of every branch below
        QVERIFY(tree.IsItemExpanded(chain[chain.size() - 2]));
    // The small branch beside the chain must stay closed: each way of opening acts on its own
    // branch only.
    QVERIFY(!tree.GetExpandedFlag(other));
    QVERIFY(!view->isExpanded(view->IndexOf(other)));
    QCOMPARE(tree.GetSelectedItem(), way == ScrollTo ? TVI_NONE : item);

    // The user closes the top item by its expander: its branch hides, the selection moves up.
    if (view->isExpanded(view->IndexOf(top))) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, expanderOf(top));
        QVERIFY(!view->isExpanded(view->IndexOf(top)));
        QVERIFY(!tree.GetExpandedFlag(top));
        QVERIFY(!view->visualRect(view->IndexOf(chain[1])).isValid());
        QCOMPARE(tree.GetSelectedItem(), way == ScrollTo ? TVI_NONE : top);
    }
    view->viewport()->repaint();

    // Closing the album.
    tree.DeleteAllItems();
    QCOMPARE(tree.GetCount(), std::size_t(0));
    QCOMPARE(view->model()->rowCount(), 0);
    QVERIFY(!view->currentIndex().isValid());
    // Checked once more because closing the top item and deleting the items also move the
    // selection, and that must not open a branch too deep.
    QVERIFY2(deepestOpened < cap, qPrintable(QString::number(deepestOpened)));
}

void TestOutlineView::longTitlesScrollSideways() {
    const HTREEITEM shortOne = Add("Beach");
    QCoreApplication::processEvents();
    // The short title fits the pane of 300 pixels, so there is nothing to scroll.
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);

    const std::string longTitle =
        "A very long title for a picture taken at the far end of the beach at sunset, "
        "with the whole family and the dog";
    const HTREEITEM longOne = Add(longTitle);
    QTRY_VERIFY(view->horizontalScrollBar()->maximum() > 0);

    // The cut-off title shows whole in a tooltip; one that fits shows none.
    auto tipAt = [this](HTREEITEM item) {
        // Sends the tooltip event by hand instead of waiting for the pointer to rest. The text
        // counts only when the event was accepted and a tip is up; otherwise the result is an
        // empty string.
        const QPoint pos = view->visualRect(view->IndexOf(item)).center();
        QHelpEvent help(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(view->viewport(), &help);
        return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tipAt(longOne), QString::fromStdString(longTitle));
    QCOMPARE(tipAt(shortOne), QString());

    // Scrolled to its end, the title can be read to its last word.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    const QRect row = view->visualRect(view->IndexOf(longOne));
    // The start of the row lies left of the viewport, so the view really has scrolled, and the
    // right edge may stick out by at most 4 pixels.
    QVERIFY(row.left() < 0);
    QVERIFY(row.right() <= view->viewport()->width() + 4);

    // Without the long title the column has to shrink again, which takes the scroll range back to
    // 0.
    view->Tree().DeleteItem(longOne);
    QTRY_COMPARE(view->horizontalScrollBar()->maximum(), 0);
}

void TestOutlineView::helpKeyOpensTopics() {
    QTemporaryDir help;
    // The help page has to exist in the folder that the environment variable names, so a small one
    // is written there first.
    QFile page(help.filePath(QStringLiteral("albumora.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    qputenv("ALBUMORA_HELP_DIR", QFile::encodeName(help.path()));
    QList<QUrl> opened;
    // Catches the address instead of starting a browser. Returning true reports that it was
    // opened.
    SetUrlOpenerForTesting([&](const QUrl& url) {
        opened << url;
        return true;
    });
    Add("Beach");
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_F1);
    // The opener refers to the local list, so it is taken out before the checks: a failing check
    // returns from the function at once.
    SetUrlOpenerForTesting({});
    QCOMPARE(opened.size(), 1);
    // F1 opens the page at its topics section, while the address itself names the file written
    // above.
    QCOMPARE(opened.first().fragment(), QStringLiteral("topics"));
    QCOMPARE(opened.first().toLocalFile(), QFileInfo(page).absoluteFilePath());
}

// A command unknown to the pane goes on to the document. Without a document 32771 is disabled;
// with one it is enabled and runs once. 32772 stays disabled because nobody has a handler for it.
void TestOutlineView::routeEndsAtDocument() {
    RecordingTarget document(32771);
    QVERIFY(!view->IsCommandEnabled(32771));
    view->SetDocument(&document);
    QVERIFY(view->IsCommandEnabled(32771));
    QVERIFY(view->RunCommand(32771));
    QCOMPARE(document.runs, 1);
    QVERIFY(!view->IsCommandEnabled(32772));
}

// Supplies main with the QApplication that widgets need. The include after it brings in the
// generated meta-object code, since the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestOutlineView)
#include "tst_outline_view.moc"
