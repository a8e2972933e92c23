// The slide show dialog with real widgets and the real browser engine, time driven by the
// test: its caption, buttons and keys, the timer, its place on the screen, and pictures that
// stay on screen until the next one can be shown.
#include "AlbumoraHtmlView.h"
#include "Drives.h"
#include "FitPictures.h"
#include "Ids.h"
#include "MainWindow.h"
#include "MessageTypes.h"
#include "ModalDriver.h"
#include "PageScript.h"
#include "ProfileStore.h"
#include "Settings.h"
#include "SlidePictureArea.h"
#include "SlideShowCommands.h"
#include "SlideShowDialog.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// Runs the slide show dialog against real pages in the browser engine and checks its captions,
// buttons, keys, size and picture changes. Open() shows a dialog whose timer ticks come from the
// tests calling OnTimer(); Press() and Key() act on it, WaitShown() waits for the slide on its
// way, and Js() asks the page itself what it shows. The outlines and picture files are shared by
// the tests, while init() resets the settings before each one and cleanup() closes the dialog
// after it. A test that needs other settings writes them before Open().
constexpr int kLoadTimeout = 30000;

using page_script::Js;

// A picture of one colour in the home folder's Pictures; its location in drive form.
std::string MakePicture(const QString& name, QColor colour) {
    const QString folder = QDir::homePath() + "/Pictures";
    QDir().mkpath(folder);
    // The width of 320 is asked for again later, where a page proves that its picture has really
    // loaded.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder + "/" + name;
    // An empty location reports that the file could not be written.
    if (!image.save(path, "PNG"))
        return {};
    return HostPathToLocation(path.toStdString());
}

// Counts the key presses a widget is still given after everything before it has seen them.
class KeySpy : public QObject {
public:
    // Qt runs filters on the application before those on a widget, so a press swallowed there
    // never gets counted here. The filter is removed by itself when the spy is destroyed.
    explicit KeySpy(QWidget* w) { w->installEventFilter(this); }
    QList<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(e)->key();
        // The spy just listens: false lets the event go on to the widget.
        return false;
    }
};

// Gives a marker for a file that cannot be opened, so that a missing page is not taken for an
// empty one.
QString ReadFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

} // namespace

// One object runs all the tests, so the outlines outlive each dialog. A test that adds items to
// the shared outline takes them out again before it ends.
class TestSlideShowDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileStore> store_;
    // Holds the seven top-level items between tests; theCommand counts on that when it adds two
    // pictures and expects nine.
    OutlineTree tree_;
    ItemList pictures_; // seven items, titled as below
    OutlineTree cameraTree_;
    ItemList camera_; // camera-sized pictures in their own outline, titled by their kind
    // Runs parallel to camera_: entry i is the upright size of picture i, so both must grow
    // together.
    std::vector<QSize> upright_;
    // Declared last and therefore destroyed first, before the outlines it was opened on.
    std::unique_ptr<CSlideShowDialog> dialog_;

    // Opens a show on the given items, from the shared outline unless another is passed. With
    // TVI_NONE as start it begins at the first item. A second dialog in the same test should
    // follow a Close(), because the new one is built before the assignment lets go of the old.
    CSlideShowDialog& Open(const ItemList& items, HTREEITEM start,
                           const OutlineTree* tree = nullptr) {
        dialog_ = std::make_unique<CSlideShowDialog>(tree ? *tree : tree_, items, start);
        // Set before the dialog is shown, so that no real tick can move the show between two
        // checks.
        dialog_->SetTimerDrivenByCaller(true);
        dialog_->show();
        QApplication::setActiveWindow(dialog_.get());
        // QVERIFY returns from the function it stands in without a value, which a function
        // returning a reference cannot do. The lambda takes that return: a failure is recorded and
        // Open() still hands back the dialog.
        [&] { QVERIFY(QTest::qWaitForWindowActive(dialog_.get(), 30000)); }();
        return *dialog_;
    }
    // The browser engine finishes setting up a pane on its own time; both of the show's panes
    // answer before the dialog goes.
    void Close() {
        // Tests may close the show themselves, and cleanup() then calls this again with nothing
        // open.
        if (!dialog_)
            return;
        if (CSlidePictureArea* area = dialog_->PictureArea()) {
            Js(area->Front(), "1");
            Js(area->Back(), "1");
        }
        dialog_.reset();
        // Gives events left behind by the destroyed dialog a turn before the next one opens.
        QCoreApplication::processEvents();
    }
    bool ButtonEnabled(int id) const { return dialog_->Control(id)->isEnabled(); }
    // click() does nothing on a disabled button, so a test must be in a state where the button is
    // enabled.
    void Press(int id) { qobject_cast<QPushButton*>(dialog_->Control(id))->click(); }
    // Sends the key to whatever has the focus, as a keyboard would. The check makes the test fail
    // when the focus has left the dialog, rather than let the key go to some other window.
    void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && focus->window() == dialog_.get());
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }
    bool WaitShown() {
        CSlidePictureArea* area = dialog_->PictureArea();
        // Asked first, because a slide already in front sends no further signal and the wait would
        // run to its timeout. No events are handled between this question and the spy, so a signal
        // cannot slip past in between.
        if (!area->IsLoading())
            return true;
        QSignalSpy shown(area, &CSlidePictureArea::pageShown);
        return shown.wait(kLoadTimeout);
    }

private slots:
    void initTestCase() {
        store_ = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
        // The store must be current before the settings functions in init() write to it.
        ProfileStore::SetCurrent(store_.get());
        const QColor colours[] = {Qt::red,  Qt::green,   Qt::blue,   Qt::yellow,
                                  Qt::cyan, Qt::magenta, Qt::darkRed};
        const char* titles[] = {"Cat", "Dog", "Owl", "Fox", "Elk", "Yak", "Emu"};
        // The index ties colour, file and title together: item 2 is Owl, drawn blue in 2.png.
        // Later tests compare pixels and titles on that basis.
        for (int i = 0; i < 7; ++i) {
            const std::string location = MakePicture(QStringLiteral("%1.png").arg(i), colours[i]);
            QVERIFY(!location.empty());
            const HTREEITEM h = tree_.InsertItem(titles[i]);
            tree_.SetItemData(
                h, std::make_unique<CItemData>(std::string("About ") + titles[i], location));
            pictures_.push_back(h);
        }
    }
    // Fills camera_ the first time it is needed.
    void MakeCameraPictures() {
        // The pictures are large, up to 6000 by 4000, so they are made once and then shared by all
        // the rows of slidesAreFitted.
        if (!camera_.empty())
            return;
        const struct {
            const char* title;
            fit::Picture picture;
        } made[] = {
            {"Landscape", fit::Make("show-landscape.jpg", {6000, 4000}, QColor(200, 60, 40),
                                    QColor(40, 60, 200))},
            {"Portrait", fit::Make("show-portrait.jpg", {3000, 4500}, QColor(60, 180, 60),
                                   QColor(200, 200, 40))},
            {"Turned", fit::Make("show-turned.jpg", {3000, 2000}, QColor(200, 40, 40),
                                 QColor(40, 40, 200), 6)},
            {"Small", fit::Make("show-small.png", {300, 200}, QColor(120, 40, 160),
                                QColor(40, 160, 120))},
        };
        for (const auto& m : made) {
            QVERIFY(!m.picture.path.isEmpty());
            const HTREEITEM h = cameraTree_.InsertItem(m.title);
            cameraTree_.SetItemData(h, std::make_unique<CItemData>(
                                     std::string(), HostPathToLocation(m.picture.path.toStdString())));
            camera_.push_back(h);
            upright_.push_back(m.picture.upright);
        }
    }

    // Runs before each test and each data row, so settings written by one never reach the next.
    // With no main window set, the dialog has none to cover.
    void init() {
        QVERIFY(settings::SetSlideShowSeconds(settings::kDefaultSlideShowSeconds));
        QVERIFY(settings::SetSlideShowContinuousLoop(0));
        QVERIFY(settings::SetSlideShowFullScreen(0));
        QVERIFY(settings::SetScaleMode(settings::kDefaultScaleMode));
        AfxSetMainWnd(nullptr);
    }
    void cleanup() { Close(); }

    // Captions count from one while indexes count from zero, so item 1 reads as 2 of 7. At either
    // end of the list the two buttons leading further that way are disabled.
    void captionButtonsAndFocus() {
        CSlideShowDialog& d = Open(pictures_, pictures_[1]);
        QCOMPARE(d.windowTitle(), QStringLiteral("Slide Show [Dog (2 of 7)]"));
        // The platform's first focus: Play.
        QCOMPARE(QApplication::focusWidget(), d.Control(ids::IDC_SHOW_PLAY));
        for (int id : {ids::IDC_SHOW_FIRST, ids::IDC_SHOW_PREVIOUS, ids::IDC_SHOW_NEXT,
                       ids::IDC_SHOW_LAST, ids::IDC_SHOW_PLAY})
            QVERIFY2(ButtonEnabled(id), qPrintable(QString::number(id)));
        QVERIFY(!ButtonEnabled(ids::IDC_SHOW_STOP));

        Press(ids::IDC_SHOW_LAST);
        QCOMPARE(d.windowTitle(), QStringLiteral("Slide Show [Emu (7 of 7)]"));
        QVERIFY(!ButtonEnabled(ids::IDC_SHOW_NEXT));
        QVERIFY(!ButtonEnabled(ids::IDC_SHOW_LAST));
        QVERIFY(ButtonEnabled(ids::IDC_SHOW_PREVIOUS));
        // The hidden button keeps the focus, and nothing of it shows.
        QWidget* sink = d.Control(ids::IDC_FOCUS_SINK);
        // Last has just disabled itself, and a disabled button cannot hold the focus, so the focus
        // must have gone somewhere that still receives the keys.
        QCOMPARE(QApplication::focusWidget(), sink);
        QVERIFY(sink->size().isEmpty());
        Press(ids::IDC_SHOW_FIRST);
        QCOMPARE(d.windowTitle(), QStringLiteral("Slide Show [Cat (1 of 7)]"));
        QVERIFY(!ButtonEnabled(ids::IDC_SHOW_FIRST));
        QVERIFY(!ButtonEnabled(ids::IDC_SHOW_PREVIOUS));
        QCOMPARE(QApplication::focusWidget(), sink);
    }

    void onePicture_data() {
        QTest::addColumn<bool>("loop");
        QTest::newRow("loop off") << false;
        QTest::newRow("loop on") << true;
    }
    void onePicture() {
        QFETCH(bool, loop);
        QVERIFY(settings::SetSlideShowContinuousLoop(loop ? 1 : 0));
        // TVI_NONE names no starting item, and the show begins at the first.
        CSlideShowDialog& d = Open({pictures_[3]}, TVI_NONE);
        QCOMPARE(d.windowTitle(), QStringLiteral("Slide Show [Fox (1 of 1)]"));
        for (int id : {ids::IDC_SHOW_FIRST, ids::IDC_SHOW_PREVIOUS, ids::IDC_SHOW_NEXT,
                       ids::IDC_SHOW_LAST, ids::IDC_SHOW_STOP})
            QVERIFY(!ButtonEnabled(id));
        Press(ids::IDC_SHOW_PLAY);
        // The immediate tick wraps to the same picture, or stops the show at once.
        QCOMPARE(d.State().IsPlaying(), loop);
        QCOMPARE(d.IsTimerRunning(), loop);
        QCOMPARE(ButtonEnabled(ids::IDC_SHOW_PLAY), !loop);
        QCOMPARE(ButtonEnabled(ids::IDC_SHOW_STOP), loop);
        QCOMPARE(d.windowTitle(), QStringLiteral("Slide Show [Fox (1 of 1)]"));
    }

    // With the loop off, the tick after the last picture stops the show there; with it on, the
    // show wraps to the first and goes on. The third picture leads to 4 on Play, 5 on the first
    // tick, then 5 or 1 on the second.
    void playAtThreeOfFive_data() {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<QString>("afterTheLast");
        QTest::newRow("loop off") << false << QStringLiteral("Slide Show [Elk (5 of 5)]");
        QTest::newRow("loop on") << true << QStringLiteral("Slide Show [Cat (1 of 5)]");
    }
    void playAtThreeOfFive() {
        QFETCH(bool, loop);
        QFETCH(QString, afterTheLast);
        QVERIFY(settings::SetSlideShowContinuousLoop(loop ? 1 : 0));
        QVERIFY(settings::SetSlideShowSeconds(3));
        const ItemList five(pictures_.begin(), pictures_.begin() + 5);
        CSlideShowDialog& d = Open(five, five[2]);
        QCOMPARE(d.windowTitle(), QStringLiteral("Slide Show [Owl (3 of 5)]"));
        Press(ids::IDC_SHOW_PLAY);
        // Play moves on at once instead of showing the old picture for another interval.
        QCOMPARE(d.windowTitle(), QStringLiteral("Slide Show [Fox (4 of 5)]"));
        QVERIFY(d.IsTimerRunning());
        QCOMPARE(d.TimerInterval(), 3000);
        QVERIFY(!ButtonEnabled(ids::IDC_SHOW_PLAY));
        QVERIFY(ButtonEnabled(ids::IDC_SHOW_STOP));
        // Without this wait the tick would find the slide still loading and be held, and the index
        // would not move.
        QVERIFY(WaitShown());
        d.OnTimer();
        QCOMPARE(d.windowTitle(), QStringLiteral("Slide Show [Elk (5 of 5)]"));
        QVERIFY(WaitShown());
        d.OnTimer();
        QCOMPARE(d.windowTitle(), afterTheLast);
        QCOMPARE(d.State().IsPlaying(), loop);
        QCOMPARE(d.IsTimerRunning(), loop);
        QCOMPARE(ButtonEnabled(ids::IDC_SHOW_PLAY), !loop);
        QCOMPARE(ButtonEnabled(ids::IDC_SHOW_STOP), loop);
    }

    // A tick that comes while the slide asked for is still on its way waits for it: the show
    // never skips a picture nobody saw. A stop key pressed meanwhile still stops it.
    void aTickWaitsForTheSlideOnItsWay() {
        QVERIFY(settings::SetSlideShowContinuousLoop(0));
        CSlideShowDialog& d = Open(pictures_, pictures_[0]);
        QVERIFY(WaitShown());
        Press(ids::IDC_SHOW_PLAY);
        QCOMPARE(d.State().CurrentIndex(), 1);
        QVERIFY(d.PictureArea()->IsLoading());
        // The slide for index 1 is still loading, so this tick is held: the index stays and the
        // show counts as playing.
        d.OnTimer();
        QCOMPARE(d.State().CurrentIndex(), 1);
        QVERIFY(d.IsTickHeld());
        QVERIFY(d.State().IsPlaying());
        QVERIFY(WaitShown());
        // The arrival of the slide ends the hold, and the next tick moves on from Dog at 1 to Owl
        // at 2.
        QVERIFY(!d.IsTickHeld());
        QCOMPARE(Js(d.PictureArea()->Front(), "document.title").toString(),
                 QStringLiteral("Dog"));
        d.OnTimer();
        QCOMPARE(d.State().CurrentIndex(), 2);

        QWidget elsewhere;
        elsewhere.show();
        // Makes sure the case is the one meant: the tick below finds both a slide on its way and a
        // stop key pressed elsewhere. The stop wins over the waiting, and the index stays at 2.
        QVERIFY(d.PictureArea()->IsLoading());
        QTest::keyClick(&elsewhere, Qt::Key_F3);
        d.OnTimer();
        QVERIFY(!d.State().IsPlaying());
        QCOMPARE(d.State().CurrentIndex(), 2);
    }

    // The loop is on and the show starts at 2. F7 goes to 6, F4 to 0, F6 to 1 and F5 back to 0; F2
    // plays, which moves on to 1 at once, and F3 stops there.
    void functionKeysActAndGoOn() {
        QVERIFY(settings::SetSlideShowContinuousLoop(1));
        CSlideShowDialog& d = Open(pictures_, pictures_[2]);
        QWidget* sink = d.Control(ids::IDC_FOCUS_SINK);
        sink->setFocus();
        // Placed on the hidden button, which keeps the focus for the whole run, so the list it
        // gathers has the presses in the order they were sent.
        KeySpy spy(sink);
        Key(Qt::Key_F7);
        QCOMPARE(d.State().CurrentIndex(), 6);
        Key(Qt::Key_F4);
        QCOMPARE(d.State().CurrentIndex(), 0);
        Key(Qt::Key_F6);
        QCOMPARE(d.State().CurrentIndex(), 1);
        Key(Qt::Key_F5);
        QCOMPARE(d.State().CurrentIndex(), 0);
        Key(Qt::Key_F2);
        QVERIFY(d.State().IsPlaying());
        QCOMPARE(d.State().CurrentIndex(), 1);
        Key(Qt::Key_F2); // playing already: nothing
        QCOMPARE(d.State().CurrentIndex(), 1);
        Key(Qt::Key_F3);
        QVERIFY(!d.State().IsPlaying());
        Key(Qt::Key_F3); // stopped already: nothing
        QVERIFY(!d.State().IsPlaying());
        // Each key acted once and still reached the widget it was meant for.
        QCOMPARE(spy.keys, (QList<int>{Qt::Key_F7, Qt::Key_F4, Qt::Key_F6, Qt::Key_F5, Qt::Key_F2,
                                       Qt::Key_F2, Qt::Key_F3, Qt::Key_F3}));
        // With Alt the keys are the window manager's, not the show's.
        Key(Qt::Key_F6, Qt::AltModifier);
        QCOMPARE(d.State().CurrentIndex(), 1);
        // A key given to a visible button acts the same.
        d.Control(ids::IDOK)->setFocus();
        // The focus is on the Close button now; the key still moves the show from 1 to 2.
        Key(Qt::Key_F6);
        QCOMPARE(d.State().CurrentIndex(), 2);
    }

    // The keys of every picture viewer, wherever the keyboard is in the show: on the hidden
    // button, on a visible button, in the picture.
    void viewerKeys_data() {
        // Each row gives a key, the index the show starts at, the index expected and whether it
        // then plays. The loop is off by init(), so Left at 0 and Right at 6 stay where they are.
        // Space starts at 2 and expects 3, because playing moves on at once.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("playing");
        QTest::newRow("Right") << int(Qt::Key_Right) << 2 << 3 << false;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 2 << 3 << false;
        QTest::newRow("Left") << int(Qt::Key_Left) << 2 << 1 << false;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 2 << 1 << false;
        QTest::newRow("Home") << int(Qt::Key_Home) << 4 << 0 << false;
        QTest::newRow("End") << int(Qt::Key_End) << 2 << 6 << false;
        QTest::newRow("Space plays") << int(Qt::Key_Space) << 2 << 3 << true;
        QTest::newRow("Left at the first") << int(Qt::Key_Left) << 0 << 0 << false;
        QTest::newRow("Right at the last") << int(Qt::Key_Right) << 6 << 6 << false;
    }
    void viewerKeys() {
        QFETCH(int, key);
        QFETCH(int, start);
        QFETCH(int, index);
        QFETCH(bool, playing);
        const char* places[] = {"hidden button", "Close button", "picture"};
        for (const char* place : places) {
            CSlideShowDialog& d = Open(pictures_, pictures_[start]);
            QVERIFY(WaitShown());
            // Compares pointers, not text, which works because place is copied from this same
            // array.
            if (place == places[1])
                d.Control(ids::IDOK)->setFocus();
            else if (place == places[2]) {
                d.PictureArea()->Front()->setFocus();
                // The web view passes its focus on to an inner widget, and that may take a turn of
                // the event loop. A key sent earlier could go to the wrong widget.
                QTRY_VERIFY(d.PictureArea()->Front()->focusProxy()->hasFocus());
            } else
                d.Control(ids::IDC_FOCUS_SINK)->setFocus();
            Key(key);
            QVERIFY2(d.State().CurrentIndex() == index, place);
            QVERIFY2(d.State().IsPlaying() == playing, place);
            // Space on a focused button normally presses it, which on the Close button would end
            // the show.
            QVERIFY2(d.isVisible(), place); // no button was pressed by the key
            if (playing) {
                // Space again stops the show where it is.
                QVERIFY(WaitShown());
                Key(Qt::Key_Space);
                QVERIFY2(!d.State().IsPlaying(), place);
                QVERIFY2(d.State().CurrentIndex() == index, place);
            }
            QVERIFY(WaitShown());
            // Ends this dialog before the next place opens its own.
            Close();
        }
    }

    // Every slide is fitted as the picture pane fits it: the first slide, after Next and
    // Previous, after the window is resized; in a window and full screen; in the pane in
    // front, whichever of the two it is.
    void slidesAreFitted_data() {
        // Four steps, three scale modes and two window forms give 24 rows, and each row goes
        // through the four camera pictures.
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("fullScreen");
        for (const char* step : {"first slide", "Next", "Previous", "resized"})
            for (int mode : {0, 1, 2})
                for (bool full : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1, mode %2%3")
                                                 .arg(step)
                                                 .arg(mode)
                                                 .arg(full ? ", full screen" : "")))
                        << QString(step) << mode << full;
    }
    void slidesAreFitted() {
        QFETCH(QString, step);
        QFETCH(int, mode);
        QFETCH(bool, fullScreen);
        MakeCameraPictures();
        QVERIFY(settings::SetScaleMode(mode));
        QVERIFY(settings::SetSlideShowFullScreen(fullScreen ? 1 : 0));
        const int count = int(camera_.size());
        for (int i = 0; i < count; ++i) {
            const QString title = QString::fromStdString(cameraTree_.GetItemText(camera_[i]));
            // Chooses the start so that the step ends on picture i. With four pictures and i = 0,
            // Next starts at 3; with i = 3, Previous starts at 0.
            const int start = step == "Next" ? (i + count - 1) % count
                              : step == "Previous" ? (i + 1) % count
                                                   : i;
            CSlideShowDialog& d = Open(camera_, camera_[start], &cameraTree_);
            CSlidePictureArea* area = d.PictureArea();
            if (step != "first slide")
                QVERIFY(WaitShown());
            // The loop is off, so Next is disabled on the last picture and Previous on the first.
            // There the wrap is made with First or Last instead: from 3, First brings picture 0.
            if (step == "Next")
                d.State().CurrentIndex() == count - 1 ? Press(ids::IDC_SHOW_FIRST)
                                                      : Press(ids::IDC_SHOW_NEXT);
            else if (step == "Previous")
                d.State().CurrentIndex() == 0 ? Press(ids::IDC_SHOW_LAST)
                                              : Press(ids::IDC_SHOW_PREVIOUS);
            else if (step == "resized")
                d.resize(d.size() + QSize(-60, 90));
            QVERIFY(WaitShown());
            // Confirms the arithmetic of the start, since otherwise the fit would be measured
            // against the size of another picture.
            QCOMPARE(d.State().CurrentIndex(), i);
            QCOMPARE(area->Front()->size(), area->size());
            // An empty text means that the picture fits; anything else says what was wrong and
            // goes into the failure message. The expected size is the upright one, as a turned
            // picture swaps its sides.
            const QString fault = fit::WaitFitted(area->Front(), title, upright_[i], mode);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            Close();
        }
    }

    // The same key gives 6 or 0 depending on the loop, and in neither case does it start the show
    // playing.
    void f6AtTheLastPicture_data() {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("index");
        QTest::newRow("loop off: nothing happens") << false << 6;
        QTest::newRow("loop on: the first picture") << true << 0;
    }
    void f6AtTheLastPicture() {
        QFETCH(bool, loop);
        QFETCH(int, index);
        QVERIFY(settings::SetSlideShowContinuousLoop(loop ? 1 : 0));
        CSlideShowDialog& d = Open(pictures_, pictures_[6]);
        // Disabled in both rows: the button follows the position in the list, even when the loop
        // would let the key go on to the first picture.
        QVERIFY(!ButtonEnabled(ids::IDC_SHOW_NEXT)); // the key works all the same
        Key(Qt::Key_F6);
        QCOMPARE(d.State().CurrentIndex(), index);
        QVERIFY(!d.State().IsPlaying());
        QCOMPARE(d.isVisible(), true);
    }

    void f3ElsewhereStopsAtTheNextTick() {
        QVERIFY(settings::SetSlideShowContinuousLoop(1));
        CSlideShowDialog& d = Open(pictures_, pictures_[0]);
        QWidget elsewhere; // another of the program's windows, say the help
        elsewhere.resize(200, 100);
        elsewhere.show();

        // A press before Play does not count.
        QTest::keyClick(&elsewhere, Qt::Key_F3);
        // Play forgets the press made before it: the show is playing at 1, and no stop is left
        // waiting for the first tick.
        Press(ids::IDC_SHOW_PLAY);
        QVERIFY(d.State().IsPlaying());
        QCOMPARE(d.State().CurrentIndex(), 1);

        // The key never reaches the dialog, so the show plays on until its next tick...
        QTest::keyClick(&elsewhere, Qt::Key_F3);
        QVERIFY(d.State().IsPlaying());
        QCOMPARE(d.State().CurrentIndex(), 1);
        // No wait for the slide is needed here, because a stop is honoured even while one is
        // loading.
        d.OnTimer();
        // ...which stops it instead of moving on.
        QVERIFY(!d.State().IsPlaying());
        QVERIFY(!d.IsTimerRunning());
        QCOMPARE(d.State().CurrentIndex(), 1);
        QVERIFY(ButtonEnabled(ids::IDC_SHOW_PLAY));

        // Once stopped and played again, the show goes on.
        Press(ids::IDC_SHOW_PLAY);
        QVERIFY(WaitShown());
        d.OnTimer();
        QVERIFY(d.State().IsPlaying());
        // The show had stopped at 1; Play moved it to 2 at once and the tick to 3.
        QCOMPARE(d.State().CurrentIndex(), 3);
    }

    void fullScreenCoversTheScreen() {
        QVERIFY(settings::SetSlideShowFullScreen(1));
        CSlideShowDialog& d = Open(pictures_, TVI_NONE);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The frame is compared, not the client area, so the borders too must lie within the
        // screen. The dialog gets there by its size and is not maximized, which is why it can
        // still be resized below.
        QCOMPARE(d.frameGeometry(), screen);
        QVERIFY(!d.isMaximized());
        // Still resizable, never below the template's size.
        d.resize(10, 10);
        QCOMPARE(d.size(), d.minimumSize());
        d.resize(d.minimumSize() + QSize(50, 40));
        QCOMPARE(d.size(), d.minimumSize() + QSize(50, 40));
    }

    void coversTheMainWindow() {
        QWidget main;
        main.setGeometry(40, 60, 900, 620);
        main.show();
        // Frame borders are known once the window system has shown the window, and the comparison
        // below needs them.
        QVERIFY(QTest::qWaitForWindowExposed(&main, 30000));
        // Set before Open(), as the dialog takes its place from the main window when it opens.
        AfxSetMainWnd(&main);
        CSlideShowDialog& d = Open(pictures_, TVI_NONE);
        QCOMPARE(d.frameGeometry(), main.frameGeometry());
        Close();

        // A minimised main window leaves the dialog at its template size.
        main.showMinimized();
        CSlideShowDialog& small = Open(pictures_, TVI_NONE);
        // (grown where a button needs more room for its text).
        QCOMPARE(small.size(), small.minimumSize());
        // expandedTo() takes the larger of each side, so the result equals the dialog's size just
        // when neither side is below the template.
        QCOMPARE(small.size().expandedTo(QSize(small.UnitsToPixelsX(397), small.UnitsToPixelsY(254))),
                 small.size());
        // The main window is a local of this test, so the pointer to it must not outlive the
        // function.
        AfxSetMainWnd(nullptr);
    }

    void neverSmallerThanTheTemplate() {
        CSlideShowDialog& d = Open(pictures_, TVI_NONE);
        // The template is measured in dialog units, 397 by 254, and the dialog turns them into
        // pixels for its font.
        const QSize templateSize(d.UnitsToPixelsX(397), d.UnitsToPixelsY(254));
        // The template's size, or wider where a button grew to show its whole text.
        const QSize least = d.minimumSize();
        QCOMPARE(least.expandedTo(templateSize), least);
        // Room for longer button texts is added to the width alone.
        QCOMPARE(least.height(), templateSize.height());
        // right() is the button's last column, so the least width must be greater for the button
        // to fit whole.
        QVERIFY(least.width() > d.Control(ids::IDOK)->geometry().right());
        d.resize(templateSize.width() - 50, templateSize.height() - 50);
        // A request below the minimum is brought up to it on both sides; one above it is taken as
        // asked.
        QCOMPARE(d.size(), least);
        d.resize(least.width() + 300, least.height() + 200);
        QCOMPARE(d.size(), least + QSize(300, 200));
    }

    void thePictureFillsTheRoomBelowTheButtons() {
        CSlideShowDialog& d = Open(pictures_, TVI_NONE);
        CSlidePictureArea* area = d.PictureArea();
        QVERIFY(area);
        // QRect::bottom() is the last row inside the rectangle, so adding one gives the first row
        // below the buttons.
        const int top = d.Control(ids::IDC_SHOW_NEXT)->geometry().bottom() + 1;
        QCOMPARE(area->geometry(), QRect(0, top, d.width(), d.height() - top));
        d.resize(d.width() + 120, d.height() + 80);
        QCOMPARE(area->geometry(), QRect(0, top, d.width(), d.height() - top));
        // Both panes fill the area, also the one behind, so a change of slide needs no new layout.
        // Their geometry is relative to the area, hence rect() and not geometry().
        QCOMPARE(area->Front()->geometry(), area->rect());
        QCOMPARE(area->Back()->geometry(), area->rect());
        // The buttons stay on top of it.
        QVERIFY(d.Control(ids::IDC_SHOW_PLAY)->isVisible());
        // childAt() gives the topmost child at a point, so this fails if the picture area covers
        // the button.
        QCOMPARE(d.childAt(d.Control(ids::IDC_SHOW_PLAY)->geometry().center()),
                 d.Control(ids::IDC_SHOW_PLAY));
    }

    void aPictureStaysUntilTheNextCanBeShown() {
        CSlideShowDialog& d = Open(pictures_, TVI_NONE);
        CSlidePictureArea* area = d.PictureArea();
        // Without a first slide in front there would be no picture to stay on screen.
        QVERIFY(WaitShown());
        CAlbumoraHtmlView* first = area->Front();
        QCOMPARE(Js(first, "document.title").toString(), QStringLiteral("Cat"));
        QCOMPARE(Js(first, "document.body.style.display").toString(), QStringLiteral("block"));

        QSignalSpy shown(area, &CSlidePictureArea::pageShown);
        // A picture not readied behind (the next one may be).
        Press(ids::IDC_SHOW_LAST);
        // The caption moves on at once; the picture on screen stays until the next has loaded.
        QCOMPARE(d.windowTitle(), QStringLiteral("Slide Show [Emu (7 of 7)]"));
        QVERIFY(area->IsLoading());
        // The old pane must still be the front one while the new page loads in the other.
        QCOMPARE(area->Front(), first);
        QCOMPARE(Js(first, "document.title").toString(), QStringLiteral("Cat"));
        QVERIFY(shown.wait(kLoadTimeout));
        QCOMPARE(shown.size(), 1);
        CAlbumoraHtmlView* second = area->Front();
        // The two panes change places: the new slide was loaded in the one behind, and the old
        // page was never overwritten while it could be seen.
        QVERIFY(second != first);
        QCOMPARE(Js(second, "document.title").toString(), QStringLiteral("Emu"));
        // A natural width of 320 shows that the file was decoded, and the display style shows that
        // the page has made its body visible.
        QVERIFY(Js(second, "Picture.complete && Picture.naturalWidth == 320 && "
                           "document.body.style.display == 'block'")
                    .toBool());

        // Pages asked for quickly one after the other: only the last comes to the front.
        shown.clear();
        // From 7 the three presses ask for 6, 5 and 4. No events are handled in between, so the
        // caption has reached Fox while the front pane is still the old one.
        Press(ids::IDC_SHOW_PREVIOUS);
        Press(ids::IDC_SHOW_PREVIOUS);
        Press(ids::IDC_SHOW_PREVIOUS);
        QCOMPARE(area->Front(), second);
        QCOMPARE(d.windowTitle(), QStringLiteral("Slide Show [Fox (4 of 7)]"));
        QVERIFY(WaitShown());
        QCOMPARE(Js(area->Front(), "document.title").toString(), QStringLiteral("Fox"));
        // The pages stopped on the way never come forward.
        Js(area->Back(), "1");
        // Three requests give one signal. The question put to the pane behind has given a page
        // stopped on the way its chance to turn up late.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(Js(area->Front(), "document.title").toString(), QStringLiteral("Fox"));
        QVERIFY(!area->IsLoading());
    }

    // While a slide is looked at, the next is readied behind it, drawn in full: Next then
    // brings it at once.
    void theNextSlideIsReadiedBehind() {
        CSlideShowDialog& d = Open(pictures_, pictures_[1]);
        CSlidePictureArea* area = d.PictureArea();
        QVERIFY(WaitShown());
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Both conditions are needed: the first says that some page is ready behind, the
                // title says that it is the one after Dog.
                return area->IsReadiedBehind() &&
                       Js(area->Back(), "document.title").toString() == QStringLiteral("Owl");
            },
            kLoadTimeout));
        CAlbumoraHtmlView* behind = area->Back();
        // Watches from before the press. The signal is counted straight after it with no wait, so
        // the change must happen within the click itself.
        QSignalSpy shown(area, &CSlidePictureArea::pageShown);
        Press(ids::IDC_SHOW_NEXT);
        QCOMPARE(shown.size(), 1);
        QVERIFY(!area->IsLoading());
        QCOMPARE(area->Front(), behind);
        QCOMPARE(d.windowTitle(), QStringLiteral("Slide Show [Owl (3 of 7)]"));
        QCOMPARE(Js(area->Front(), "document.title").toString(), QStringLiteral("Owl"));
        // Owl is the blue picture; reading the grabbed pixel shows that the slide has been painted
        // and not merely loaded.
        QCOMPARE(area->Front()->grab().toImage().pixelColor(60, 60), QColor(Qt::blue));
    }

    // A slide comes forward drawn: at the moment it is in front its picture is on screen. A
    // picture file that cannot be read comes at once, with the broken-picture mark.
    void aSlideComesForwardDrawnOrBroken() {
        OutlineTree tree;
        const QString broken = QDir::homePath() + "/Pictures/broken.jpg";
        {
            // The block closes the file, so its content is written out before a page tries to read
            // it.
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The words after the first two bytes cannot be decoded as a picture, so the file
            // exists and opens but gives no image.
            f.write("\xFF\xD8 this is not a picture at all");
        }
        ItemList items;
        const std::pair<const char*, std::string> made[] = {
            {"Red", MakePicture("drawn-red.png", Qt::red)},
            {"Broken", HostPathToLocation(broken.toStdString())},
            {"Blue", MakePicture("drawn-blue.png", Qt::blue)}};
        for (const auto& [title, location] : made) {
            const HTREEITEM h = tree.InsertItem(title);
            tree.SetItemData(h, std::make_unique<CItemData>(std::string(), location));
            items.push_back(h);
        }
        CSlideShowDialog& d = Open(items, TVI_NONE, &tree);
        CSlidePictureArea* area = d.PictureArea();
        QColor seen;
        auto onScreen = [&] {
            // Runs inside the pageShown signal, so the colour is that of the very moment of the
            // change. A slide painted a little later would leave the old colour here.
            seen = area->Front()->grab().toImage().pixelColor(60, 60);
            return seen;
        };
        // Looked at the moment each comes forward.
        connect(area, &CSlidePictureArea::pageShown, this, [&] { onScreen(); });
        QVERIFY(WaitShown());
        QCOMPARE(seen, QColor(Qt::red));
        Press(ids::IDC_SHOW_NEXT);
        QVERIFY(WaitShown());
        QCOMPARE(Js(area->Front(), "document.title").toString(), QStringLiteral("Broken"));
        // A browser reports a failed image as complete with a natural width of 0. The page must
        // show itself in that case too, or the show would wait for a picture that never comes.
        QVERIFY(Js(area->Front(), "Picture.complete && Picture.naturalWidth == 0 && "
                                  "document.body.style.display == 'block'")
                    .toBool());
        Press(ids::IDC_SHOW_NEXT);
        QVERIFY(WaitShown());
        QCOMPARE(seen, QColor(Qt::blue));
        // The connected lambda holds references to locals of this function, while the dialog lives
        // on until cleanup() closes it.
        disconnect(area, &CSlidePictureArea::pageShown, this, nullptr);
    }

    void thePageIsThePicturePanesPage() {
        CSlideShowDialog& d = Open(pictures_, pictures_[4]);
        QVERIFY(WaitShown());
        const std::string shownPath = d.PictureArea()->Front()->PagePath();
        const QString page = ReadFile(shownPath);
        // Checked before the two pages are compared, because ReadFile() gives the same marker for
        // any file it cannot open, and two markers would compare equal.
        QVERIFY(page.contains(QStringLiteral("<TITLE>Elk</TITLE>")));

        CAlbumoraHtmlView pane;
        const CItemData* record = tree_.GetItemData(pictures_[4]);
        // Created before the page is asked for, so that the end of loading cannot be missed.
        QSignalSpy loaded(&pane, &QWebEngineView::loadFinished);
        pane.ShowItemPage("Elk", record->caption, record->location);
        QVERIFY(loaded.wait(kLoadTimeout));
        QCOMPARE(page, ReadFile(pane.PagePath()));
        // Equal text in two different files: each view writes a page file of its own and does not
        // overwrite another's.
        QVERIFY(pane.PagePath() != shownPath);

        // Closing the show deletes its page files.
        Press(ids::IDC_SHOW_NEXT);
        QVERIFY(WaitShown());
        // After Next the other pane is in front, so the two paths cover the page files of both
        // panes.
        const std::string otherPath = d.PictureArea()->Front()->PagePath();
        QVERIFY(QFile::exists(QString::fromStdString(shownPath)));
        QVERIFY(QFile::exists(QString::fromStdString(otherPath)));
        Close();
        QVERIFY(!QFile::exists(QString::fromStdString(shownPath)));
        QVERIFY(!QFile::exists(QString::fromStdString(otherPath)));
    }

    void anItemWithoutRecordLeavesThePictureAsItWas() {
        const HTREEITEM bare = tree_.InsertItem("Bare");
        QVERIFY(!tree_.GetItemData(bare));
        CSlideShowDialog& d = Open({pictures_[0], bare, pictures_[1]}, TVI_NONE);
        QVERIFY(WaitShown());
        Press(ids::IDC_SHOW_NEXT);
        // The index moves on to the item without a record, but the caption stays at Cat and no
        // page is loaded. The following Next goes from there to index 2, which reads as 3 of 3.
        QCOMPARE(d.State().CurrentIndex(), 1);
        QCOMPARE(d.windowTitle(), QStringLiteral("Slide Show [Cat (1 of 3)]"));
        QVERIFY(!d.PictureArea()->IsLoading());
        Press(ids::IDC_SHOW_NEXT);
        QCOMPARE(d.windowTitle(), QStringLiteral("Slide Show [Dog (3 of 3)]"));
        // Leaves the shared outline with its seven items again.
        tree_.DeleteItem(bare);
    }

    void closedAtOnce() {
        // Closed before its panes have finished setting up: nothing breaks, and the next
        // show works.
        for (int i = 0; i < 3; ++i) {
            // Built by hand because Open() waits for the window to become active and Close() waits
            // for both panes to answer, and either would give the panes the time this test means
            // to deny them.
            auto quick = std::make_unique<CSlideShowDialog>(tree_, pictures_, TVI_NONE);
            quick->show();
            quick->close();
            quick.reset();
        }
        CSlideShowDialog& d = Open(pictures_, pictures_[2]);
        QVERIFY(WaitShown());
        QCOMPARE(Js(d.PictureArea()->Front(), "document.title").toString(), QStringLiteral("Owl"));
    }

    void theCommand_data() {
        // Each row selects an item and gives the first caption. A branch shows its own pictures,
        // while a leaf shows those of its branch and starts at itself. Everything counts nine: the
        // seven shared pictures and the two under Trip, whose own record has no picture.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("caption");
        QTest::newRow("a branch from its start") << "Trip"
                                                 << "Slide Show [Beach (1 of 2)]";
        QTest::newRow("a leaf: its branch, from it") << "Hills"
                                                     << "Slide Show [Hills (2 of 2)]";
        QTest::newRow("a top-level leaf: everything, from it") << "Cat"
                                                               << "Slide Show [Cat (1 of 9)]";
        QTest::newRow("nothing selected: everything") << ""
                                                      << "Slide Show [Cat (1 of 9)]";
    }
    void theCommand() {
        QFETCH(QString, selected);
        QFETCH(QString, caption);
        const HTREEITEM trip = tree_.InsertItem("Trip");
        tree_.SetItemData(trip, std::make_unique<CItemData>());
        HTREEITEM hills = TVI_NONE;
        for (const char* title : {"Beach", "Hills"}) {
            // The handle is overwritten in each round, so it ends on the last title, Hills.
            hills = tree_.InsertItem(title, trip);
            tree_.SetItemData(
                hills, std::make_unique<CItemData>("", tree_.GetItemData(pictures_[0])->location));
        }
        // Turns the row's text into a handle. A new row needs an entry here, as at() throws for a
        // title it does not know.
        const std::map<QString, HTREEITEM> items = {
            {"Trip", trip}, {"Hills", hills}, {"Cat", pictures_[0]}, {"", TVI_NONE}};
        tree_.SelectItem(items.at(selected));

        CSlideShowCommands commands(tree_);
        QVERIFY(commands.IsCommandEnabled(ids::ID_VIEW_SLIDESHOW));
        QString seen;
        ModalDriver::ClearLog();
        // Queued before the command, which shows the dialog modally and returns after Escape has
        // closed it. The captured locals are therefore still alive when the answer runs.
        ModalDriver::Answer([&](QWidget* modal) {
            auto* show = qobject_cast<CSlideShowDialog*>(modal);
            QVERIFY(show);
            seen = show->windowTitle();
            // The same care as in Close(): both panes answer before the key ends the dialog.
            Js(show->PictureArea()->Front(), "1");
            Js(show->PictureArea()->Back(), "1");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QVERIFY(commands.RunCommand(ids::ID_VIEW_SLIDESHOW));
        QCOMPARE(seen, caption);
        // One entry in the log means that the show was the single modal window, with no message
        // before or after it.
        QCOMPARE(ModalDriver::Log().size(), 1);
        QCOMPARE(ModalDriver::Log()[0].dialogId, ids::IDD_SLIDE_SHOW);
        // The selection is cleared before its branch is deleted, and the outline is back to the
        // seven items that other tests count.
        tree_.SelectItem(TVI_NONE);
        tree_.DeleteItem(trip);
    }

    void nothingToShow() {
        OutlineTree empty;
        const HTREEITEM bare = empty.InsertItem("Words only");
        empty.SetItemData(bare, std::make_unique<CItemData>("A caption", ""));
        empty.SelectItem(bare);
        CSlideShowCommands commands(empty);
        QVERIFY(!commands.IsCommandEnabled(ids::ID_VIEW_SLIDESHOW));
        ModalDriver::ClearLog();
        ModalDriver::Answer([](QWidget* modal) { PressMessageBoxButton(modal, ids::IDOK); });
        // Called directly, since the command is reported as disabled here. The handler has to cope
        // with an outline without pictures by itself, and answers with a message instead of an
        // empty show.
        commands.OnViewSlideShow();
        QCOMPARE(ModalDriver::Log().size(), 1);
        QCOMPARE(ModalDriver::Log()[0].kind, QStringLiteral("message"));
        QCOMPARE(ModalDriver::Log()[0].text, QStringLiteral("No pictures to display"));
        QCOMPARE(ModalDriver::Log()[0].icon, int(MsgIcon::Warning));
    }
};

int main(int argc, char** argv) {
    // Qt reads this attribute when the application object is created, and the web engine needs the
    // shared contexts, so it has to be set first.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestSlideShowDialog test;
    // The number of failed tests becomes the exit code, so zero means that all passed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_slideshow_dialog.moc"
