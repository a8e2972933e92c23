// The picture follows the pane both ways in the real browser engine: scaled down when the
// pane shrinks, grown back up to its natural size when it grows, with no scroll bar while it
// fits; and camera-sized pictures are shown as their scale mode says however they come to the
// pane: laid out or not yet, hidden, resized while they load, full screen.
#include "AlbumoraHtmlView.h"
#include "Drives.h"
#include "FitPictures.h"
#include "PageScript.h"
#include "ProfileStore.h"
#include "Settings.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QtTest>
#include <map>
#include <memory>

namespace {

constexpr int kTimeout = 30000;

using page_script::Js;

std::string MakePicture(const QString& name, int width, int height) {
    const QString folder = QDir::homePath() + "/Pictures";
    QDir().mkpath(folder);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    const QString path = folder + "/" + name;
    return image.save(path, "PNG") ? HostPathToLocation(path.toStdString()) : std::string();
}

struct Shown {
    int width = -1, height = -1;
    bool scrolls = true;
};

Shown Measure(QWebEngineView& view) {
    const QVariantList v = Js(view, "[Picture.width, Picture.height,"
                                    " document.body.scrollWidth > document.body.clientWidth ||"
                                    " document.body.scrollHeight > document.body.clientHeight]")
                               .toList();
    if (v.size() != 3)
        return {};
    return {v[0].toInt(), v[1].toInt(), v[2].toBool()};
}

} // namespace

class TestPictureFit : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileStore> store_;

    // Resizes the pane and waits until the picture has followed it to the expected width.
    static Shown ResizeTo(CAlbumoraHtmlView& view, QSize size, int expectWidth) {
        view.resize(size);
        Shown s;
        QDeadlineTimer deadline(kTimeout);
        while (!deadline.hasExpired()) {
            s = Measure(view);
            if (std::abs(s.width - expectWidth) <= 2)
                break;
            QTest::qWait(30);
        }
        return s;
    }

    std::map<QString, fit::Picture> pictures_;

private slots:
    void initTestCase() {
        store_ = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
        ProfileStore::SetCurrent(store_.get());
        pictures_["landscape"] =
            fit::Make("landscape.jpg", {6000, 4000}, QColor(200, 60, 40), QColor(40, 60, 200));
        pictures_["portrait"] =
            fit::Make("portrait.jpg", {3000, 4500}, QColor(60, 180, 60), QColor(200, 200, 40));
        // Stored lying on its side; upright it is 2000 wide and 3000 high.
        pictures_["turned by its tag"] = fit::Make("turned.jpg", {3000, 2000}, QColor(200, 40, 40),
                                                   QColor(40, 40, 200), 6);
        pictures_["smaller than the pane"] =
            fit::Make("small.png", {300, 200}, QColor(120, 40, 160), QColor(40, 160, 120));
        for (const auto& [name, picture] : pictures_)
            QVERIFY2(!picture.path.isEmpty(), qPrintable(name));
    }

    // How the picture came to the pane, for each kind of picture and each scale mode.
    void fitsHoweverItCame_data() {
        QTest::addColumn<QString>("came");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("mode");
        const char* ways[] = {"laid out",         "hidden, then shown", "not laid out yet",
                              "resized while it loads", "shrunk",        "grown",
                              "full screen"};
        for (const char* way : ways)
            for (const char* picture :
                 {"landscape", "portrait", "turned by its tag", "smaller than the pane"})
                for (int mode : {0, 1, 2})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, mode %3")
                                                 .arg(way, picture)
                                                 .arg(mode)))
                        << QString(way) << QString(picture) << mode;
    }
    void fitsHoweverItCame() {
        QFETCH(QString, came);
        QFETCH(QString, picture);
        QFETCH(int, mode);
        QVERIFY(settings::SetScaleMode(mode));
        const fit::Picture& made = pictures_[picture];
        QWidget window;
        window.resize(900, 650);
        auto* view = new CAlbumoraHtmlView(&window);
        view->setGeometry(0, 0, came == "not laid out yet" ? 0 : 900, came == "not laid out yet" ? 0 : 650);
        view->OnInitialUpdate();
        if (came != "hidden, then shown")
            window.show();
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        int resizes = 0;
        if (came == "resized while it loads") {
            // The pane changes size again and again while the page comes, before and after
            // its picture is in.
            connect(view, &QWebEngineView::loadProgress, view, [&](int) {
                ++resizes;
                view->resize(resizes % 2 ? QSize(700, 500) : QSize(880, 640));
            });
        }
        view->ShowItemPage("Camera", "", HostPathToLocation(made.path.toStdString()));
        QVERIFY(loaded.wait(kTimeout));
        QCOMPARE(loaded.first().first().toBool(), true);
        if (came == "hidden, then shown") {
            window.show();
        } else if (came == "not laid out yet") {
            view->setGeometry(0, 0, 900, 650);
        } else if (came == "resized while it loads") {
            disconnect(view, &QWebEngineView::loadProgress, view, nullptr);
            view->resize(860, 620);
        } else if (came == "shrunk" || came == "grown") {
            const QSize first = came == "shrunk" ? QSize(900, 650) : QSize(420, 300);
            view->resize(first);
            QString fault = fit::WaitFitted(view, "Camera", made.upright, mode);
            QVERIFY2(fault.isEmpty(), qPrintable("before: " + fault));
            view->resize(came == "shrunk" ? QSize(420, 300) : QSize(900, 650));
        } else if (came == "full screen") {
            window.showFullScreen();
            view->resize(window.size());
        }
        QVERIFY(QTest::qWaitForWindowExposed(&window, kTimeout));
        const QString fault = fit::WaitFitted(view, "Camera", made.upright, mode);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The picture is drawn upright: what a camera turned on its side stored on top shows
        // on the right once turned by the tag.
        if (mode != 2) {
            const fit::Shown s = fit::Measure(view);
            const bool turned = picture == "turned by its tag";
            const QPoint at = turned ? QPoint(10 + s.drawn.width() * 3 / 4, 10 + s.drawn.height() / 2)
                                     : QPoint(10 + s.drawn.width() / 2, 10 + s.drawn.height() / 4);
            const QColor want = made.top;
            QColor seen;
            const bool same = QTest::qWaitFor(
                [&] {
                    seen = view->grab().toImage().pixelColor(at);
                    return std::abs(seen.red() - want.red()) < 40 &&
                           std::abs(seen.green() - want.green()) < 40 &&
                           std::abs(seen.blue() - want.blue()) < 40;
                },
                kTimeout);
            QVERIFY2(same, qPrintable(seen.name() + " for " + want.name()));
        }
        QVERIFY(fit::Js(view, "1").isValid());
    }

    void shrinksAndGrowsBack() {
        QVERIFY(WriteProfileInt("Settings", "ScaleMode", 0));
        const std::string picture = MakePicture("medium.png", 600, 400);
        QVERIFY(!picture.empty());
        CAlbumoraHtmlView view;
        view.resize(1000, 800);
        view.show();
        view.OnInitialUpdate();
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.ShowItemPage("Medium", "", picture);
        QVERIFY(loaded.wait(kTimeout));

        // Room enough: natural size, nothing to scroll.
        Shown s = ResizeTo(view, {1000, 800}, 600);
        QCOMPARE(s.width, 600);
        QCOMPARE(s.height, 400);
        QVERIFY(!s.scrolls);

        // A narrow pane: the picture fits its width, less the page's margins, keeping its shape.
        s = ResizeTo(view, {320, 600}, 300);
        QVERIFY2(std::abs(s.width - 300) <= 2, qPrintable(QString::number(s.width)));
        QVERIFY(std::abs(s.height - 200) <= 2);
        QVERIFY(!s.scrolls);

        // Wider again, still narrower than the picture: it grows with the pane.
        s = ResizeTo(view, {520, 600}, 500);
        QVERIFY2(std::abs(s.width - 500) <= 2, qPrintable(QString::number(s.width)));
        QVERIFY(!s.scrolls);

        // Wide again: back to its natural size, never beyond.
        s = ResizeTo(view, {1200, 900}, 600);
        QCOMPARE(s.width, 600);
        QCOMPARE(s.height, 400);
        QVERIFY(!s.scrolls);
    }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPictureFit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_picture_fit.moc"
