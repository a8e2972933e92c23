// The picture pane with the real browser engine: scaling, printing, what an album's own
// texts may not do, drops, and the page file.
#include "AlbumoraHtmlView.h"
#include "Drives.h"
#include "Ids.h"
#include "ProfileStore.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr int kLoadTimeout = 30000;

QVariant Js(QWebEngineView& view, const QString& code) {
    QVariant result;
    QEventLoop loop;
    view.page()->runJavaScript(code, [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    QTimer::singleShot(kLoadTimeout, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

// Writes a picture of this size and returns its location in drive form.
std::string MakePicture(const QString& name, int width, int height) {
    const QString folder = QDir::homePath() + "/Pictures";
    QDir().mkpath(folder);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const QString path = folder + "/" + name;
    if (!image.save(path, "PNG"))
        return {};
    return HostPathToLocation(path.toStdString());
}

QByteArray PngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Records every refusal of the page's security policy, before the page's own script runs.
void WatchPolicy(QWebEngineView& view) {
    QWebEngineScript watcher;
    watcher.setName("policy-watcher");
    watcher.setInjectionPoint(QWebEngineScript::DocumentCreation);
    watcher.setWorldId(QWebEngineScript::MainWorld);
    watcher.setSourceCode("window.refused = [];"
                          "document.addEventListener('securitypolicyviolation', function (e) {"
                          "  window.refused.push(e.violatedDirective); });");
    view.page()->scripts().insert(watcher);
}

struct Fit {
    int width, height, availWidth, availHeight;
};

Fit Measure(QWebEngineView& view) {
    const QVariantList v =
        Js(view, "[Picture.width, Picture.height, document.body.clientWidth - 20,"
                 " document.body.clientHeight - 20]")
            .toList();
    if (v.size() != 4)
        return {-1, -1, -1, -1};
    return {v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt()};
}

// The picture fills the free area in one direction and keeps its shape.
bool FitsPane(const Fit& f, int naturalWidth, int naturalHeight) {
    const bool inside = f.width <= f.availWidth && f.height <= f.availHeight;
    // The script measures while the unscaled picture still has the page scroll, so the
    // fitted picture may stop short by a scroll bar's width.
    const int slack = 20;
    const bool fills = f.width >= f.availWidth - slack || f.height >= f.availHeight - slack;
    const bool shape = std::abs(f.width * naturalHeight - f.height * naturalWidth) <=
                       std::max(naturalWidth, naturalHeight);
    return inside && fills && shape;
}

class DocumentTarget : public CommandTarget {
public:
    DocumentTarget() {
        OnCommand(kSave, [this] { ++saves; });
    }
    static constexpr int kSave = 57603;
    int saves = 0;
};

// Serves one picture over HTTP on the loopback address.
class PictureServer : public QTcpServer {
public:
    explicit PictureServer(QByteArray body) : body_(std::move(body)) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n"))
                        return;
                    request_.clear();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                  QByteArray::number(body_.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body_);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray body_;
    QByteArray request_;
};

} // namespace

class TestHtmlView : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileStore> store_;
    std::unique_ptr<CAlbumoraHtmlView> view_;
    std::string big_, small_;

    CAlbumoraHtmlView& View() { return *view_; }

    // Shows a page and waits until it has loaded and, with a picture, until the page
    // script has shown it.
    bool Show(const std::string& title, const std::string& caption, const std::string& location,
              bool waitForPicture = true) {
        QSignalSpy loaded(view_.get(), &QWebEngineView::loadFinished);
        view_->ShowItemPage(title, caption, location);
        if (!loaded.wait(kLoadTimeout))
            return false;
        if (!waitForPicture)
            return true;
        QDeadlineTimer deadline(kLoadTimeout);
        while (!deadline.hasExpired()) {
            if (Js(*view_, "document.body.style.display").toString() == "block")
                return true;
            QTest::qWait(20);
        }
        return false;
    }

private slots:
    void initTestCase() {
        store_ = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
        ProfileStore::SetCurrent(store_.get());
        big_ = MakePicture("big.png", 3000, 2000);
        small_ = MakePicture("small.png", 200, 100);
        QVERIFY(!big_.empty() && !small_.empty());
    }
    void init() {
        QVERIFY(WriteProfileInt("Settings", "ScaleMode", 0));
        QVERIFY(WriteProfileString("Settings", "HTMLText", ""));
        view_ = std::make_unique<CAlbumoraHtmlView>();
        view_->resize(800, 600);
        view_->show();
        view_->OnInitialUpdate();
        WatchPolicy(*view_);
    }
    void cleanup() { view_.reset(); }

    void scaling_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("big");
        QTest::addColumn<bool>("fitted"); // else natural size
        QTest::newRow("reduce, large") << 0 << true << true;
        QTest::newRow("reduce, small stays") << 0 << false << false;
        QTest::newRow("fit, large") << 1 << true << true;
        QTest::newRow("fit, small enlarged") << 1 << false << true;
        QTest::newRow("natural, large") << 2 << true << false;
    }
    void scaling() {
        QFETCH(int, mode);
        QFETCH(bool, big);
        QFETCH(bool, fitted);
        QVERIFY(WriteProfileInt("Settings", "ScaleMode", mode));
        QVERIFY(Show("Picture", "Under it", big ? big_ : small_));
        const int w = big ? 3000 : 200, h = big ? 2000 : 100;
        const Fit f = Measure(View());
        QVERIFY2(f.availWidth > 0 && f.availWidth < 800, QByteArray::number(f.availWidth));
        if (fitted) {
            QVERIFY2(FitsPane(f, w, h), QString("%1x%2 in %3x%4")
                                            .arg(f.width)
                                            .arg(f.height)
                                            .arg(f.availWidth)
                                            .arg(f.availHeight)
                                            .toUtf8());
        } else {
            QCOMPARE(f.width, w);
            QCOMPARE(f.height, h);
        }
        QCOMPARE(Js(View(), "Picture.style.display").toString(), QString("block"));
        QCOMPARE(Js(View(), "window.refused.length").toInt(), 0);
    }

    void resizeScalesAgain() {
        QVERIFY(WriteProfileInt("Settings", "ScaleMode", 1));
        QVERIFY(Show("Picture", "", big_));
        const Fit before = Measure(View());
        QVERIFY(FitsPane(before, 3000, 2000));
        View().resize(500, 700);
        QTRY_VERIFY_WITH_TIMEOUT(Measure(View()).availWidth < before.availWidth, kLoadTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(FitsPane(Measure(View()), 3000, 2000), kLoadTimeout);
        QVERIFY(Measure(View()).width < before.width);
    }

    void printRunsThePrintHandlers() {
        QVERIFY(Show("Picture", "", big_));
        const Fit shown = Measure(View());
        QVERIFY(FitsPane(shown, 3000, 2000));
        // Spoil the size: only the page's print handlers put the fitted size back.
        Js(View(), "Picture.width = 10; Picture.height = 7; window.printed = [];"
                   "window.addEventListener('beforeprint', function () {"
                   "  window.printed.push(Picture.width); });"
                   "window.addEventListener('afterprint', function () {"
                   "  window.printed.push(Picture.width); });");
        QCOMPARE(Measure(View()).width, 10);

        const QString pdf = QDir::tempPath() + "/printed.pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QSignalSpy finished(&View(), &QWebEngineView::printFinished);
        QVERIFY(View().PrintToPrinter(printer));
        QVERIFY(!View().IsCommandEnabled(ids::ID_FILE_PRINT));
        QVERIFY(finished.wait(kLoadTimeout));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(View().IsCommandEnabled(ids::ID_FILE_PRINT));

        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        // The page's own handlers run first: natural size for printing, fitted again after.
        const QVariantList printed = Js(View(), "window.printed").toList();
        QVERIFY2(printed.size() == 2, QByteArray::number(printed.size()));
        QCOMPARE(printed.at(0).toInt(), 3000);
        QCOMPARE(printed.at(1).toInt(), shown.width);
        QTRY_COMPARE_WITH_TIMEOUT(Measure(View()).width, shown.width, kLoadTimeout);
        QCOMPARE(Measure(View()).height, shown.height);
    }

    void albumTextsRunNoScript_data() {
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("then"); // run after load, as a user's click would
        QTest::addColumn<bool>("refused"); // the page's policy had to step in
        QTest::newRow("script element") << QByteArray("<script>window.pwned=1</script><B>Bold</B>")
                                        << QByteArray() << QString() << true;
        QTest::newRow("onerror attribute")
            << QByteArray("<img src=x onerror=\"window.pwned=1\"><B>Bold</B>") << QByteArray()
            << QString() << true;
        QTest::newRow("javascript link")
            << QByteArray("<a id=\"evil\" href=\"javascript:window.pwned=1\">Click</a> <B>Bold</B>")
            << QByteArray() << QString("document.getElementById('evil').click()") << true;
        QTest::newRow("quote in the location")
            << QByteArray("<B>Bold</B>")
            << QByteArray("C:\\Pictures\\a\" onload=\"window.pwned=1.jpg") << QString() << false;
        QTest::newRow("base and form")
            << QByteArray("<base href=\"http://127.0.0.1:9/\"><form id=\"f\" "
                          "action=\"javascript:window.pwned=1\">"
                          "</form><B>Bold</B>")
            << QByteArray() << QString("document.getElementById('f').submit()") << true;
    }
    void albumTextsRunNoScript() {
        QFETCH(QByteArray, caption);
        QFETCH(QByteArray, location);
        QFETCH(QString, then);
        QFETCH(bool, refused);
        const std::string where = location.isEmpty() ? small_ : location.toStdString();
        QVERIFY(Show("Album", caption.toStdString(), where));
        if (!then.isEmpty())
            Js(View(), then);
        if (refused)
            QTRY_VERIFY_WITH_TIMEOUT(Js(View(), "window.refused.length").toInt() > 0, kLoadTimeout);
        else
            QCOMPARE(Js(View(), "window.refused.length").toInt(), 0);
        QCOMPARE(Js(View(), "typeof window.pwned").toString(), QString("undefined"));
        QCOMPARE(Js(View(), "document.querySelectorAll('b').length").toInt(), 1);
        // The picture element has its own attributes and no more.
        QCOMPARE(Js(View(), "Picture.getAttributeNames().join(' ')").toString(),
                 QString("style id onload onerror src alt"));
        QCOMPARE(View().url(), QUrl::fromLocalFile(QString::fromStdString(View().PagePath())));
    }

    void linksAndHtmlTextShow() {
        QVERIFY(WriteProfileString("Settings", "HTMLText", "<I ID=\"mine\">Mine</I>"));
        QVERIFY(
            Show("Album", "<A ID=\"link\" HREF=\"other.html\">Other</A><BR><B>Bold</B>", small_));
        QCOMPARE(Js(View(), "document.getElementById('link').textContent").toString(),
                 QString("Other"));
        QCOMPARE(Js(View(), "document.getElementById('mine').textContent").toString(),
                 QString("Mine"));
        QCOMPARE(Js(View(), "document.querySelector('b').textContent").toString(), QString("Bold"));
        QCOMPARE(Js(View(), "window.refused.length").toInt(), 0);
    }

    void localFilesCannotBeRead() {
        const QString secret = QDir::homePath() + "/secret.txt";
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not for albums");
        file.close();
        QVERIFY(Show("Album", "", small_));
        QVERIFY(Js(View(), "Picture.naturalWidth").toInt() == 200);
        const QString url = QUrl::fromLocalFile(secret).toString();
        Js(View(), "window.fetched = 'pending';"
                   "fetch('" +
                       url +
                       "').then(function (r) { return r.text(); })"
                       ".then(function (t) { window.fetched = t; },"
                       "      function (e) { window.fetched = 'refused'; });"
                       "window.xhr = 'pending';"
                       "try { var x = new XMLHttpRequest();"
                       "  x.onload = function () { window.xhr = x.responseText; };"
                       "  x.onerror = function () { window.xhr = 'refused'; };"
                       "  x.open('GET', '" +
                       url +
                       "'); x.send(); }"
                       "catch (e) { window.xhr = 'refused'; }");
        QTRY_COMPARE_WITH_TIMEOUT(Js(View(), "window.fetched").toString(), QString("refused"),
                                  kLoadTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(Js(View(), "window.xhr").toString(), QString("refused"),
                                  kLoadTimeout);
    }

    void webPictureShows() {
        PictureServer server(PngBytes(300, 150));
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const std::string location =
            "127.0.0.1:" + std::to_string(server.serverPort()) + "/Pictures/web.png";
        QVERIFY(WriteProfileInt("Settings", "ScaleMode", 2));
        QVERIFY(Show("Web", "", location));
        QCOMPARE(Js(View(), "Picture.naturalWidth").toInt(), 300);
        QCOMPARE(Measure(View()).width, 300);
        QCOMPARE(Js(View(), "Picture.src").toString(),
                 QString::fromStdString("http://" + location));
        // Showing a web picture is not reading it.
        Js(View(), "window.fetched = 'pending'; fetch(Picture.src).then("
                   "function () { window.fetched = 'read'; },"
                   "function () { window.fetched = 'refused'; });");
        QTRY_COMPARE_WITH_TIMEOUT(Js(View(), "window.fetched").toString(), QString("refused"),
                                  kLoadTimeout);
    }

    void missingPictureStillShowsThePage() {
        QVERIFY(Show("Gone", "Still here", "C:\\Pictures\\missing.jpg"));
        QCOMPARE(Js(View(), "Picture.naturalWidth").toInt(), 0);
        QCOMPARE(Js(View(), "Picture.style.display").toString(), QString("inline"));
        QVERIFY(Js(View(), "document.body.innerText").toString().contains("Still here"));
        QCOMPARE(Js(View(), "window.refused.length").toInt(), 0);
    }

    void droppedFileIsRefused() {
        QVERIFY(Show("Album", "", small_));
        const QUrl page = View().url();
        const QString dropped = QDir::homePath() + "/dropped.html";
        QFile file(dropped);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<HTML><BODY>dropped</BODY></HTML>");
        file.close();

        QSignalSpy started(&View(), &QWebEngineView::loadStarted);
        QList<QWidget*> targets{&View()};
        if (View().focusProxy())
            targets << View().focusProxy();
        targets << View().findChildren<QWidget*>();
        for (QWidget* target : targets) {
            QVERIFY(!target->acceptDrops());
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(dropped)});
            const QPoint at(100, 100);
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QVERIFY(!enter.isAccepted());
            QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            QVERIFY(!drop.isAccepted());
        }
        QTest::qWait(300);
        QCOMPARE(started.count(), 0);
        QCOMPARE(View().url(), page);
        QCOMPARE(Js(View(), "document.title").toString(), QString("Album"));
    }

    void pageFileIsPrivateAndReused() {
        QVERIFY(View().PagePath().empty());
        QVERIFY(Show("First", "", small_));
        const std::string path = View().PagePath();
        QVERIFY(!path.empty());
        struct stat info {};
        QCOMPARE(::stat(path.c_str(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        QVERIFY(Show("Second", "Caption two", "", false));
        QCOMPARE(View().PagePath(), path);
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<TITLE>Second</TITLE>"));
        QVERIFY(!text.contains("First"));
        QCOMPARE(Js(View(), "document.title").toString(), QString("Second"));
        QVERIFY(Show("Third", "", big_));
        QCOMPARE(View().PagePath(), path);
        QCOMPARE(Js(View(), "document.title").toString(), QString("Third"));
        view_.reset();
        QVERIFY(!QFile::exists(QString::fromStdString(path)));
    }

    void theProgramsKeysPassThrough() {
        // A widget that claims every key before the window's shortcuts, as a browser does
        // with the standard editing keys.
        struct Claiming : QWidget {
            using QWidget::QWidget;
            bool event(QEvent* e) override {
                if (e->type() == QEvent::ShortcutOverride) {
                    e->accept();
                    return true;
                }
                return QWidget::event(e);
            }
        };
        int copies = 0, selectAlls = 0;
        auto* copy = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), view_.get());
        connect(copy, &QShortcut::activated, [&] { ++copies; });
        auto* insert = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert), view_.get());
        connect(insert, &QShortcut::activated, [&] { ++copies; });
        auto* selectAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), view_.get());
        connect(selectAll, &QShortcut::activated, [&] { ++selectAlls; });
        auto* page = new Claiming(view_.get());
        page->setFocusPolicy(Qt::StrongFocus);
        page->setGeometry(0, 0, 100, 100);
        page->show();
        QApplication::setActiveWindow(view_.get());
        page->setFocus();
        QTRY_VERIFY(page->hasFocus());
        // The program's keys (its accelerator table) reach the window; the others stay.
        QTest::keyClick(page, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(page, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(copies, 2);
        QCOMPARE(selectAlls, 0);
    }

    void commands() {
        QVERIFY(View().IsCommandEnabled(ids::ID_FILE_PRINT));
        QVERIFY(View().IsCommandEnabled(ids::ID_FILE_PAGESETUP));
        QVERIFY(!View().IsCommandEnabled(DocumentTarget::kSave));
        DocumentTarget document;
        View().SetDocument(&document);
        QVERIFY(View().RunCommand(DocumentTarget::kSave));
        QCOMPARE(document.saves, 1);
        View().SetDocument(nullptr);
    }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestHtmlView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_htmlview.moc"
