// A user's slide show in the real main window with the real browser engine: F4 on an album of
// three pictures, stepping with F6 and F5, playing, closing. The picture on screen is never a
// blank page between two pictures. A screenshot of the show is kept beside the test results.

#include "AlbumoraHtmlView.h"
#include "AlbumoraTreeView.h"
#include "AppFixture.h"
#include "CommandBars.h"
#include "Drives.h"
#include "Ids.h"
#include "SlidePictureArea.h"
#include "SlideShowDialog.h"

#include <QDir>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>

using namespace fixture;

namespace {

constexpr int kTimeout = 30000;

using page_script::Js;

std::string MakePicture(const QString& name, QColor colour) {
    const QString folder = QDir::homePath() + "/Pictures";
    QDir().mkpath(folder);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder + "/" + name;
    return image.save(path, "PNG") ? HostPathToLocation(path.toStdString()) : std::string();
}

// The colour the X server shows inside the picture (the page's margin is 10 pixels): what the
// user sees, not what the widgets would draw.
QColor ColourOnScreen(CSlidePictureArea* area) {
    QWidget* window = area->window();
    const QPoint at = area->mapTo(window, QPoint(60, 60));
    QScreen* screen = window->screen();
    if (!screen)
        return {};
    const QImage shot = screen->grabWindow(window->winId(), at.x(), at.y(), 1, 1).toImage();
    return shot.isNull() ? QColor() : shot.pixelColor(0, 0);
}

bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// Waits until the front page is the one titled so, with its picture in and on screen in its
// colour.
bool WaitForSlide(CSlidePictureArea* area, const QString& title, QColor colour) {
    return QTest::qWaitFor(
        [&] {
            if (area->IsLoading())
                return false;
            if (Js(area->Front(), "document.title").toString() != title)
                return false;
            if (!Js(area->Front(), "Picture.complete && document.body.style.display == 'block'")
                     .toBool())
                return false;
            return Near(ColourOnScreen(area), colour);
        },
        kTimeout);
}

// Presses a key where the keyboard is, then, until the next picture is in front, keeps
// looking at the screen: it shows the last picture or the next, never a blank page.
QString StepAndWatch(CSlidePictureArea* area, int key, QColor from, QColor to) {
    QSignalSpy shown(area, &CSlidePictureArea::pageShown);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    int looks = 0;
    QString seen;
    const bool done = QTest::qWaitFor(
        [&] {
            const QColor now = ColourOnScreen(area);
            ++looks;
            if (!Near(now, from) && !Near(now, to))
                seen = now.name();
            return !shown.isEmpty();
        },
        kTimeout);
    if (!done)
        return QStringLiteral("the next picture never came");
    if (!seen.isEmpty())
        return QStringLiteral("the screen showed %1 between the pictures").arg(seen);
    return looks > 0 ? QString() : QStringLiteral("never looked");
}

} // namespace

class TestE2eSlideShow : public QObject {
    Q_OBJECT
    std::unique_ptr<CAlbumoraApp> app;

private slots:
    void initTestCase() {
        Store().WriteProfileInt("Settings", "SlideShowSeconds", 2);
        Store().WriteProfileInt("Settings", "SlideShowContinuousLoop", 0);
        app = StartApp();
        QVERIFY(app);
        QVERIFY(QTest::qWaitForWindowActive(app->Frame(), 30000));
    }
    void cleanupTestCase() { StopApp(app); }

    void watchesABranchAsASlideShow() {
        const HTREEITEM holiday = AddItem("Holiday", "Three days away");
        AddItem("Red Barn", "First day", MakePicture("red.png", Qt::red), holiday);
        AddItem("Green Field", "", MakePicture("green.png", QColor(0, 160, 0)), holiday);
        AddItem("Blue Sea", "Last day", MakePicture("blue.png", Qt::blue), holiday);
        Tree().SelectItem(holiday);
        CMainFrame* frame = app->Frame();
        auto* outline = frame->OutlinePane();
        outline->setFocus();
        QTRY_VERIFY(outline->hasFocus());
        QVERIFY(frame->Router()->IsAvailable(ids::ID_VIEW_SLIDESHOW));

        QStringList titles;
        QStringList faults;
        std::string pages[2];
        ModalDriver::ClearLog();
        ModalDriver::Answer([&](QWidget* modal) {
            auto* show = qobject_cast<CSlideShowDialog*>(modal);
            if (!show) {
                faults << "not the slide show";
                return;
            }
            CSlidePictureArea* area = show->PictureArea();
            // Modal over the main window, which it covers, and the first picture shows.
            if (QGuiApplication::modalWindow() != show->windowHandle() ||
                QApplication::activeModalWidget() != show)
                faults << "not modal";
            // The window manager frames and places it in its own time.
            if (!QTest::qWaitFor([&] { return show->frameGeometry() == frame->frameGeometry(); },
                                 kTimeout))
                faults << "not over the main window";
            titles << show->windowTitle();
            if (!WaitForSlide(area, "Red Barn", Qt::red))
                faults << "no red barn";

            if (QString f = StepAndWatch(area, Qt::Key_F6, Qt::red, QColor(0, 160, 0));
                !f.isEmpty())
                faults << "F6: " + f;
            titles << show->windowTitle();
            if (!WaitForSlide(area, "Green Field", QColor(0, 160, 0)))
                faults << "no green field";
            if (QString f = StepAndWatch(area, Qt::Key_F5, QColor(0, 160, 0), Qt::red);
                !f.isEmpty())
                faults << "F5: " + f;
            titles << show->windowTitle();
            if (!WaitForSlide(area, "Red Barn", Qt::red))
                faults << "no red barn again";

            // Play: the next picture at once, then one each tick; past the last it stops.
            show->SetTimerDrivenByCaller(true);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            titles << show->windowTitle();
            if (!show->IsTimerRunning() || show->TimerInterval() != 2000)
                faults << "the timer does not run at two seconds";
            if (!WaitForSlide(area, "Green Field", QColor(0, 160, 0)))
                faults << "Play did not move on";
            show->OnTimer();
            titles << show->windowTitle();
            if (!WaitForSlide(area, "Blue Sea", Qt::blue))
                faults << "no blue sea";
            // Kept in the test's own temporary folder, for a look when the test is run by hand.
            show->grab().save(QDir::temp().filePath(QStringLiteral("slide-show.png")));
            show->OnTimer();
            if (show->State().IsPlaying() || show->IsTimerRunning())
                faults << "the show went on past the last picture";
            // The main window's keys (F4 Slide Show, F7 Search) are the show's here.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            titles << show->windowTitle();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
            titles << show->windowTitle();
            if (!WaitForSlide(area, "Blue Sea", Qt::blue))
                faults << "F4 and F7 did not end on the blue sea";
            // With the keyboard in the picture, a key still steps once: the browser's
            // handing back of a key it did not use is not a second press.
            area->Front()->setFocus();
            if (!QTest::qWaitFor([&] { return area->Front()->focusProxy()->hasFocus(); }, kTimeout))
                faults << "the picture took no focus";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            if (!WaitForSlide(area, "Green Field", QColor(0, 160, 0)))
                faults << "F5 in the picture did not step back";
            Js(area->Front(), "1");
            Js(area->Back(), "1");
            titles << show->windowTitle();
            pages[0] = area->Front()->PagePath();
            pages[1] = area->Back()->PagePath();
            Js(area->Back(), "1");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QTest::keyClick(outline, Qt::Key_F4);
        QTRY_COMPARE(ModalDriver::Log().size(), 1);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        QCOMPARE(
            titles,
            (QStringList{"Slide Show [Red Barn (1 of 3)]", "Slide Show [Green Field (2 of 3)]",
                         "Slide Show [Red Barn (1 of 3)]", "Slide Show [Green Field (2 of 3)]",
                         "Slide Show [Blue Sea (3 of 3)]", "Slide Show [Red Barn (1 of 3)]",
                         "Slide Show [Blue Sea (3 of 3)]", "Slide Show [Green Field (2 of 3)]"}));
        QCOMPARE(ModalDriver::UnexpectedCount(), 0);
        // Closed: its page files are gone, the main window is back, the album unchanged.
        for (const std::string& page : pages) {
            QVERIFY(!page.empty());
            QVERIFY(!QFile::exists(QString::fromStdString(page)));
        }
        QVERIFY(QFile::exists(QString::fromStdString(frame->PicturePane()->PagePath())));
        QTRY_VERIFY(QApplication::activeWindow() == frame);
        QCOMPARE(Tree().GetSelectedItem(), holiday);
        QVERIFY(!app->Document()->IsModified());
    }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    TestE2eSlideShow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_e2e_slideshow.moc"
