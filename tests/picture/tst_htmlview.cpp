// The picture pane with the real browser engine: scaling, printing, what an album's own
// texts may not do, drops, and the page file.
#include "AlbumoraHtmlView.h"
#include "Drives.h"
#include "Ids.h"
#include "PageScript.h"
#include "ProfileStore.h"
#include "TempFile.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QShortcut>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Milliseconds. The page loads, the polled checks on page state and the wait for the child process
// share this limit. A wait ends as soon as its condition holds, so a slow machine gets its time
// and a quick one loses nothing.
constexpr int kLoadTimeout = 30000;
// A print at printer resolution is the engine's heaviest work: on a machine loaded many times
// over it has taken more than half a minute.
constexpr int kPrintTimeout = 180000;

// The test program starts itself again with this argument, and main compares against the same
// constant, so the two sides cannot drift apart.
constexpr const char* kShowOnePage = "--show-one-page";

using page_script::Js;
using page_script::Settle;

// Writes a picture of this size and returns its location in drive form.
std::string MakePicture(const QString& name, int width, int height) {
    // clickedLocalFileShowsWithoutScript builds the host path of small.png from this same folder,
    // so a change here has to be made there too.
    const QString folder = QDir::homePath() + "/Pictures";
    QDir().mkpath(folder);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const QString path = folder + "/" + name;
    // An empty location stands for failure; initTestCase checks both pictures for it before any
    // test uses them.
    if (!image.save(path, "PNG"))
        return {};
    return HostPathToLocation(path.toStdString());
}

// Makes the picture in memory for a server reply. The buffer writes straight into the returned
// array, so it has to be open for writing before the image is saved.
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
    // The script sits in the page's collection and so runs again for every later document there,
    // which starts each one with an empty list. It is put in the main world because the tests read
    // window.refused from there.
    QWebEngineScript watcher;
    watcher.setName("policy-watcher");
    watcher.setInjectionPoint(QWebEngineScript::DocumentCreation);
    watcher.setWorldId(QWebEngineScript::MainWorld);
    watcher.setSourceCode("window.refused = [];"
                          "document.addEventListener('securitypolicyviolation', function (e) {"
                          "  window.refused.push(e.violatedDirective); });");
    // The collection takes its own copy, so the local object may go when the function returns. A
    // script added here counts from the next document on, which is why init calls this before the
    // first page is shown.
    view.page()->scripts().insert(watcher);
}

// Writes a file and returns its address.
QUrl PlantFile(const QString& folder, const QString& name, const QByteArray& text) {
    QFile file(folder + "/" + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    // The file is still open while the address is made; its destructor flushes and closes it
    // before the caller gets the result. A failed open or a short write gives an empty address
    // instead.
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
}

// A caption link large enough to be clicked, with a placeholder for the server's address.
QByteArray LinkCaption(const QByteArray& href, const QByteArray& extra = {}) {
    // The fixed box gives Click a sure target: with its corner at (8, 100) the click lands at
    // (158, 120). The id has to stay "go", the name the callers click by. The extra text goes
    // inside the tag, for example TARGET="_blank".
    return "<A ID=\"go\" " + extra + " HREF=\"" + href +
           "\" STYLE=\"display:block; width:300px; height:40px\">Go</A>";
}

// Sizes in page pixels, as the page's script sees them: the picture as it is drawn, and the room
// it may take.
struct Fit {
    int width, height, availWidth, availHeight;
};

Fit Measure(QWebEngineView& view) {
    // The free area is the body's inner size less 20 in each direction, so a body 780 wide leaves
    // 760 for the picture.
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
    // The upper bound is strict, with no slack: a picture even one pixel larger than the free area
    // in either direction fails.
    const bool inside = f.width <= f.availWidth && f.height <= f.availHeight;
    // The script measures while the unscaled picture still has the page scroll, so the
    // fitted picture may stop short by a scroll bar's width.
    const int slack = 20;
    // One direction is enough, since a picture whose shape differs from the pane's can touch it in
    // only one. With 760 free, a width from 740 to 760 counts as filling it.
    const bool fills = f.width >= f.availWidth - slack || f.height >= f.availHeight - slack;
    // Cross products compare the two shapes without dividing. Rounding a side by up to a pixel
    // moves the difference by up to a natural side, hence the bound. For 3000 by 2000 shown at 700
    // by 467, the products are 1400000 and 1401000; the difference of 1000 is within 3000.
    const bool shape = std::abs(f.width * naturalHeight - f.height * naturalWidth) <=
                       std::max(naturalWidth, naturalHeight);
    return inside && fills && shape;
}

// A document with one command, used by commands() to see that the view passes on a command it does
// not handle itself. The counter shows that the handler really ran, and how often.
class DocumentTarget : public CommandTarget {
public:
    DocumentTarget() {
        OnCommand(kSave, [this] { ++saves; });
    }
    static constexpr int kSave = 57603;
    int saves = 0;
};

// Builds a whole HTTP reply. The length is taken from the body, so the two agree for an empty body
// as well. Extra headers go in as complete lines, each with its own CR LF, because the Connection
// line follows them directly.
QByteArray Reply(const QByteArray& status, const QByteArray& type, const QByteArray& body,
                 const QByteArray& extra = {}) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra +
           "Connection: close\r\n\r\n" + body;
}

// Callers pass a TITLE inside this body. An HTML parser still takes it as the document's title,
// which is what the tests wait for.
QByteArray HtmlReply(const QByteArray& body) {
    return Reply("200 OK", "text/html", "<HTML><BODY>" + body + "</BODY></HTML>");
}

// A web server on the loopback address that answers from a table of replies (404 for the
// rest) and records every connection and every request that reaches it.
class Listener : public QTcpServer {
public:
    // The signal is connected before listening starts, so no connection can arrive unnoticed. No
    // port is given, so the system picks a free one and several listeners can exist side by side;
    // tests read it back through Base().
    Listener() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = nextPendingConnection()) {
                // Counted before a byte is read. A connection opened in advance that never sends a
                // request therefore shows here though it leaves requests empty.
                ++connections;
                // Each connection collects its own bytes. The handler holds the buffer, so it
                // lives as long as the connection's handler does.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    // A request can arrive in pieces; nothing is answered until the blank line
                    // that ends its headers is there.
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    // The path is the second word: "GET /page HTTP/1.1" gives "/page". value()
                    // returns an empty array when there is no second word, where an index would be
                    // out of range.
                    const QByteArray path = buffer->split(' ').value(1);
                    buffer->clear();
                    requests << QString::fromLatin1(path);
                    // The table is read when the request comes, so a test may add replies after
                    // the server has started, even ones that need its port.
                    socket->write(replies.value(path, Reply("404 Not Found", "text/html", "")));
                    // Closing this way still sends what is waiting to be written, so the reply
                    // arrives whole before the connection ends.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    // The port is known only while the server listens, so call this after the constructor has
    // succeeded; the tests that need it check isListening() or would fail on their first request.
    QString Base() const { return QString("http://127.0.0.1:%1").arg(serverPort()); }
    // The requests for pages, without the icon the engine asks for beside a web page.
    QStringList Pages() const {
        // Whether and when the engine asks for an icon is its own affair, so tests that compare
        // exact lists of visited pages use this copy. Tests that expect no traffic at all look at
        // requests and connections themselves.
        QStringList pages = requests;
        pages.removeAll("/favicon.ico");
        return pages;
    }

    // Keyed by the path exactly as requested, with its leading slash and any query.
    QMap<QByteArray, QByteArray> replies;
    QStringList requests;
    int connections = 0;
};

} // namespace

// initTestCase makes the store and pictures that all tests share; init puts two settings back and
// builds a new view; cleanup destroys it. A test writes its settings, calls Show, then reads the
// page's state through Js. Loading, layout and policy reports are asynchronous, so what follows
// from them is polled, not read once.
class TestHtmlView : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileStore> store_;
    // Made anew for each test. It is declared after the store and so is destroyed before it.
    std::unique_ptr<CAlbumoraHtmlView> view_;
    std::string big_, small_;
    QUrl planted_; // a local page someone left in the home folder

    CAlbumoraHtmlView& View() { return *view_; }

    // Shows a page and waits until it has loaded and, with a picture, until the page
    // script has shown it.
    bool Show(const std::string& title, const std::string& caption, const std::string& location,
              bool waitForPicture = true) {
        // The spy exists before the load is asked for, so it sees all of its signals. The wait
        // ends on a failed load too: the success argument is not looked at here, and
        // hostileCaptionsStayPut counts successes itself.
        QSignalSpy loaded(view_.get(), &QWebEngineView::loadFinished);
        view_->ShowItemPage(title, caption, location);
        if (!loaded.wait(kLoadTimeout))
            return false;
        // Used for an item with an empty location, where there is no picture whose arrival could
        // be waited for.
        if (!waitForPicture)
            return true;
        // The load can finish before the page's script has sized the picture and shown the body,
        // and measuring in between would give the unfitted size. A missing picture gets here as
        // well, so this is no proof that the picture loaded.
        return QTest::qWaitFor(
            [&] { return Js(*view_, "document.body.style.display").toString() == "block"; },
            kLoadTimeout);
    }

    // Clicks the middle of the element with this id, as the user would with the mouse.
    bool Click(const QString& id, quint32 world = QWebEngineScript::MainWorld) {
        // The rectangle is in the page's visible coordinates, which serve as widget coordinates
        // for the mouse event. The world can be chosen because a page shown without script does
        // not answer in the main one.
        const QVariantList at = Js(*view_,
                                   "(function () { var r = document.getElementById('" + id +
                                       "').getBoundingClientRect(); return [r.left + r.width / 2, "
                                       "r.top + r.height / 2]; })()",
                                   world)
                                    .toList();
        // The engine takes its input through this inner widget, not through the view, so a click
        // sent to the view would not reach the page.
        QWidget* target = view_->focusProxy();
        // An unknown id makes the script throw and yields no pair of numbers. A true result says
        // only that the click was sent; callers wait for what it causes.
        if (at.size() != 2 || !target)
            return false;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(at[0].toInt(), at[1].toInt()));
        return true;
    }

    // Asked of the page object and not through script, so it works for a page whose script is off.
    QString Title() const { return view_->page()->title(); }
    // Meaningful once a page has been shown; before that the path is empty, as
    // pageFileIsPrivateAndReused checks.
    QUrl OwnPage() const { return QUrl::fromLocalFile(QString::fromStdString(view_->PagePath())); }

private slots:
    void initTestCase() {
        store_ = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
        // WriteProfileInt and WriteProfileString take no store argument, so the current one has to
        // be set before init writes settings.
        ProfileStore::SetCurrent(store_.get());
        planted_ = PlantFile(QDir::homePath(), "planted.html", "<TITLE>Planted</TITLE>Planted");
        // Where page files used to be: a relative name must not find this.
        QVERIFY(!PlantFile(QDir::tempPath(), "planted.html", "<TITLE>Planted</TITLE>").isEmpty());
        // One picture is larger than the 800 by 600 view in both directions and the other smaller
        // in both, so shrinking, enlarging and leaving alone each give a different result.
        big_ = MakePicture("big.png", 3000, 2000);
        small_ = MakePicture("small.png", 200, 100);
        QVERIFY(!big_.empty() && !small_.empty());
    }
    void init() {
        // Settings outlive a test in the shared store. Without these two lines the scale mode or
        // the extra HTML of one test would carry over into the next.
        QVERIFY(WriteProfileInt("Settings", "ScaleMode", 0));
        QVERIFY(WriteProfileString("Settings", "HTMLText", ""));
        view_ = std::make_unique<CAlbumoraHtmlView>();
        view_->resize(800, 600);
        view_->show();
        view_->OnInitialUpdate();
        // Done before any page is shown, so that the first document already has the list of
        // refusals.
        WatchPolicy(*view_);
    }
    void cleanup() { view_.reset(); }

    // Mode 0 only shrinks, mode 1 both shrinks and enlarges, and mode 2 leaves the natural size.
    // The small picture tells 0 from 1, and the large one tells 2 from both.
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
        // Written before the page is shown, so that the page is made with this mode.
        QVERIFY(WriteProfileInt("Settings", "ScaleMode", mode));
        QVERIFY(Show("Picture", "Under it", big ? big_ : small_));
        const int w = big ? 3000 : 200, h = big ? 2000 : 100;
        const Fit f = Measure(View());
        // A failed Measure gives -1, which the lower bound catches before FitsPane sees it. The
        // upper bound holds because the view is 800 wide and the margin is taken off.
        QVERIFY2(f.availWidth > 0 && f.availWidth < 800, QByteArray::number(f.availWidth));
        if (fitted) {
            QVERIFY2(FitsPane(f, w, h), QString("%1x%2 in %3x%4")
                                            .arg(f.width)
                                            .arg(f.height)
                                            .arg(f.availWidth)
                                            .arg(f.availHeight)
                                            .toUtf8());
        } else {
            // Natural size has to match exactly; the slack for scroll bars applies to fitting
            // alone.
            QCOMPARE(f.width, w);
            QCOMPARE(f.height, h);
        }
        QCOMPARE(Js(View(), "Picture.style.display").toString(), QString("block"));
        // The page's own script and styles have to pass its own policy, so an ordinary item leaves
        // the list empty.
        QCOMPARE(Js(View(), "window.refused.length").toInt(), 0);
    }

    void resizeScalesAgain() {
        QVERIFY(WriteProfileInt("Settings", "ScaleMode", 1));
        QVERIFY(Show("Picture", "", big_));
        const Fit before = Measure(View());
        QVERIFY(FitsPane(before, 3000, 2000));
        View().resize(500, 700);
        // The new size reaches the page some time after resize() returns, and until then the old
        // fit would still pass. Waiting for a narrower free area first makes sure that the next
        // check looks at the new layout.
        QTRY_VERIFY_WITH_TIMEOUT(Measure(View()).availWidth < before.availWidth, kLoadTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(FitsPane(Measure(View()), 3000, 2000), kLoadTimeout);
        // In a view 500 wide at most 480 is free, which leaves a 3 by 2 picture about 320 high in
        // a view of 700: the width decides, so it has to shrink.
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
        // Shows that the spoiled size took hold. Otherwise the fitted size found at the end might
        // simply never have been lost.
        QCOMPARE(Measure(View()).width, 10);

        const QString pdf = QDir::tempPath() + "/printed.pdf";
        // This local printer has to live until printing is done, because the work goes on after
        // PrintToPrinter returns. The wait for printFinished below keeps it in scope that long.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QSignalSpy finished(&View(), &QWebEngineView::printFinished);
        QVERIFY(View().PrintToPrinter(printer));
        // Printing is still under way here, and the command stays disabled until it ends, so a
        // second print cannot be started over the first.
        QVERIFY(!View().IsCommandEnabled(ids::ID_FILE_PRINT));
        QVERIFY(finished.wait(kPrintTimeout));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(View().IsCommandEnabled(ids::ID_FILE_PRINT));

        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF file begins with these five bytes, so this tells a real document from an empty or
        // partly made one.
        QVERIFY(file.read(5) == "%PDF-");
        // The page's own handlers run first: natural size for printing, fitted again after.
        const QVariantList printed = Js(View(), "window.printed").toList();
        QVERIFY2(printed.size() == 2, QByteArray::number(printed.size()));
        // Listeners run in the order they were added, so these widths are what the page's own
        // handlers left behind: 3000 in place of the spoiled 10 before printing, and the fitted
        // width after it.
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
        // The quote must stay inside the SRC value. When it does, no second attribute comes into
        // being and the policy has nothing to refuse, hence false. No such picture exists, but the
        // page is shown all the same.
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
        // A row without a location uses the small picture, so that Show has a picture to wait for.
        const std::string where = location.isEmpty() ? small_ : location.toStdString();
        QVERIFY(Show("Album", caption.toStdString(), where));
        if (!then.isEmpty())
            Js(View(), then);
        if (refused)
            QTRY_VERIFY_WITH_TIMEOUT(Js(View(), "window.refused.length").toInt() > 0, kLoadTimeout);
        else
            QCOMPARE(Js(View(), "window.refused.length").toInt(), 0);
        // typeof gives a plain string even for a name that was never set, so a value that is
        // absent compares cleanly.
        QCOMPARE(Js(View(), "typeof window.pwned").toString(), QString("undefined"));
        // Each caption carries exactly one B element. Finding it shows that the caption was taken
        // as HTML, not dropped or shown as plain text, and that harmless markup survives beside
        // the refused part.
        QCOMPARE(Js(View(), "document.querySelectorAll('b').length").toInt(), 1);
        // The picture element has its own attributes and no more.
        QCOMPARE(Js(View(), "Picture.getAttributeNames().join(' ')").toString(),
                 QString("style id onload onerror src alt"));
        QCOMPARE(View().url(), QUrl::fromLocalFile(QString::fromStdString(View().PagePath())));
    }

    void linksAndHtmlTextShow() {
        // Written before Show, like the scale mode, so that the page made next contains it.
        QVERIFY(WriteProfileString("Settings", "HTMLText", "<I ID=\"mine\">Mine</I>"));
        QVERIFY(
            Show("Album", "<A ID=\"link\" HREF=\"other.html\">Other</A><BR><B>Bold</B>", small_));
        QCOMPARE(Js(View(), "document.getElementById('link').textContent").toString(),
                 QString("Other"));
        QCOMPARE(Js(View(), "document.getElementById('mine').textContent").toString(),
                 QString("Mine"));
        QCOMPARE(Js(View(), "document.querySelector('b').textContent").toString(), QString("Bold"));
        // Plain links and formatting do not touch the policy; a refusal here would mean that it is
        // stricter than captions need.
        QCOMPARE(Js(View(), "window.refused.length").toInt(), 0);
    }

    void localFilesCannotBeRead() {
        const QString secret = QDir::homePath() + "/secret.txt";
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not for albums");
        file.close();
        QVERIFY(Show("Album", "", small_));
        // The page may show a local picture. The refusals below therefore concern script reading a
        // file's contents, not local files as such.
        QVERIFY(Js(View(), "Picture.naturalWidth").toInt() == 200);
        const QString url = QUrl::fromLocalFile(secret).toString();
        // Both ways of reading are tried. "pending" tells a request that has not ended from a
        // refused one, and a successful read would put the file's text in the variable and fail
        // the comparison. The try block is there because the second way may throw at once instead
        // of reporting an error later.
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
        Listener server;
        server.replies["/Pictures/web.png"] = Reply("200 OK", "image/png", PngBytes(300, 150));
        QVERIFY(server.isListening());
        const std::string location =
            "127.0.0.1:" + std::to_string(server.serverPort()) + "/Pictures/web.png";
        // Natural size, so the drawn width can be compared directly with the 300 pixels of the
        // served image.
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
        // One request for showing the picture and none for the fetch, which was refused without
        // reaching the server.
        QCOMPARE(server.requests, QStringList{"/Pictures/web.png"});
    }

    void missingPictureStillShowsThePage() {
        // Show succeeds only once the body is visible, so this line already proves that a failed
        // picture does not leave the page hidden.
        QVERIFY(Show("Gone", "Still here", "C:\\Pictures\\missing.jpg"));
        QCOMPARE(Js(View(), "Picture.naturalWidth").toInt(), 0);
        // A picture that loaded has "block" here, as scaling() checks, so this value tells the two
        // outcomes apart.
        QCOMPARE(Js(View(), "Picture.style.display").toString(), QString("inline"));
        QVERIFY(Js(View(), "document.body.innerText").toString().contains("Still here"));
        QCOMPARE(Js(View(), "window.refused.length").toInt(), 0);
    }

    // What an album's caption starts by itself goes nowhere: no request reaches the server,
    // no local file or second page is loaded.
    void hostileCaptionsStayPut_data() {
        QTest::addColumn<QByteArray>("caption"); // %1 the server, %2 a local page
        QTest::addColumn<bool>("signalled");     // the pane or the page's policy says it refused
        QTest::newRow("refresh to a local file")
            << QByteArray("<META HTTP-EQUIV=\"refresh\" CONTENT=\"0;url=%2\"><B>Bold</B>") << true;
        // A file of this name lies both in the home folder and in the temporary folder, so a
        // relative name resolved against either would find something to load.
        QTest::newRow("refresh to a relative name")
            << QByteArray("<META HTTP-EQUIV=\"refresh\" CONTENT=\"0;url=planted.html\"><B>B</B>")
            << true;
        QTest::newRow("refresh to a web address")
            << QByteArray("<META HTTP-EQUIV=\"refresh\" CONTENT=\"0;url=%1/refresh\"><B>B</B>")
            << true;
        // The address would not change if this worked, so only the lost window.first mark and a
        // second successful load could show it.
        QTest::newRow("refresh to the page itself")
            << QByteArray("<META HTTP-EQUIV=\"refresh\" CONTENT=\"0\"><B>Bold</B>") << true;
        QTest::newRow("script") << QByteArray("<SCRIPT>location.href='%1/script'</SCRIPT><B>B</B>")
                                << true;
        QTest::newRow("event handler")
            << QByteArray("<IMG SRC=\"nothing\" ONERROR=\"location.href='%1/handler'\"><B>B</B>")
            << true;
        QTest::newRow("frame") << QByteArray("<IFRAME SRC=\"%1/frame\"></IFRAME><B>B</B>") << true;
        // This one would not contact the server in any case, so the report of a refusal is what
        // counts here.
        QTest::newRow("frame of a local file")
            << QByteArray("<IFRAME SRC=\"%2\"></IFRAME><B>B</B>") << true;
        QTest::newRow("object") << QByteArray("<OBJECT DATA=\"%1/object\"></OBJECT><B>B</B>")
                                << true;
        QTest::newRow("style import")
            << QByteArray("<STYLE>@import url(%1/import.css);</STYLE><B>B</B>") << true;
        QTest::newRow("style sheet")
            << QByteArray("<LINK REL=\"stylesheet\" HREF=\"%1/sheet.css\"><B>B</B>") << true;
        // Nothing announces that these were left alone, so the row asks for no signal. The proof
        // is that the server saw no request and not even a bare connection.
        QTest::newRow("icon, prefetch, preconnect")
            << QByteArray("<LINK REL=\"icon\" HREF=\"%1/icon.png\"><LINK REL=\"prefetch\" "
                          "HREF=\"%1/prefetch\"><LINK REL=\"preconnect\" HREF=\"%1\"><B>B</B>")
            << false;
    }
    void hostileCaptionsStayPut() {
        QFETCH(QByteArray, caption);
        QFETCH(bool, signalled);
        Listener server;
        QVERIFY(server.isListening());
        // %2 is filled in last, so percent escapes in the file's address cannot be mistaken for
        // the %1 marker.
        const QByteArray text = QByteArray(caption)
                                    .replace("%1", server.Base().toLatin1())
                                    .replace("%2", planted_.toEncoded());
        // Both spies exist before the page is shown, because a refusal can come while it is still
        // loading.
        QSignalSpy refused(view_.get(), &CAlbumoraHtmlView::refused);
        QSignalSpy loaded(view_.get(), &QWebEngineView::loadFinished);
        QVERIFY(Show("Hostile", text.toStdString(), small_));
        Js(View(), "window.first = true;"); // gone if the page is loaded again
        if (signalled)
            QTRY_VERIFY_WITH_TIMEOUT(
                refused.count() + Js(View(), "window.refused.length").toInt() > 0, kLoadTimeout);
        QVERIFY(Settle(View()));
        QCOMPARE(server.requests, QStringList());
        // Checked apart from the requests, because a connection opened in advance sends none.
        QCOMPARE(server.connections, 0);
        // A refused navigation ends as a load that did not succeed; only the page loaded.
        int succeeded = 0;
        for (const QList<QVariant>& load : loaded)
            succeeded += load.at(0).toBool();
        // Exactly one: a second success would mean that a refresh or a script got its page loaded,
        // even if the address looks unchanged afterwards.
        QCOMPARE(succeeded, 1);
        QCOMPARE(Js(View(), "window.first").toBool(), true);
        QCOMPARE(View().url(), OwnPage());
        QCOMPARE(Title(), QString("Hostile"));
        QCOMPARE(Js(View(), "document.querySelectorAll('b').length").toInt(), 1);
    }

    // A clicked link shows its page in the pane, also when the server answers the click with
    // a redirect or the link asks for a new window; the next item shows its own page again.
    void clickedLinkShowsItsPage_data() {
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QStringList>("pages"); // the requests the click makes
        QTest::newRow("web page") << LinkCaption("%1/page") << QStringList{"/page"};
        QTest::newRow("redirected")
            << LinkCaption("%1/redirect") << QStringList{"/redirect", "/page"};
        // The pane has no second window to offer, so the target page has to end up in this same
        // view.
        QTest::newRow("new window, redirected")
            << LinkCaption("%1/redirect", "TARGET=\"_blank\"") << QStringList{"/redirect", "/page"};
        // A refresh is followed on a web page the user went to, while the same tag in a caption is
        // refused.
        QTest::newRow("page of its own that refreshes")
            << LinkCaption("%1/refreshing") << QStringList{"/refreshing", "/page"};
    }
    void clickedLinkShowsItsPage() {
        QFETCH(QByteArray, caption);
        QFETCH(QStringList, pages);
        Listener server;
        server.replies["/page"] = HtmlReply("<TITLE>Web page</TITLE>On the web");
        server.replies["/redirect"] = Reply("302 Found", "text/html", "",
                                            "Location: " + server.Base().toLatin1() + "/page\r\n");
        server.replies["/refreshing"] =
            HtmlReply("<META HTTP-EQUIV=\"refresh\" CONTENT=\"0;url=/page\"><TITLE>Soon</TITLE>");
        const QByteArray text = QByteArray(caption).replace("%1", server.Base().toLatin1());
        QVERIFY(Show("Album", text.toStdString(), small_));
        // Showing the link must not contact its server; the connection belongs to the click.
        QCOMPARE(server.connections, 0);

        QVERIFY(Click("go"));
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QString("Web page"), kLoadTimeout);
        QCOMPARE(View().url(), QUrl(server.Base() + "/page"));
        // The exact list also fixes the order: the redirect or the refreshing page is asked for
        // first, then the page it leads to, each once.
        QCOMPARE(server.Pages(), pages);

        QVERIFY(Show("Next", "Its caption", big_));
        QCOMPARE(View().url(), OwnPage());
        QCOMPARE(Title(), QString("Next"));
        QVERIFY(FitsPane(Measure(View()), 3000, 2000)); // its own script runs again
        // Unchanged since the click, so going back to the album's own page asked nothing more of
        // the server.
        QCOMPARE(server.Pages(), pages);
    }

    // A web page reached by a click browses on, but never into a local file.
    void webPageNeverOpensALocalFile() {
        Listener server;
        // The page tries both ways to the local file: a script that opens it unasked while
        // loading, and a link for the test to click.
        server.replies["/page"] =
            HtmlReply("<TITLE>Web page</TITLE>" + LinkCaption(planted_.toEncoded()) +
                      "<SCRIPT>"
                      "window.open('" +
                      planted_.toEncoded() +
                      "');"
                      "</SCRIPT>");
        QVERIFY(Show("Album",
                     LinkCaption("%1/page").replace("%1", server.Base().toLatin1()).toStdString(),
                     small_));
        QVERIFY(Click("go"));
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QString("Web page"), kLoadTimeout);
        Js(View(), "window.first = true;");
        // The engine refuses the click itself, and says so on the page's console.
        QSignalSpy console(qobject_cast<CPicturePage*>(View().page()),
                           &CPicturePage::consoleMessage);
        // A page of another class makes the cast null and the spy invalid. This check stops the
        // test there, before it waits for messages that could never arrive.
        QVERIFY(console.isValid());
        QVERIFY(Click("go"));
        // The message naming the file shows that the click was received and refused. Without it,
        // the checks that nothing changed might pass merely because the click had not been handled
        // yet.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(console.begin(), console.end(),
                                             [&](const QList<QVariant>& m) {
                                                 return m.at(0).toString().contains(
                                                     planted_.toString());
                                             }),
                                 kLoadTimeout);
        QVERIFY(Settle(View()));
        QCOMPARE(Js(View(), "window.first").toBool(), true);
        QCOMPARE(Title(), QString("Web page"));
        QCOMPARE(View().url(), QUrl(server.Base() + "/page"));
    }

    // A clicked local file shows without script, may not read other local files, and starts
    // nothing by itself; its own links are followed on a click.
    void clickedLocalFileShowsWithoutScript() {
        Listener server;
        const QUrl picture = QUrl::fromLocalFile(QDir::homePath() + "/Pictures/small.png");
        // The page holds one of each thing that could act by itself: a refresh, a style sheet, a
        // script, a frame and a picture. Each web address has a path of its own, so a request that
        // got through would name its source.
        const QUrl local =
            PlantFile(QDir::homePath(), "local.html",
                      "<HTML><HEAD><TITLE>Local</TITLE><META HTTP-EQUIV=\"refresh\" "
                      "CONTENT=\"0;url=" +
                          server.Base().toLatin1() +
                          "/from-local\">"
                          "<LINK REL=\"stylesheet\" HREF=\"" +
                          server.Base().toLatin1() +
                          "/local.css\"></HEAD><BODY>"
                          "<SCRIPT>document.title = 'ran';</SCRIPT>"
                          "<IFRAME SRC=\"" +
                          server.Base().toLatin1() +
                          "/local-frame\"></IFRAME>"
                          "<IMG ID=\"pic\" SRC=\"" +
                          picture.toEncoded() + "\"><B>Local page</B>" +
                          LinkCaption(server.Base().toLatin1() + "/page") + "</BODY></HTML>");
        server.replies["/page"] = HtmlReply("<TITLE>Web page</TITLE>On the web");
        QSignalSpy refused(view_.get(), &CAlbumoraHtmlView::refused);
        QVERIFY(Show("Album", LinkCaption(local.toEncoded()).toStdString(), small_));
        QVERIFY(Click("go"));
        // Waits on the address first, since the album's page stays in place until the new one has
        // replaced it.
        QTRY_COMPARE_WITH_TIMEOUT(View().url(), local, kLoadTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(
            Js(View(), "document.querySelector('b') ? document.querySelector('b').textContent : ''",
               QWebEngineScript::ApplicationWorld)
                .toString(),
            QString("Local page"), kLoadTimeout);
        // Its refresh and its frame are refused; its picture has failed.
        const auto refusedUrls = [&] {
            // The signal's first argument is the refused address. Only these are compared, so the
            // order of the refusals does not matter.
            QList<QUrl> urls;
            for (const QList<QVariant>& r : refused)
                urls << r.at(0).toUrl();
            return urls;
        };
        QTRY_VERIFY_WITH_TIMEOUT(refusedUrls().contains(QUrl(server.Base() + "/from-local")) &&
                                     refusedUrls().contains(QUrl(server.Base() + "/local-frame")),
                                 kLoadTimeout);
        // An image counts as complete when it has failed as well as when it has loaded; the width
        // of 0 below tells which it was, as this picture is 200 wide when it loads.
        QTRY_VERIFY_WITH_TIMEOUT(
            Js(View(), "pic.complete", QWebEngineScript::ApplicationWorld).toBool(), kLoadTimeout);
        QVERIFY(Settle(View(), QWebEngineScript::ApplicationWorld));
        QCOMPARE(Title(), QString("Local"));
        QCOMPARE(Js(View(), "pic.complete && pic.naturalWidth", QWebEngineScript::ApplicationWorld)
                     .toInt(),
                 0);
        // Covers the style sheet too, whose refusal is not waited for above.
        QCOMPARE(server.requests, QStringList());
        QCOMPARE(View().url(), local);

        // Its links are followed where the user clicks; a web page runs its own script again.
        QVERIFY(Click("go", QWebEngineScript::ApplicationWorld));
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QString("Web page"), kLoadTimeout);
        QCOMPARE(server.Pages(), QStringList{"/page"});
        // This runs in the main world, where script was off for the local page; a result of 2
        // shows that it is on again.
        QCOMPARE(Js(View(), "1 + 1").toInt(), 2);

        // The next item's page runs its script and shows its picture again.
        QVERIFY(Show("Next", "", small_));
        QCOMPARE(Title(), QString("Next"));
        QCOMPARE(Js(View(), "Picture.naturalWidth").toInt(), 200);
    }

    void droppedFileIsRefused() {
        QVERIFY(Show("Album", "", small_));
        const QUrl page = View().url();
        const QString dropped = QDir::homePath() + "/dropped.html";
        QFile file(dropped);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<HTML><BODY>dropped</BODY></HTML>");
        file.close();

        // Made after the album's page has loaded, so any load counted here was started by a drop.
        QSignalSpy started(&View(), &QWebEngineView::loadStarted);
        QList<QWidget*> targets{&View()};
        if (View().focusProxy())
            targets << View().focusProxy();
        // The engine draws in widgets of its own below the view, and a drop goes to the widget
        // under the mouse, so the children are tried as well. One found twice does no harm.
        targets << View().findChildren<QWidget*>();
        for (QWidget* target : targets) {
            QVERIFY(!target->acceptDrops());
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(dropped)});
            const QPoint at(100, 100);
            // The events are sent straight to each widget, so its handling is tested even though
            // acceptDrops is already false.
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QVERIFY(!enter.isAccepted());
            QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            QVERIFY(!drop.isAccepted());
        }
        QVERIFY(Settle(View()));
        QCOMPARE(started.count(), 0);
        QCOMPARE(View().url(), page);
        QCOMPARE(Js(View(), "document.title").toString(), QString("Album"));
    }

    void pageFileIsPrivateAndReused() {
        // No file is made until a page needs one.
        QVERIFY(View().PagePath().empty());
        QVERIFY(Show("First", "", small_));
        const std::string path = View().PagePath();
        QVERIFY(!path.empty());
        struct stat info {};
        QCOMPARE(::stat(path.c_str(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        // In a folder of the program's own, which no one else may enter or write.
        const QFileInfo page(QString::fromStdString(path));
        const std::string folder = page.absolutePath().toStdString();
        QCOMPARE(QFileInfo(page.absolutePath()).absolutePath(), QDir::tempPath());
        // lstat does not follow a symbolic link, so a link in the folder's place fails the
        // directory check below, even if it points to a directory.
        QCOMPARE(::lstat(folder.c_str(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        // The wider mask takes in the set-id and sticky bits, so the mode has to be 0700 with
        // nothing added.
        QCOMPARE(int(info.st_mode & 07777), 0700);
        QCOMPARE(info.st_uid, ::geteuid());
        QVERIFY(Show("Second", "Caption two", "", false));
        QCOMPARE(View().PagePath(), path);
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<TITLE>Second</TITLE>"));
        // The file is reused for the next item, so nothing of the earlier page may be left in it.
        QVERIFY(!text.contains("First"));
        QCOMPARE(Js(View(), "document.title").toString(), QString("Second"));
        QVERIFY(Show("Third", "", big_));
        QCOMPARE(View().PagePath(), path);
        QCOMPARE(Js(View(), "document.title").toString(), QString("Third"));
        // The page file goes with its view. The reset in cleanup then finds an empty pointer and
        // does nothing.
        view_.reset();
        QVERIFY(!QFile::exists(QString::fromStdString(path)));
    }

    // The private folder that has gone (a cleaner of the temporary folder, the program's
    // shutdown) is made again under a new name for the next page.
    void pageFolderMadeAgainWhenGone() {
        QVERIFY(Show("First", "", small_));
        const QString first = QFileInfo(QString::fromStdString(View().PagePath())).absolutePath();
        // The view stays alive and still knows its old path, so the next page has to notice that
        // the folder has gone.
        RemovePrivateTempFolder();
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(Show("Second", "", small_));
        const QString second = QFileInfo(QString::fromStdString(View().PagePath())).absolutePath();
        QVERIFY(second != first);
        QCOMPARE(Title(), QString("Second"));
        // This time the folder is deleted from outside, without the program's own function hearing
        // of it, and the next page has to recover in the same way.
        QVERIFY(QDir(second).removeRecursively());
        QVERIFY(Show("Third", "", small_));
        QCOMPARE(Title(), QString("Third"));
        QVERIFY(QFileInfo::exists(QString::fromStdString(View().PagePath())));
    }

    // When the program ends normally its private folder goes, with the pages in it.
    void pageFolderGoesWithTheProgram() {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {kShowOnePage});
        QVERIFY(child.waitForFinished(kLoadTimeout));
        // A crash is not a normal exit, so it is told apart from a child that ended by itself with
        // an error code.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QString page = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        // The child prints its path only if the file was there when the page finished loading.
        // Empty output fails here, so the checks that the file is gone cannot pass for a page that
        // never existed.
        QVERIFY2(page.startsWith(QDir::tempPath() + "/"), qPrintable(page));
        QVERIFY(!QFileInfo::exists(page));
        QVERIFY(!QFileInfo::exists(QFileInfo(page).absolutePath()));
    }

    void theProgramsKeysPassThrough() {
        // A widget that claims every key before the window's shortcuts, as a browser does
        // with the standard editing keys.
        struct Claiming : QWidget {
            using QWidget::QWidget;
            bool event(QEvent* e) override {
                // Accepting this event tells Qt that the widget wants the key for itself, so the
                // window's shortcut would normally not fire.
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
        // Made after the view was set up, so the view has to deal with the keys of children that
        // are added later.
        auto* page = new Claiming(view_.get());
        page->setFocusPolicy(Qt::StrongFocus);
        page->setGeometry(0, 0, 100, 100);
        page->show();
        // Shortcuts fire only in the active window, and the keys need a widget with the focus;
        // hence the wait before the first key.
        QApplication::setActiveWindow(view_.get());
        page->setFocus();
        QTRY_VERIFY(page->hasFocus());
        // The program's keys (its accelerator table) reach the window; the others stay.
        QTest::keyClick(page, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(page, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+C and Shift+Insert count into the same number, one each. Ctrl+A stays with the
        // widget that claimed it, so its count is 0.
        QCOMPARE(copies, 2);
        QCOMPARE(selectAlls, 0);
    }

    void commands() {
        QVERIFY(View().IsCommandEnabled(ids::ID_FILE_PRINT));
        QVERIFY(View().IsCommandEnabled(ids::ID_FILE_PAGESETUP));
        // With no document set, nobody handles this command, so it is disabled.
        QVERIFY(!View().IsCommandEnabled(DocumentTarget::kSave));
        DocumentTarget document;
        View().SetDocument(&document);
        QVERIFY(View().RunCommand(DocumentTarget::kSave));
        QCOMPARE(document.saves, 1);
        // The document ends with this function, but the view lives until cleanup, so its pointer
        // has to be cleared first.
        View().SetDocument(nullptr);
    }
};

// Run as a program of its own: shows one page, says where it is while it is there, then quits
// through the event loop as the program does.
int ShowOnePage() {
    ProfileStore store(ProfileStore::DefaultPath("Korvanel"));
    ProfileStore::SetCurrent(&store);
    CAlbumoraHtmlView view;
    view.show();
    // Connected before the page is asked for, so the end of the load cannot be missed. A failed
    // load quits as well, and the child does not hang.
    QObject::connect(&view, &QWebEngineView::loadFinished, [&view] {
        if (QFileInfo::exists(QString::fromStdString(view.PagePath())))
            std::printf("%s\n", view.PagePath().c_str());
        QCoreApplication::quit();
    });
    view.ShowItemPage("One", "", "");
    const int rc = QApplication::exec();
    // Cleared before the local store is destroyed, so the current store never points at an object
    // that has gone.
    ProfileStore::SetCurrent(nullptr);
    return rc;
}

int main(int argc, char** argv) {
    // Qt reads this attribute while it makes the application object, so it has to be set before
    // the next line.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The child run needs exactly this one argument; any other command line goes on to the test
    // runner with its options intact.
    if (argc == 2 && QByteArray(argv[1]) == kShowOnePage)
        return ShowOnePage();
    TestHtmlView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_htmlview.moc"
