// Dragging items in the outline pane with real mouse events on the real pane: where a dropped
// branch lands, what never moves, the Drop question on the first item, the drop highlight, the
// expand and scroll timers, Escape, the pointer and the mouse while dragging, and picture files
// dropped from the file manager.
#include "../document/OutlineNotation.h"
#include "AlbumoraTreeView.h"
#include "Dialog.h"
#include "DropDialog.h"
#include "Ids.h"
#include "ModalDriver.h"
#include "OutlinePaneFixture.h"
#include "OutlineDrag.h"
#include "OutlineEdits.h"
#include "PictureImport.h"
#include "ProfileStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <memory>
#include <tuple>

using namespace notation;

namespace {

using fixture::Page;

// The Drop question answered: "above", "below" (the choice it opens with) or "cancel".
ModalDriver::AnswerFn DropAnswer(const QString& answer, bool* grabbedWhileAsked = nullptr,
                                 bool* belowShown = nullptr) {
    // The lambda captures by value, so it holds copies of the two pointers; the bools they point
    // at must live until the question has been answered. A null pointer skips that check.
    return [=](QWidget* m) {
        if (grabbedWhileAsked)
            *grabbedWhileAsked = QWidget::mouseGrabber() != nullptr;
        if (belowShown) {
            // Both records are taken before any button is touched, because setting a radio button
            // below would overwrite the choice the dialog opened with.
            auto* below = qobject_cast<QRadioButton*>(FindControl(m, ids::IDC_DROP_BELOW));
            *belowShown = below && below->isChecked();
        }
        if (answer == QLatin1String("cancel")) {
            PressDialogButton(m, ids::IDCANCEL);
            return;
        }
        // Any answer other than "cancel" and "above" ends up as below, so a misspelt answer is not
        // reported here.
        SetControlChecked(
            m, answer == QLatin1String("above") ? ids::IDC_DROP_ABOVE : ids::IDC_DROP_BELOW, true);
        PressDialogButton(m, ids::IDOK);
    };
}

// The Import Pictures option dialog closed with OK and its box as it shows.
ModalDriver::AnswerFn OptionsOk() {
    return [](QWidget* m) { PressDialogButton(m, ids::IDOK); };
}

// Colours the same to the eye: the style shades a selection a little where it has the focus.
bool Near(const QColor& a, const QColor& b) {
    // The limit holds for each channel and includes 8: reds of 100 and 108 still match, 100 and
    // 109 do not. Alpha is not compared.
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 &&
           qAbs(a.blue() - b.blue()) <= 8;
}

// Counts the activations of the window it watches.
struct WindowActivations : QObject {
    int count = 0;
    // Returning false lets the event go on to the watched widget, so counting does not change how
    // the window behaves.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
};

// Builds the text/uri-list form, in which CRLF ends each entry, the last one included: two entries
// a and b give "a\r\nb\r\n". An empty list gives empty bytes.
QByteArray UriList(const QStringList& uris) {
    QByteArray out;
    for (const QString& uri : uris)
        out += uri.toUtf8() + "\r\n";
    return out;
}

} // namespace

// Drives the pane through events sent to its viewport and compares the whole tree, written as
// text, before and after. In that text * marks the selected item, + an expanded one, and brackets
// hold the children: "Top +A[*A1 A2] B" has A open with A1 selected. Tests call Build first, then
// start a drag or drop files, and read the result with Describe.
class TestOutlineDrag : public fixture::OutlinePaneTest {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once, and init and cleanup around each test and each of its data
    // rows, so every row starts with a new pane.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data only fills the table of rows for the test of the same name.
    void dropsMoveTheBranch_data();
    void dropsMoveTheBranch();
    void emptySpaceInsideDropsOnTheLastTarget();
    void outsideThePaneNothingMoves();
    void theFirstItemAsks_data();
    void theFirstItemAsks();
    void theMovedBranchIsCollapsedAndSelected();
    void pressingSelectsOnlyWithoutADrag();
    void aSecondClickStillRenames();
    void whileDragging();
    void openAfterTwoTicks();
    void scrollZones();
    void escapeDropsOnTheTarget();
    void shellDrops();
    void shellDropsWithFileNamesAsTitles();
    void shellDropsTakeLongPathsAndSkipOthers();
    void shellDropOfNothingAcceptedAsksNothing();
    void shellDropActivatesTheWindow();
    void dialogHelp();

private:
    OutlineTree& Tree() { return *outline; }
    HTREEITEM Item(const char* label) { return Find(Tree(), label); }
    QWidget* Surface() { return view->viewport(); }
    // Gives the middle of an item's row in viewport coordinates. The scroll comes first because
    // visualRect depends on the scroll position; for the same reason a point obtained here is
    // stale once the view scrolls again.
    QPoint At(const char* label) {
        const QModelIndex index = view->IndexOf(Item(label));
        view->scrollTo(index);
        return view->visualRect(index).center();
    }
    void Press(const QPoint& at) { QTest::mousePress(Surface(), Qt::LeftButton, {}, at); }
    void MoveTo(const QPoint& at) { QTest::mouseMove(Surface(), at); }
    void Release(const QPoint& at) { QTest::mouseRelease(Surface(), Qt::LeftButton, {}, at); }
    // Presses on an item and moves far enough for the drag to begin, then over the target.
    void StartDrag(const char* from) {
        // Qt calls a move a drag only past startDragDistance, so with a distance of 10 the pointer
        // goes 12 pixels down. This first move only begins the drag: no drop target is set until
        // the next one.
        const QPoint start = At(from);
        Press(start);
        MoveTo(start + QPoint(0, QApplication::startDragDistance() + 2));
    }
    // The move over the target has to come before the release, since it is the move that sets the
    // target. The point is worked out again for the release in case the rows have shifted.
    void DragAndDrop(const char* from, const char* to) {
        StartDrag(from);
        MoveTo(At(to));
        Release(At(to));
    }
    // Reads the row's background two pixels from its right edge, clear of the short labels used
    // here. It does not scroll, so the row must already be in view.
    QColor PixelOf(const char* label) {
        const QImage image = Surface()->grab().toImage();
        const QRect row = view->visualRect(view->IndexOf(Item(label)));
        return image.pixelColor(row.right() - 2, row.center().y());
    }
    void Drop(const QByteArray& uris);

};

void TestOutlineDrag::initTestCase() {
    // The offscreen platform has no pointer to grab and no window stack; the pane's requests
    // for them are what it says.
    static QtMessageHandler previous = nullptr;
    // The old handler is kept in a static because a handler must be a plain function, and a lambda
    // that captures cannot become one. Messages that are not filtered are passed on to it.
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            // Only these two texts are swallowed; any other warning still reaches the test log.
            if (message.contains(QLatin1String("does not support grabbing the mouse")) ||
                message.contains(QLatin1String("does not support raise()")))
                return;
            previous(type, context, message);
        });
    OpenStore();
}

void TestOutlineDrag::init() {
    MakePane();
}

void TestOutlineDrag::cleanup() {
    // Everything goes first, so a failed test leaves nothing for the next one.
    const bool dragging = view->Drag().IsDragging();
    DropPane();
    QVERIFY(!dragging);
    // An answer still queued means a question the test expected never opened.
    QCOMPARE(ModalDriver::PendingAnswers(), 0);
    QCOMPARE(ModalDriver::UnexpectedCount(), 0);
}

// Dropping on the first item of the whole tree opens a question, so these trees put Top or P there
// and drop on other items.
void TestOutlineDrag::dropsMoveTheBranch_data() {
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("after"); // empty: nothing moves
    QTest::newRow("onto itself") << "Top *A B C"
                                 << "B"
                                 << "B"
                                 << "";
    QTest::newRow("onto a descendant") << "Top *+A[+B[C]] D"
                                       << "A"
                                       << "C"
                                       << "";
    // B already follows A, so landing after A would change nothing; it goes above instead. An item
    // from further down, such as C in "Top *A B C", lands after A.
    QTest::newRow("second onto first: above it") << "+P[*A B C]"
                                                 << "B"
                                                 << "A"
                                                 << "+P[*B A C]";
    QTest::newRow("first onto second: after it") << "+P[*A B C]"
                                                 << "A"
                                                 << "B"
                                                 << "+P[B *A C]";
    // The open branch takes B in, ahead of its present child A1.
    QTest::newRow("onto an expanded item: its first child") << "Top +A[A1] *B"
                                                            << "B"
                                                            << "A"
                                                            << "Top +A[*B A1]";
    // A closed branch does not take the item in: C becomes the next sibling of A, and A1 stays
    // where it was.
    QTest::newRow("onto a collapsed item with children: after its branch") << "Top *A[A1] B C"
                                                                           << "C"
                                                                           << "A"
                                                                           << "Top A[A1] *C B";
    // A1 changes level and becomes a sibling of B. A keeps its + because A2 is still inside it.
    QTest::newRow("a child out of its branch") << "Top +A[*A1 A2] B"
                                               << "A1"
                                               << "B"
                                               << "Top +A[A2] B *A1";
}

void TestOutlineDrag::dropsMoveTheBranch() {
    // This local hides the fixture's member of the same name inside the function, so the tree
    // itself is reached through Tree().
    QFETCH(QString, outline);
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(QString, after);
    Build(Tree(), outline);
    // The rows where nothing moves are compared with this text rather than with the notation typed
    // in the table.
    const QString before = Describe(Tree());
    DragAndDrop(qPrintable(dragged), qPrintable(target));
    QCOMPARE(Describe(Tree()), after.isEmpty() ? before : after);
    // A whole drop counts as one change, and a drop that moves nothing counts as none.
    QCOMPARE(modified, after.isEmpty() ? 0 : 1);
    QCOMPARE(StrayRecords(Tree()), QStringList());
    QCOMPARE(view->DropHighlight(), TVI_NONE);
}

void TestOutlineDrag::emptySpaceInsideDropsOnTheLastTarget() {
    Build(Tree(), "Top *A B C");
    StartDrag("C");
    MoveTo(At("A"));
    // A point 60 pixels under the last row. The two checks after it make sure that no item lies
    // there and that it is still inside the viewport; otherwise the test would prove something
    // else.
    const QPoint empty(20, view->visualRect(view->IndexOf(Item("C"))).bottom() + 60);
    QVERIFY(!view->indexAt(empty).isValid());
    QVERIFY(Surface()->rect().contains(empty));
    MoveTo(empty);
    QCOMPARE(view->DropHighlight(), Item("A")); // the last target stays highlighted
    Release(empty);
    // C was released over nothing but lands after A, the last item it passed over.
    QCOMPARE(Describe(Tree()), QStringLiteral("Top A *C B"));
}

void TestOutlineDrag::outsideThePaneNothingMoves() {
    Build(Tree(), "Top *A B C");
    StartDrag("C");
    MoveTo(At("A"));
    // To the right of the viewport but level with A, so only the sideways distance can be what
    // stops the drop.
    const QPoint outside(Surface()->width() + 30, At("A").y());
    MoveTo(outside);
    QCOMPARE(view->DropHighlight(), Item("A"));
    // A is still highlighted at this moment, so it is the place of the release, not a missing
    // target, that keeps the tree as it is.
    Release(outside);
    QCOMPARE(Describe(Tree()), QStringLiteral("Top *A B C"));
    QCOMPARE(modified, 0);
    QCOMPARE(view->DropHighlight(), TVI_NONE);
    QVERIFY(!view->Drag().IsDragging());
}

// There is no Top in these trees: A is the first item of all, which is what brings up the
// question.
void TestOutlineDrag::theFirstItemAsks_data() {
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("after");
    QTest::newRow("second, above") << "*A B C"
                                   << "B"
                                   << "above"
                                   << "*B A C";
    // B stands directly below A already, so "below" would leave the tree unchanged; the result is
    // the same as for "above".
    QTest::newRow("second, below: still above it") << "*A B C"
                                                   << "B"
                                                   << "below"
                                                   << "*B A C";
    QTest::newRow("third, above") << "*A B C"
                                  << "C"
                                  << "above"
                                  << "*C A B";
    // C is not the next neighbour of A, so "below" has an effect here: A B C becomes A C B.
    QTest::newRow("third, below") << "*A B C"
                                  << "C"
                                  << "below"
                                  << "A *C B";
    // Below an open item means inside it, as its first child, just as for a drop on any other
    // expanded item.
    QTest::newRow("onto the expanded first item, below") << "+A[A1] *B"
                                                         << "B"
                                                         << "below"
                                                         << "+A[*B A1]";
    QTest::newRow("cancel") << "*A B C"
                            << "C"
                            << "cancel"
                            << "*A B C";
}

void TestOutlineDrag::theFirstItemAsks() {
    QFETCH(QString, outline);
    QFETCH(QString, dragged);
    QFETCH(QString, answer);
    QFETCH(QString, after);
    Build(Tree(), outline);
    // Both flags start at the value that fails, so an answer that never ran cannot pass for a good
    // one.
    bool grabbedWhileAsked = true;
    bool belowShown = false;
    // Queued before the drag because the question opens during the release, and DragAndDrop
    // returns only after it is closed.
    ModalDriver::Answer(DropAnswer(answer, &grabbedWhileAsked, &belowShown));
    DragAndDrop(qPrintable(dragged), "A");
    QCOMPARE(ModalDriver::Log().size(), 1);
    QCOMPARE(ModalDriver::Log().first().dialogId, ids::IDD_DROP);
    QCOMPARE(ModalDriver::Log().first().title, QStringLiteral("Drop"));
    QVERIFY2(!grabbedWhileAsked, "the pane kept the mouse while the question was open");
    QVERIFY(belowShown);
    QCOMPARE(Describe(Tree()), after);
    // Cancelling must not mark the document as changed.
    QCOMPARE(modified, answer == QLatin1String("cancel") ? 0 : 1);
    // The grab given up for the question must not come back after it.
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestOutlineDrag::theMovedBranchIsCollapsedAndSelected() {
    Build(Tree(), "Top *+A[+A1[x y] A2] B");
    DragAndDrop("A", "B");
    // Both A and A1 were open before the drag; the + is gone from each, so the whole moved branch
    // closes, not just its top item.
    QCOMPARE(Describe(Tree()), QStringLiteral("Top B *A[A1[x y] A2]"));
    QCOMPARE(StrayRecords(Tree()), QStringList());
    const HTREEITEM moved = Item("A");
    QCOMPARE(view->currentIndex(), view->IndexOf(moved));
    QVERIFY(!view->isExpanded(view->IndexOf(moved)));
    QVERIFY(!pages.empty());
    // The last page shown has to be that of the moved item.
    QCOMPARE(pages.back(), Page("A", "c:A", "l:A"));
}

void TestOutlineDrag::pressingSelectsOnlyWithoutADrag() {
    Build(Tree(), "*A B C");
    // Building the tree may already have shown pages; clearing them lets the count below stand for
    // the click alone.
    pages.clear();
    // A click selects at the release.
    Press(At("C"));
    QCOMPARE(Tree().GetSelectedItem(), Item("A"));
    Release(At("C"));
    QCOMPARE(Tree().GetSelectedItem(), Item("C"));
    QCOMPARE(view->currentIndex(), view->IndexOf(Item("C")));
    QCOMPARE(pages.size(), std::size_t(1));
    // A drag leaves the selection as it was, and so does its drop outside.
    pages.clear();
    // The drag starts on B while C is selected, so dragged item and selection can be told apart.
    StartDrag("B");
    QVERIFY(view->Drag().IsDragging());
    QCOMPARE(view->Drag().DraggedItem(), Item("B"));
    QCOMPARE(Tree().GetSelectedItem(), Item("C"));
    QCOMPARE(view->currentIndex(), view->IndexOf(Item("C")));
    // Released outside, so nothing moves and no page is shown again.
    Release(QPoint(-40, -40));
    QCOMPARE(Tree().GetSelectedItem(), Item("C"));
    QVERIFY(pages.empty());
}

void TestOutlineDrag::aSecondClickStillRenames() {
    // The press that waits for a drag is still a click: on the selected item it opens the
    // label for editing, as before.
    Build(Tree(), "*A B");
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, At("A"));
    // Gives null until a visible editor exists. Editing starts with a delay after the click and
    // the editor goes away later too, hence the waiting checks around it.
    const auto editor = [this] {
        auto* line = Surface()->findChild<QLineEdit*>();
        return line && line->isVisible() ? line : nullptr;
    };
    QTRY_VERIFY(editor());
    QCOMPARE(editor()->text(), QStringLiteral("A"));
    // Escape gives up the edit, so the label stays as it was.
    QTest::keyClick(editor(), Qt::Key_Escape);
    QTRY_VERIFY(!editor());
    QCOMPARE(Describe(Tree()), QStringLiteral("*A B"));
}

void TestOutlineDrag::whileDragging() {
    Build(Tree(), "*A B C");
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // Both colours are sampled before the drag, with A selected and B not, and serve as the
    // measure for the checks that follow.
    const QColor plain = PixelOf("B");
    const QColor selected = PixelOf("A");
    // If the style drew both rows alike, the later comparisons would pass without proving
    // anything.
    QVERIFY(!Near(plain, selected));

    StartDrag("C");
    const COutlineDrag& drag = view->Drag();
    // The timers run only now.
    QVERIFY(drag.ExpandTimer().isActive());
    QCOMPARE(drag.ExpandTimer().interval(), 500);
    QVERIFY(drag.ScrollTimer().isActive());
    QCOMPARE(drag.ScrollTimer().interval(), 100);
    QCOMPARE(QWidget::mouseGrabber(), Surface());
    QCOMPARE(drag.DropTarget(), TVI_NONE);
    MoveTo(At("C"));
    // The dragged item itself can be the target; releasing on it moves nothing.
    QCOMPARE(drag.DropTarget(), Item("C"));
    // The pointer inside: the drawn arrow above a row; outside: the forbidden sign.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    QVERIFY(cursor);
    QCOMPARE(cursor->shape(), Qt::BitmapCursor);
    QCOMPARE(cursor->hotSpot(), QPoint(1, 1));
    QCOMPARE(cursor->pixmap().size(), QSize(32, 32));
    // Left of the pane but level with B, so the change of pointer comes from leaving the pane and
    // not from the row.
    MoveTo(QPoint(-10, At("B").y()));
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    MoveTo(At("B"));
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);

    // Only the target shows highlighted, in the selection's colour.
    QCOMPARE(view->DropHighlight(), Item("B"));
    QVERIFY(Near(PixelOf("B"), selected));
    // A is still the selected item, yet it is drawn plain while another row is the target. Its
    // colour returns after the release.
    QVERIFY(Near(PixelOf("A"), plain));
    QVERIFY(!Near(PixelOf("A"), selected));
    QVERIFY(Near(PixelOf("C"), plain));

    // Ending outside leaves the tree alone, so the colours afterwards can be compared with those
    // sampled at the start.
    Release(QPoint(-10, -10));
    QVERIFY(!drag.ExpandTimer().isActive());
    QVERIFY(!drag.ScrollTimer().isActive());
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(view->DropHighlight(), TVI_NONE);
    QVERIFY(Near(PixelOf("B"), plain));
    QVERIFY(Near(PixelOf("A"), selected));
}

void TestOutlineDrag::openAfterTwoTicks() {
    Build(Tree(), "Top *Leaf Closed[Inside] Other[O1]");
    // Any item will do for the drag; Top is taken because none of the items visited below lies
    // inside its branch.
    StartDrag("Top");
    COutlineDrag& drag = view->Drag();
    // Sends the move to the view and also places the pointer there, so that both the event and the
    // global cursor position name the same row.
    const auto pointAt = [this](const char* label) {
        const QPoint at = At(label);
        MoveTo(at);
        QCursor::setPos(Surface()->mapToGlobal(at));
    };
    const QModelIndex closed = view->IndexOf(Item("Closed"));

    // Resting: the first tick only notes the item, the second opens it.
    pointAt("Closed");
    // The ticks are called by hand instead of waiting 500 ms for each one.
    drag.OnExpandTick();
    QVERIFY(!Tree().GetExpandedFlag(Item("Closed")));
    drag.OnExpandTick();
    QVERIFY(Tree().IsItemExpanded(Item("Closed")));
    QVERIFY(view->isExpanded(closed));

    // Moving on between the ticks starts again.
    pointAt("Leaf");
    // This tick notes Leaf. The next one finds Other and only notes that, so it takes a third
    // tick, the second in a row over Other, to open it.
    drag.OnExpandTick();
    pointAt("Other");
    drag.OnExpandTick();
    QVERIFY(!Tree().GetExpandedFlag(Item("Other")));
    drag.OnExpandTick();
    QVERIFY(Tree().IsItemExpanded(Item("Other")));

    // An item without children never opens.
    pointAt("Leaf");
    // Four ticks are twice what opens an item with children.
    for (int i = 0; i < 4; ++i)
        drag.OnExpandTick();
    QVERIFY(!Tree().GetExpandedFlag(Item("Leaf")));

    Release(QPoint(-10, -10));
    // The branches opened on the way stay open after the drag, and nothing has moved.
    QCOMPARE(Describe(Tree()), QStringLiteral("Top *Leaf +Closed[Inside] +Other[O1]"));
}

void TestOutlineDrag::scrollZones() {
    // A hundred items in one flat list overflow the pane, and since they are all at the top level
    // a row number is also the item's number.
    QString text = QStringLiteral("*I0");
    for (int i = 1; i < 100; ++i)
        text += QStringLiteral(" I%1").arg(i);
    Build(Tree(), text);
    StartDrag("I0");
    COutlineDrag& drag = view->Drag();
    // The row under a point just inside the top edge, so one line of scrolling changes the result
    // by exactly one.
    const auto topRow = [this] { return view->indexAt(QPoint(5, 2)).row(); };
    // Starting half way leaves room to scroll both up and down.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    const int middle = topRow();
    QVERIFY(middle > 10);

    // The rectangle of the whole pane in screen coordinates, since the ticks are tested against
    // the pointer's place on the screen.
    const QRect pane(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QPoint above(pane.center().x(), pane.top() - 10);
    const QPoint below(pane.center().x(), pane.bottom() + 10);
    const QPoint inside = pane.center();
    // As high as the upper zone but left of the pane, so only the sideways position differs from
    // the point above.
    const QPoint beside(pane.left() - 10, pane.top() - 10);

    // Above: the first tick arms, every later one scrolls a line.
    QCursor::setPos(above);
    // With 50 as the middle row, the upward ticks give 50, 49 and 48, the tick beside the pane
    // keeps 48, and the return goes straight to 47. After the visit inside, the downward ticks
    // give 47, 48 and 49.
    drag.OnScrollTick();
    QCOMPARE(topRow(), middle);
    drag.OnScrollTick();
    QCOMPARE(topRow(), middle - 1);
    drag.OnScrollTick();
    QCOMPARE(topRow(), middle - 2);
    // Sideways out of the zone: no scrolling, and still armed on coming back.
    QCursor::setPos(beside);
    drag.OnScrollTick();
    QCOMPARE(topRow(), middle - 2);
    QCursor::setPos(above);
    drag.OnScrollTick();
    QCOMPARE(topRow(), middle - 3);
    // Inside disarms.
    QCursor::setPos(inside);
    drag.OnScrollTick();
    QCOMPARE(topRow(), middle - 3);
    // Below: armed again by the first tick.
    QCursor::setPos(below);
    drag.OnScrollTick();
    QCOMPARE(topRow(), middle - 3);
    drag.OnScrollTick();
    QCOMPARE(topRow(), middle - 2);
    drag.OnScrollTick();
    QCOMPARE(topRow(), middle - 1);

    Release(QPoint(-10, -10));
    QCOMPARE(modified, 0);
}

void TestOutlineDrag::escapeDropsOnTheTarget() {
    Build(Tree(), "Top *A B C");
    StartDrag("C");
    // The target set here is what the key acts on: C lands after A without the mouse button being
    // released.
    MoveTo(At("A"));
    // Escape pressed changes nothing; released, it drops on the highlighted item.
    QTest::keyPress(view.get(), Qt::Key_Escape);
    QVERIFY(view->Drag().IsDragging());
    QTest::keyRelease(view.get(), Qt::Key_Escape);
    QVERIFY(!view->Drag().IsDragging());
    QCOMPARE(Describe(Tree()), QStringLiteral("Top A *C B"));
    QCOMPARE(modified, 1);
    // The button's own release later moves nothing more.
    Release(At("B"));
    QCOMPARE(Describe(Tree()), QStringLiteral("Top A *C B"));
    QCOMPARE(modified, 1);
    // Escape at other times does nothing here.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QCOMPARE(Describe(Tree()), QStringLiteral("Top A *C B"));
}

void TestOutlineDrag::Drop(const QByteArray& uris) {
    // The events only point at this object, so it must outlive all three of them and is deleted
    // here afterwards.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), uris);
    const QPoint at(10, 10);
    // Enter, move and drop are sent in the order a real drag delivers them, and each must be
    // accepted on its own.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::NoButton,
                          Qt::NoModifier);
    QApplication::sendEvent(Surface(), &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, enter.possibleActions(), data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Surface(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(QPointF(at), enter.possibleActions(), data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Surface(), &drop);
    QVERIFY(drop.isAccepted());
    delete data;
    // The items come after the drop is done.
    QTRY_COMPARE(ModalDriver::PendingAnswers(), 0);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestOutlineDrag::shellDrops() {
    // The folder is made under the home folder because the checks below write locations with home
    // as C:\, so home/Drop.abc becomes C:\Drop.abc.
    QTemporaryDir dir(QDir::home().filePath(QStringLiteral("Drop.XXXXXX")));
    QVERIFY(dir.isValid());
    QStringList uris;
    // Given out of order on purpose: the tree is expected to list them as a, b, c. Opening each
    // for writing creates an empty file, which is enough.
    for (const char* name : {"c.eps", "a.jpg", "b.jpeg"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        uris << QUrl::fromLocalFile(file.fileName()).toString();
    }
    Build(Tree(), "*A B");
    ModalDriver::Answer(OptionsOk());
    Drop(UriList(uris));
    QCOMPARE(ModalDriver::Log().size(), 1);
    QCOMPARE(ModalDriver::Log().first().dialogId, ids::IDD_IMPORT_PICTURES);
    const QString folder = QStringLiteral("C:\\") + QDir::home().relativeFilePath(dir.path());
    // Titled with their paths as the desktop writes them; .jpeg is a picture too.
    QCOMPARE(Describe(Tree()),
             QStringLiteral("+A[*%1/a.jpg %1/b.jpeg %1/c.eps] B").arg(dir.path()));
    const CItemData* record = Tree().GetItemData(Tree().GetSelectedItem());
    QVERIFY(record);
    QCOMPARE(QString::fromStdString(record->location), folder + QStringLiteral("\\a.jpg"));
    QVERIFY(record->caption.empty());
    QCOMPARE(modified, 1);
}

void TestOutlineDrag::shellDropsWithFileNamesAsTitles() {
    QTemporaryDir dir(QDir::home().filePath(QStringLiteral("Drop.XXXXXX")));
    QVERIFY(dir.isValid());
    QStringList uris;
    for (const char* name : {"Beach day.JPEG", "old scan.bmp"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        uris << QUrl::fromLocalFile(file.fileName()).toString();
    }
    Build(Tree(), "*A");
    bool shownChecked = false;
    // The lambda holds references to locals, which is fine because Drop returns only after the
    // dialog has been answered.
    ModalDriver::Answer([&](QWidget* m) {
        // Without the indent the pictures follow A as siblings instead of becoming its children.
        SetControlChecked(m, ids::IDC_IMPORT_INDENT, false);
        SetControlChecked(m, ids::IDC_IMPORT_FILE_NAMES, true);
        PressDialogButton(m, ids::IDOK);
    });
    Drop(UriList(uris));
    // The titles are the file names without extension, also when that is in capitals.
    QCOMPARE(Describe(Tree()), QStringLiteral("A *Beach day old scan"));
    // The fallback of -1 tells a setting that was never written from one stored as 0 or 1.
    QCOMPARE(store->GetProfileInt("Settings", "UseFileNamesAsTitles", -1), 1);
    // The next drop opens with the choice made.
    Tree().DeleteAllItems();
    ModalDriver::Answer([&](QWidget* m) {
        auto* box = qobject_cast<QAbstractButton*>(FindControl(m, ids::IDC_IMPORT_FILE_NAMES));
        // Read before the box is changed, since it has to show what the first drop stored.
        shownChecked = box && box->isChecked();
        SetControlChecked(m, ids::IDC_IMPORT_FILE_NAMES, false);
        PressDialogButton(m, ids::IDOK);
    });
    Drop(UriList(uris.mid(1)));
    QVERIFY(shownChecked);
    QCOMPARE(Describe(Tree()), QStringLiteral("*%1/old scan.bmp").arg(dir.path()));
    QCOMPARE(store->GetProfileInt("Settings", "UseFileNamesAsTitles", -1), 0);
}

void TestOutlineDrag::shellDropsTakeLongPathsAndSkipOthers() {
    QTemporaryDir dir(QDir::home().filePath(QStringLiteral("Drop.XXXXXX")));
    QVERIFY(dir.isValid());
    // A folder 300 characters deep, a folder named like a picture, another machine's file and
    // a web address.
    QString deep = dir.path();
    // Each pass adds 26 characters, so twelve passes are needed to get past 300, making the folder
    // part 312 characters longer.
    while (deep.size() < dir.path().size() + 300)
        deep += QStringLiteral("/a-rather-long-folder-name");
    QVERIFY(QDir().mkpath(deep));
    QFile longOne(deep + QStringLiteral("/Z long.PNG"));
    QVERIFY(longOne.open(QIODevice::WriteOnly));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.jpg")));
    const QStringList uris = {
        QStringLiteral("# a comment line"),
        QUrl::fromLocalFile(longOne.fileName()).toString(),
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder.jpg"))).toString(),
        QStringLiteral("file://elsewhere.example/pictures/x.jpg"),
        QStringLiteral("https://example.com/y.jpg"),
        QStringLiteral("file://localhost") +
            QUrl::fromLocalFile(dir.filePath(QStringLiteral("caf\u00e9 #1.gif")))
                .toString(QUrl::FullyEncoded)
                .mid(7),
    };
    Build(Tree(), "*A");
    ModalDriver::Answer([](QWidget* m) {
        SetControlChecked(m, ids::IDC_IMPORT_INDENT, false);
        PressDialogButton(m, ids::IDOK);
    });
    Drop(UriList(uris));
    const QString folder = QStringLiteral("C:\\") + QDir::home().relativeFilePath(dir.path());
    QString deepLocation = QStringLiteral("C:\\") + QDir::home().relativeFilePath(deep);
    // The relative path comes with forward slashes, while stored locations use backslashes.
    deepLocation.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QCOMPARE(Describe(Tree()),
             QStringLiteral("A *%2/Z long.PNG %1/caf\u00e9 #1.gif").arg(dir.path(), deep));
    const CItemData* record = Tree().GetItemData(Tree().GetSelectedItem());
    QCOMPARE(QString::fromStdString(record->location), deepLocation + QStringLiteral("\\Z long.PNG"));
    QVERIFY(deepLocation.size() > 300);
    QVERIFY(!folder.isEmpty());
}

void TestOutlineDrag::shellDropOfNothingAcceptedAsksNothing() {
    QTemporaryDir dir(QDir::home().filePath(QStringLiteral("Drop.XXXXXX")));
    Build(Tree(), "*A");
    // Neither type is taken, so the drop is accepted as an event but no dialog opens. No answer is
    // queued either: a question here would be unexpected.
    Drop(UriList({QUrl::fromLocalFile(dir.filePath(QStringLiteral("b.tiff"))).toString(),
                  QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.txt"))).toString()}));
    QVERIFY(ModalDriver::Log().isEmpty());
    QCOMPARE(Describe(Tree()), QStringLiteral("*A"));
    QCOMPARE(modified, 0);

    // Something else than files is not taken at all.
    QMimeData text;
    // The text looks like a path to a picture, but without a list of URIs it is refused as soon as
    // it enters.
    text.setText(QStringLiteral("C:\\a.jpg"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Surface(), &enter);
    QVERIFY(!enter.isAccepted());
}

void TestOutlineDrag::shellDropActivatesTheWindow() {
    QTemporaryDir dir(QDir::home().filePath(QStringLiteral("Drop.XXXXXX")));
    QFile file(dir.filePath(QStringLiteral("a.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    Build(Tree(), "*A");
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    // The pane's window must have lost the activation first, or there would be none to count.
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    // The pane's window comes forward before the question opens.
    WindowActivations activations;
    // Installed only now, so that earlier activations are left out. Qt sends WindowActivate to the
    // widgets inside a window as well, so watching the view works.
    view->installEventFilter(&activations);
    // Stays at -1 if the question never opens, which fails the check below.
    int activatedWhenAsked = -1;
    ModalDriver::Answer([&](QWidget* m) {
        activatedWhenAsked = activations.count;
        PressDialogButton(m, ids::IDCANCEL);
    });
    Drop(UriList({QUrl::fromLocalFile(file.fileName()).toString()}));
    QVERIFY(activatedWhenAsked >= 1);
    QCOMPARE(Describe(Tree()), QStringLiteral("*A"));
    QCOMPARE(modified, 0);
}

void TestOutlineDrag::dialogHelp() {
    CDropDialog dialog;
    QCOMPARE(dialog.TemplateId(), ids::IDD_DROP);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Drop"));
    // The & marks the letter that works as the keyboard shortcut.
    QCOMPARE(WidgetText(dialog.Control(ids::IDC_DROP_ABOVE)),
             QStringLiteral("Drop &above first item"));
    QCOMPARE(WidgetText(dialog.Control(ids::IDC_DROP_BELOW)),
             QStringLiteral("Drop &below first item"));
    // The path is joined at compile time from the test data folder, so the help page is read from
    // the source tree.
    QFile help(QStringLiteral(ALBUMORA_TEST_DATA "/../../docs/help/albumora.html"));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());
    // The page needs an anchor with the number of this dialog's help context, so changing that
    // number means changing the page too.
    QVERIFY(text.contains(
        QStringLiteral("id=\"context-%1\"").arg(ids::HelpContextOfDialog(ids::IDD_DROP))));
    QVERIFY(text.contains(QStringLiteral("id=\"drag-items\"")));
}

// The include after this line holds the meta-object code for the class; it is needed because a
// class with Q_OBJECT is declared in a source file rather than a header.
QTEST_MAIN(TestOutlineDrag)
#include "tst_outline_drag.moc"
