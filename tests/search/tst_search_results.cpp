// The Search Results dialog and the commands that step through the results, through the real
// widgets: the rows and their label, Go To Item, View Previous Search Results, Next and
// Previous Search Item with their availability, deletions, and the pictures handed on.
#include "EventWaits.h"
#include "FreshStore.h"
#include "Ids.h"
#include "MainWindow.h"
#include "MessageTypes.h"
#include "ModalDriver.h"
#include "SearchCommands.h"
#include "SearchResults.h"
#include "SearchResultsDialog.h"
#include "Shell.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <optional>

using namespace ids;

namespace {

// Gives null if the control is not a list view. The helpers below use the result unchecked, so
// they are meant for the results dialog alone.
QListView* List(QWidget* modal) {
    return qobject_cast<QListView*>(FindControl(modal, IDC_RESULTS_LIST));
}

// Copies the texts out, because the tests compare them after the dialog has closed.
QStringList RowTexts(QWidget* modal) {
    QStringList rows;
    QAbstractItemModel* model = List(modal)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString();
    return rows;
}

// Gives -1 when no row is selected. The tests start their variable at -2, so an answer that never
// ran is not mistaken for an empty selection.
int SelectedRow(QWidget* modal) {
    const QModelIndexList selected = List(modal)->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// visualRect answers in viewport coordinates, so the events go to the viewport and not to the list
// itself. The row has to be scrolled into view for its centre to be hit.
void ClickRow(QWidget* modal, int row, bool twice = false) {
    QListView* list = List(modal);
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice) // the second press of a double click
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

QString CountLabel(QWidget* modal) {
    auto* label = qobject_cast<QLabel*>(FindControl(modal, IDC_RESULTS_COUNT));
    return label ? label->text() : QStringLiteral("<none>");
}

// The main window the New Search command is posted to.
class Frame : public QMainWindow, public CommandTarget {
public:
    // The handler notes which modal dialog is active at the moment it runs, which tells a command
    // that waited for the results to close from one that ran on top of them.
    Frame() {
        OnCommand(ID_SEARCH_SEARCH, [this] {
            ++searches;
            modalWhenRun = QApplication::activeModalWidget();
        });
    }
    int searches = 0;
    QWidget* modalWhenRun = nullptr;
};

} // namespace

// Each test works on a small outline, a result list and a pending list that follow it, and the
// commands built over all three. Running a dialog blocks until it closes, so a test first queues
// its answers with ModalDriver, one for each modal turn and in order. The answers copy what they
// see into locals, and the checks follow once the dialog has returned.
class TestSearchResults : public QObject {
    Q_OBJECT
    FreshStore store_;
    // Declared in the order of dependence. Members are destroyed in reverse, so even without
    // Release the commands and lists would go before the tree they refer to.
    std::unique_ptr<OutlineTree> tree_;
    std::unique_ptr<SearchResultList> results_;
    std::unique_ptr<TrackedItemList> pending_;
    std::unique_ptr<CSearchCommands> commands_;
    HTREEITEM a_ = 0, b_ = 0, c_ = 0;

    // An empty location makes an item without a picture. The handle stays usable until the item is
    // deleted or the tree is emptied.
    HTREEITEM Add(const std::string& title, const std::string& location = {},
                  HTREEITEM parent = TVI_NONE) {
        const HTREEITEM h = tree_->InsertItem(title, parent);
        tree_->SetItemData(h, std::make_unique<CItemData>("", location));
        return h;
    }

    // The lists leave the tree before it goes.
    void Release() {
        commands_.reset();
        pending_.reset();
        results_.reset();
        tree_.reset();
    }

    bool Available(int id) { return commands_->IsCommandEnabled(id); }

    // Opens the results as after a search, answering with `answer`.
    void ShowFresh(std::function<void(QWidget*)> answer, SearchResultsHooks hooks = {}) {
        ModalDriver::Answer(std::move(answer));
        CSearchResultsDialog dialog(true, *tree_, *results_, *pending_, std::move(hooks));
        dialog.Run();
    }

private slots:
    void init() {
        store_.Open();
        // Has to come before the new tree is assigned, as that assignment would destroy an old
        // tree while lists still followed it. On the first test there is nothing to release.
        Release();
        tree_ = std::make_unique<OutlineTree>();
        results_ = std::make_unique<SearchResultList>(*tree_);
        pending_ = std::make_unique<TrackedItemList>(*tree_);
        commands_ = std::make_unique<CSearchCommands>(*tree_, *results_, *pending_);
        // Found items A, B and C in a branch; B has no picture.
        const HTREEITEM top = Add("Holiday");
        a_ = Add("Beach A", "C:\\Pictures\\a.jpg", top);
        b_ = Add("Beach B", "", top);
        c_ = Add("Beach C", "www.example.com/c.jpg", top);
        // The branch itself is not a result. Index 0 is A, 1 is B and 2 is C, and the tests count
        // on these positions.
        results_->Replace({a_, b_, c_});
        results_->SetCurrent(0);
        // Tests compare the size of the log and index into it, so it has to start empty.
        ModalDriver::ClearLog();
    }
    // Tears down first and checks afterwards, because a failing QCOMPARE returns at once and would
    // leave the store open. An answer still pending means that a dialog the test expected never
    // opened.
    void cleanup() {
        Release();
        store_.Close();
        QCOMPARE(ModalDriver::PendingAnswers(), 0);
        QCOMPARE(ModalDriver::UnexpectedCount(), 0);
    }

    void threeResultsOpenAtTheFirstRowWithTheirLabel() {
        // Moves the index off 0, so that the 0 checked at the end can only come from opening the
        // dialog.
        results_->SetCurrent(2);
        QStringList rows;
        QString label, title;
        int selected = -2;
        bool buddy = false;
        ShowFresh([&](QWidget* m) {
            title = m->windowTitle();
            rows = RowTexts(m);
            label = CountLabel(m);
            buddy = qobject_cast<QLabel*>(FindControl(m, IDC_RESULTS_COUNT))->buddy() == List(m);
            selected = SelectedRow(m);
            PressDialogButton(m, IDOK); // Close
        });
        QCOMPARE(title, QStringLiteral("Search Results"));
        QCOMPARE(rows, (QStringList{"Beach A", "Beach B", "Beach C"}));
        // The ampersand marks I as the access key to the list.
        QCOMPARE(label, QStringLiteral("&Items Found (3):"));
        QVERIFY(buddy);
        QCOMPARE(selected, 0);
        QCOMPARE(results_->Current(), 0);
    }

    // Follows one index through the dialog and the commands: Go To Item sets 2, Escape from the
    // reopened dialog leaves 2, Previous gives 1 and then 0, and Next gives 1 again. Each step
    // also selects the item in the outline. The ends do not wrap: at 2 Next is unavailable, and at
    // 0 Previous is.
    void goToItemThenViewPreviousThenPreviousItem() {
        ShowFresh([&](QWidget* m) {
            ClickRow(m, 2);
            PressDialogButton(m, IDC_RESULTS_GO_TO_ITEM);
        });
        QCOMPARE(tree_->GetSelectedItem(), c_);
        QCOMPARE(results_->Current(), 2);
        QVERIFY(!Available(ID_SEARCH_NEXT));
        QVERIFY(Available(ID_SEARCH_PREVIOUS));

        int selected = -2;
        ModalDriver::Answer([&](QWidget* m) {
            selected = SelectedRow(m);
            QTest::keyClick(m, Qt::Key_Escape);
        });
        QVERIFY(commands_->RunCommand(ID_SEARCH_VIEWPREVIOUS)); // F8
        QCOMPARE(selected, 2);
        QCOMPARE(results_->Current(), 2);

        QVERIFY(commands_->RunCommand(ID_SEARCH_PREVIOUS)); // F12
        QCOMPARE(tree_->GetSelectedItem(), b_);
        QCOMPARE(results_->Current(), 1);
        QVERIFY(commands_->RunCommand(ID_SEARCH_PREVIOUS));
        QCOMPARE(tree_->GetSelectedItem(), a_);
        QVERIFY(!Available(ID_SEARCH_PREVIOUS)); // the first result
        QVERIFY(Available(ID_SEARCH_NEXT));
        QVERIFY(commands_->RunCommand(ID_SEARCH_NEXT)); // F11
        QCOMPARE(tree_->GetSelectedItem(), b_);
        QCOMPARE(results_->Current(), 1);
    }

    void doubleClickGoesToTheItemAndEnterToo() {
        ShowFresh([&](QWidget* m) { ClickRow(m, 1, true); });
        QCOMPARE(tree_->GetSelectedItem(), b_);
        QCOMPARE(results_->Current(), 1);
        // A fresh opening starts at row 0 again, whatever the double click left, so two presses of
        // Down reach row 2.
        ShowFresh([&](QWidget* m) {
            QTest::keyClick(List(m), Qt::Key_Down);
            QTest::keyClick(List(m), Qt::Key_Down);
            QTest::keyClick(List(m), Qt::Key_Return); // the default button
        });
        QCOMPARE(tree_->GetSelectedItem(), c_);
        QCOMPARE(results_->Current(), 2);
    }

    // Index 7 has no row among three results, so the dialog opens without a selection. Go To Item
    // then stores the selected row as it is, which turns 7 into -1, and leaves the outline's
    // selection on B.
    void closeKeepsTheIndexAndGoToWithoutRowTouchesNothing() {
        tree_->SelectItem(b_);
        results_->SetCurrent(7); // past the end, as after deletions
        int selected = -2;
        ModalDriver::Answer([&](QWidget* m) {
            selected = SelectedRow(m);
            PressDialogButton(m, IDC_RESULTS_GO_TO_ITEM);
        });
        CSearchResultsDialog dialog(false, *tree_, *results_, *pending_);
        dialog.Run();
        QCOMPARE(selected, -1);
        QCOMPARE(tree_->GetSelectedItem(), b_);
        QCOMPARE(results_->Current(), -1);
        // From -1 Next starts at the first entry; Previous is not available.
        QVERIFY(!Available(ID_SEARCH_PREVIOUS));
        // The step is -1 + 1 = 0, so the first result is reached and not skipped.
        QVERIFY(commands_->RunCommand(ID_SEARCH_NEXT));
        QCOMPARE(tree_->GetSelectedItem(), a_);
    }

    // The result list follows the outline, so deleting A drops its entry, but the index stays a
    // bare position. It was 1 for B in {A, B, C} and is still 1 in {B, C}, the last place, which
    // is why Next goes away and Previous leads back to B.
    void deletingAnEarlierResultMovesTheEntriesNotTheIndex() {
        results_->SetCurrent(1); // B
        QVERIFY(tree_->DeleteItem(a_));
        QCOMPARE(results_->Items(), (ItemList{b_, c_}));
        QCOMPARE(results_->Current(), 1); // now names C
        QVERIFY(!Available(ID_SEARCH_NEXT));
        QVERIFY(Available(ID_SEARCH_PREVIOUS));
        QVERIFY(commands_->RunCommand(ID_SEARCH_PREVIOUS));
        QCOMPARE(tree_->GetSelectedItem(), b_);
        QCOMPARE(results_->Current(), 0);
    }

    // Two deletions leave one entry while the index stays at 2, so the reopened dialog finds no
    // row to select. Closing with IDOK does not store that missing row, as Go To Item would; with
    // -1 Previous would be unavailable.
    void deletingTheLastTwoResults() {
        results_->SetCurrent(2);
        QVERIFY(tree_->DeleteItem(b_));
        QVERIFY(tree_->DeleteItem(c_));
        QStringList rows;
        QString label;
        int selected = -2;
        ModalDriver::Answer([&](QWidget* m) {
            rows = RowTexts(m);
            label = CountLabel(m);
            selected = SelectedRow(m);
            PressDialogButton(m, IDOK);
        });
        QVERIFY(commands_->RunCommand(ID_SEARCH_VIEWPREVIOUS));
        QCOMPARE(rows, QStringList{"Beach A"});
        QCOMPARE(label, QStringLiteral("&Items Found (1):"));
        QCOMPARE(selected, -1);
        // 2 - 1 is outside the list: the last entry is taken.
        QVERIFY(Available(ID_SEARCH_PREVIOUS));
        QVERIFY(commands_->RunCommand(ID_SEARCH_PREVIOUS));
        QCOMPARE(tree_->GetSelectedItem(), a_);
        QCOMPARE(results_->Current(), 0);
    }

    // The function takes an entry out of the list only. The index is not adjusted here either, so
    // 2 now lies past the end of a list of two.
    void removingAnEntryByHand() {
        results_->SetCurrent(2);
        RemoveFromSearchResults(*results_, b_);
        QCOMPARE(results_->Items(), (ItemList{a_, c_}));
        RemoveFromSearchResults(*results_, b_); // not there: nothing changes
        QCOMPARE(results_->Items(), (ItemList{a_, c_}));
        QCOMPARE(results_->Current(), 2);
        QVERIFY(tree_->IsValid(b_)); // the item itself stays in the outline
    }

    // Search depends on the outline having items, the other three on there being results. One new
    // item therefore brings Search back while View Previous stays unavailable.
    void anotherAlbumEmptiesTheResults() {
        QVERIFY(Available(ID_SEARCH_SEARCH));
        QVERIFY(Available(ID_SEARCH_VIEWPREVIOUS));
        QVERIFY(Available(ID_SEARCH_NEXT));
        tree_->DeleteAllItems(); // what opening or starting another album does
        QVERIFY(results_->empty());
        for (int id :
             {ID_SEARCH_SEARCH, ID_SEARCH_VIEWPREVIOUS, ID_SEARCH_NEXT, ID_SEARCH_PREVIOUS})
            QVERIFY2(!Available(id), qPrintable(QString::number(id)));
        // A command that is not available is refused with false and opens no dialog; an opened one
        // would have no answer queued for it.
        QVERIFY(!commands_->RunCommand(ID_SEARCH_VIEWPREVIOUS));
        Add("A new album's first item");
        QVERIFY(Available(ID_SEARCH_SEARCH));
        QVERIFY(!Available(ID_SEARCH_VIEWPREVIOUS));
    }

    // The dialog gives the list a scroll width taken from its widest title plus an "X" of margin.
    // The short titles fit, so their scroll maximum is 0; the long one has to push it above 0.
    void aLongTitleWidensTheScrollRange() {
        int shortMaximum = -1, longMaximum = -1, room = 0, width = 0, measured = 0;
        ShowFresh([&](QWidget* m) {
            shortMaximum = List(m)->horizontalScrollBar()->maximum();
            PressDialogButton(m, IDOK);
        });
        const std::string longTitle =
            "Beach " + std::string(40, 'W') + " at the far end of the long title";
        const HTREEITEM wide = Add(longTitle);
        results_->Replace({a_, wide, c_});
        ModalDriver::Answer([&](QWidget* m) {
            QListView* list = List(m);
            longMaximum = list->horizontalScrollBar()->maximum();
            room = list->viewport()->width();
            measured =
                list->fontMetrics().horizontalAdvance(QString::fromStdString(longTitle) + "X");
            PressDialogButton(m, IDOK);
        });
        CSearchResultsDialog dialog(true, *tree_, *results_, *pending_);
        dialog.Run();
        // Readable after Run because the dialog object outlives its window. The values taken from
        // the list had to be copied inside the answer.
        width = dialog.ScrollWidth();
        QCOMPARE(shortMaximum, 0);
        QVERIFY2(width >= measured, qPrintable(QString("%1 < %2").arg(width).arg(measured)));
        // Allows a twentieth plus 2 pixels for rounding: a measured width of 400 accepts 400 to
        // 422.
        QVERIFY(width <= measured + measured / 20 + 2);
        // Scrolled to the right end, the whole title and its "X" are in view.
        QVERIFY(longMaximum > 0);
        // The scroll maximum is the furthest offset of the left edge, so adding the viewport's
        // width gives the rightmost pixel that can be shown.
        QVERIFY2(longMaximum + room >= measured,
                 qPrintable(QString("%1 + %2 < %3").arg(longMaximum).arg(room).arg(measured)));
    }

    void widestRowOfTextsOutsideAscii() {
        QFont font = QApplication::font();
        // Byte C9 followed by t is not valid UTF-8, so this title can only be read as
        // Windows-1252. A hex escape takes in every hex digit after it; these work because a t or
        // a space follows each one.
        const HTREEITEM windows = Add("\xC9t\xE9 \xE0 la mer");          // Windows-1252
        const HTREEITEM utf8 = Add("\xC3\x89t\xC3\xA9 \xC3\xA0 la mer"); // the same, UTF-8
        const QFontMetrics fm(font);
        const int exact = fm.horizontalAdvance(QStringLiteral("Été à la mer") + "X");
        // Both spellings have to measure as the same text. Bytes of the UTF-8 title taken one by
        // one would count extra characters and exceed the upper bound.
        for (HTREEITEM h : {windows, utf8}) {
            const int w = CSearchResultsDialog::WidestRow(*tree_, {h}, font);
            QVERIFY2(w >= exact && w <= exact + exact / 20 + 2, qPrintable(QString::number(w)));
        }
        // Without items the result is 0, not the width of the margin alone.
        QCOMPARE(CSearchResultsDialog::WidestRow(*tree_, {}, font), 0);
    }

    // B alone has no picture, so both buttons end in a message box. The modal turns alternate
    // between dialog, box, dialog, box and dialog, which gives five log entries with the boxes at
    // 1 and 3.
    void resultsWithoutPicturesSayNoAndStayOpen() {
        results_->Replace({b_});
        int hooked = 0;
        SearchResultsHooks hooks;
        // Both hooks raise the same counter, so a single 0 at the end shows that neither was
        // called.
        hooks.showSlides = [&](const ItemList&, HTREEITEM) { ++hooked; };
        hooks.runEmailDialog = [&](const ItemList&, const ItemList&, ItemList&) {
            ++hooked;
            return IDOK;
        };
        bool openAfterSlides = false, openAfterEmail = false;
        ModalDriver::Answer([](QWidget* m) { PressDialogButton(m, IDC_RESULTS_SLIDE_SHOW); });
        ModalDriver::Answer([](QWidget* box) { PressMessageBoxButton(box, IDOK); });
        ModalDriver::Answer([&](QWidget* m) {
            openAfterSlides = m->isVisible();
            PressDialogButton(m, IDC_RESULTS_EMAIL);
        });
        ModalDriver::Answer([](QWidget* box) { PressMessageBoxButton(box, IDOK); });
        ModalDriver::Answer([&](QWidget* m) {
            openAfterEmail = m->isVisible();
            PressDialogButton(m, IDOK);
        });
        CSearchResultsDialog dialog(true, *tree_, *results_, *pending_, hooks);
        dialog.Run();
        const QList<ModalRecord>& log = ModalDriver::Log();
        QCOMPARE(log.size(), 5);
        QCOMPARE(log[1].text, QStringLiteral("No pictures to display"));
        QCOMPARE(log[1].icon, int(MsgIcon::Warning));
        QCOMPARE(log[3].text, QStringLiteral("No pictures to e-mail"));
        QCOMPARE(log[3].icon, int(MsgIcon::Warning));
        QVERIFY(openAfterSlides && openAfterEmail);
        QCOMPARE(hooked, 0);
    }

    void slideShowAndEmailTakeThePicturesOfTheRows() {
        // Waiting is not among the results. It starts out as the pending picture, so that the
        // first OK can be seen to replace the list rather than add to it.
        const HTREEITEM waiting = Add("Waiting", "C:\\w.jpg");
        pending_->Replace({waiting});
        ItemList slides, offered, pendingSeen;
        HTREEITEM start = 0;
        int sends = 0;
        // Paired by index with the lists below. Run 0 is OK with C, so pending becomes {C}; run 1
        // is Cancel with A, so it stays {C}; run 2 is Send with A and C, so it becomes {A, C} and
        // is sent. Cancel returns a different list on purpose, to show that it is ignored.
        std::vector<int> answers = {IDOK, IDCANCEL, IDC_EMAIL_SEND};
        std::vector<ItemList> chosen = {{c_}, {a_}, {a_, c_}};
        std::size_t run = 0;
        SearchResultsHooks hooks;
        hooks.showSlides = [&](const ItemList& pictures, HTREEITEM from) {
            slides = pictures;
            start = from;
        };
        hooks.runEmailDialog = [&](const ItemList& newItems, const ItemList& pending,
                                   ItemList& result) {
            offered = newItems;
            pendingSeen = pending;
            result = chosen[run];
            // The index moves on only here, after chosen has been read with it, so both vectors
            // stay in step. A further run needs an entry in each.
            return answers[run++];
        };
        hooks.sendPendingPictures = [&] { ++sends; };
        std::vector<ItemList> pendingAfter;
        ShowFresh(
            [&](QWidget* m) {
                // The selected row is handed on as the start even though its item is not among the
                // pictures, so a showSlides hook has to cope with a start it cannot find in its
                // list.
                ClickRow(m, 1); // B, which has no picture
                PressDialogButton(m, IDC_RESULTS_SLIDE_SHOW);
                for (int i = 0; i < 3; ++i) {
                    PressDialogButton(m, IDC_RESULTS_EMAIL);
                    pendingAfter.push_back(pending_->Items());
                }
                QVERIFY(m->isVisible());
                PressDialogButton(m, IDOK);
            },
            hooks);
        QCOMPARE(slides, (ItemList{a_, c_}));
        QCOMPARE(start, b_);
        QCOMPARE(offered, (ItemList{a_, c_}));
        QCOMPARE(pendingSeen, (ItemList{c_})); // the last run saw what the first one left
        // OK replaces the pending pictures, Cancel leaves them, Send replaces and sends.
        QCOMPARE(pendingAfter[0], (ItemList{c_}));
        QCOMPARE(pendingAfter[1], (ItemList{c_}));
        QCOMPARE(pendingAfter[2], (ItemList{a_, c_}));
        QCOMPARE(sends, 1);
    }

    // New Search only posts its command. The count is still 0 right after the button press and
    // rises once events are processed after the dialog has gone. The clicked row is kept as the
    // index on the way out.
    void newSearchOpensTheSearchDialogOnceTheResultsHaveClosed() {
        Frame frame;
        AfxSetMainWnd(&frame);
        int searchesWhileOpen = -1;
        ShowFresh([&](QWidget* m) {
            ClickRow(m, 1);
            PressDialogButton(m, IDC_RESULTS_NEW_SEARCH);
            searchesWhileOpen = frame.searches;
        });
        QCOMPARE(results_->Current(), 1);
        QCOMPARE(searchesWhileOpen, 0);
        QTRY_COMPARE(frame.searches, 1);
        QCOMPARE(frame.modalWhenRun, nullptr);
        QVERIFY(fixture::RunQueued()); // a second search would have been queued by now
        QCOMPARE(frame.searches, 1);
        // The frame lives on this test's stack, so the global pointer is cleared before it goes.
        AfxSetMainWnd(nullptr);
    }

    // One command runs two dialogs in a row, so two answers are queued. The search finds the same
    // three items that init put in, so the log's dialog ids show that both dialogs ran, and the
    // index moved to 2 beforehand shows the reset to 0.
    void searchCommandShowsTheResultsFromTheTop() {
        results_->SetCurrent(2);
        QStringList rows;
        int selected = -2;
        ModalDriver::Answer([](QWidget* m) {
            SetControlText(m, IDC_SEARCH_TEXT, QStringLiteral("beach"));
            PressDialogButton(m, IDOK);
        });
        ModalDriver::Answer([&](QWidget* m) {
            rows = RowTexts(m);
            selected = SelectedRow(m);
            PressDialogButton(m, IDOK);
        });
        QVERIFY(commands_->RunCommand(ID_SEARCH_SEARCH));
        QCOMPARE(ModalDriver::Log().at(0).dialogId, IDD_SEARCH);
        QCOMPARE(ModalDriver::Log().at(1).dialogId, IDD_SEARCH_RESULTS);
        QCOMPARE(rows, (QStringList{"Beach A", "Beach B", "Beach C"}));
        QCOMPARE(selected, 0);
        QCOMPARE(results_->Current(), 0);
        // The history was written before the results showed.
        QCOMPARE(GetProfileString("Search", "MRUSearchItem1"),
                 std::string("beach\n1062\n1012\n0\n0\n1053"));
    }

    // The command returns true even when the user cancels: it tells that the command ran, not that
    // a search was made. The earlier results stay as they were.
    void cancelledSearchShowsNoResults() {
        ModalDriver::Answer([](QWidget* m) { PressDialogButton(m, IDCANCEL); });
        QVERIFY(commands_->RunCommand(ID_SEARCH_SEARCH));
        QCOMPARE(ModalDriver::Log().size(), 1);
        QCOMPARE(results_->Items(), (ItemList{a_, b_, c_}));
    }

    void helpOpensAtTheResultsContext() {
        qputenv("ALBUMORA_HELP_DIR", ALBUMORA_HELP_SOURCE);
        QList<QUrl> opened;
        // Catches the address in place of opening it; returning true reports it as opened.
        SetUrlOpenerForTesting([&](const QUrl& url) {
            opened << url;
            return true;
        });
        ShowFresh([](QWidget* m) {
            QTest::keyClick(m, Qt::Key_F1);
            PressDialogButton(m, IDOK);
        });
        // The opener and the variable are put back before the first check, since a failing check
        // returns at once and would leave them set for later tests.
        SetUrlOpenerForTesting({});
        qunsetenv("ALBUMORA_HELP_DIR");
        QCOMPARE(opened.size(), 1);
        // 0x20000 is 131072, so the anchor is context-131218.
        const QString anchor = QStringLiteral("context-%1").arg(0x20000 + 146);
        QCOMPARE(opened.first().fragment(), anchor);
        QFile help(opened.first().toLocalFile());
        QVERIFY(help.open(QIODevice::ReadOnly));
        // Also looks for the anchor in the help page itself, so a context number without a
        // matching id fails here.
        QVERIFY(help.readAll().contains(("id=\"" + anchor + "\"").toUtf8()));
    }
};

// Creates a QApplication, which the widgets and fonts used here need.
QTEST_MAIN(TestSearchResults)
#include "tst_search_results.moc"
