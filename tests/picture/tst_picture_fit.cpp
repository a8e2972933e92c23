// The picture follows the pane both ways in the real browser engine: scaled down when the
// pane shrinks, grown back up to its natural size when it grows, with no scroll bar while it
// fits.
#include "AlbumoraHtmlView.h"
#include "Drives.h"
#include "PageScript.h"
#include "ProfileStore.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QtTest>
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

private slots:
    void initTestCase() {
        store_ = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
        ProfileStore::SetCurrent(store_.get());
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
