// One text rule for every reader of the outline's strings: for each byte string, what the tree
// shows, what the picture page holds, and which file a picture location of that name opens.
#include "OutlineModel.h"
#include "PageBuilder.h"
#include "ProfileStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

const std::string kScript = "<SCRIPT>\r\nvar ScaleMode = 1;\r\n</SCRIPT>";

enum Files { None = 0, ByStoredBytes = 1, ByUtf8Text = 2 };

bool WriteFile(const QByteArray& path, const QByteArray& contents) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok =
        ::write(fd, contents.constData(), std::size_t(contents.size())) == ssize_t(contents.size());
    return ::close(fd) == 0 && ok;
}

QByteArray ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "(no file)";
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n < 0 ? QByteArray("(unreadable)") : QByteArray(buffer, int(n));
}

} // namespace

class TestTextRule : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileStore> store_;

private slots:
    void initTestCase() {
        store_ = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
        ProfileStore::SetCurrent(store_.get());
        QVERIFY(WriteProfileInt("Settings", "PictureDriveLetter", ' '));
    }
    void cleanupTestCase() { ProfileStore::SetCurrent(nullptr); }

    void everyReader_data();
    void everyReader();
};

void TestTextRule::everyReader_data() {
    QTest::addColumn<QByteArray>("bytes");   // a title, a caption and a picture's file name
    QTest::addColumn<QString>("shown");      // the tree's label
    QTest::addColumn<QByteArray>("escaped"); // the page's title and ALT text
    QTest::addColumn<int>("files");          // the files on disc
    QTest::addColumn<int>("opens");          // the file the location opens

    QTest::newRow("ascii") << QByteArray("Beach") << QStringLiteral("Beach") << QByteArray("Beach")
                           << int(ByStoredBytes) << int(ByStoredBytes);
    QTest::newRow("utf-8") << QByteArray("Caf\xC3\xA9") << QString::fromUtf8("Café")
                           << QByteArray("Caf&#233;") << int(ByStoredBytes) << int(ByStoredBytes);
    QTest::newRow("utf-8 four bytes")
        << QByteArray("\xF0\x9F\x93\xB7") << QString::fromUtf8("\xF0\x9F\x93\xB7")
        << QByteArray("&#128247;") << int(ByStoredBytes) << int(ByStoredBytes);
    // An album written on Windows; the picture was copied here and named in UTF-8.
    QTest::newRow("windows, file named in utf-8")
        << QByteArray("Caf\xE9") << QString::fromUtf8("Café") << QByteArray("Caf&#233;")
        << int(ByUtf8Text) << int(ByUtf8Text);
    QTest::newRow("windows, file named by the bytes")
        << QByteArray("Caf\xE9") << QString::fromUtf8("Café") << QByteArray("Caf&#233;")
        << int(ByStoredBytes) << int(ByStoredBytes);
    QTest::newRow("windows, both files")
        << QByteArray("Caf\xE9") << QString::fromUtf8("Café") << QByteArray("Caf&#233;")
        << int(ByStoredBytes | ByUtf8Text) << int(ByStoredBytes);
    QTest::newRow("windows, no file") << QByteArray("Caf\xE9") << QString::fromUtf8("Café")
                                      << QByteArray("Caf&#233;") << int(None) << int(ByUtf8Text);
    // A valid sequence in a string that is not UTF-8 is Windows-1252 like the rest of it.
    QTest::newRow("mixed bytes are windows as a whole")
        << QByteArray("\xC3\xA9\xE9") << QString::fromUtf8("Ã©é")
        << QByteArray("&#195;&#169;&#233;") << int(ByUtf8Text) << int(ByUtf8Text);
    QTest::newRow("windows euro and quotes")
        << QByteArray("\x80 \x93x\x94") << QString::fromUtf8("€ “x”")
        << QByteArray("&#8364; &#8220;x&#8221;") << int(ByUtf8Text) << int(ByUtf8Text);
    QTest::newRow("windows unassigned byte")
        << QByteArray("a\x81") << (QStringLiteral("a") + QChar(0x81)) << QByteArray("a&#129;")
        << int(ByUtf8Text) << int(ByUtf8Text);
    QTest::newRow("escaped characters and accents")
        << QByteArray("Tom & J\xE9r\xF4me #1") << QString::fromUtf8("Tom & Jérôme #1")
        << QByteArray("Tom &amp; J&#233;r&#244;me &#35;1") << int(ByStoredBytes)
        << int(ByStoredBytes);
}

void TestTextRule::everyReader() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(QByteArray, escaped);
    QFETCH(int, files);
    QFETCH(int, opens);

    // The tree.
    OutlineTree tree;
    OutlineModel model(tree);
    const HTREEITEM item = tree.InsertItem(bytes.toStdString());
    QCOMPARE(model.data(model.IndexOf(item)).toString(), shown);
    QCOMPARE(model.data(model.IndexOf(item), Qt::EditRole).toString(), shown);

    // The disc: C: is the home folder.
    QTemporaryDir folder(QDir::homePath() + "/Fotos-XXXXXX");
    QVERIFY(folder.isValid());
    const QByteArray folderName = QFile::encodeName(QFileInfo(folder.path()).fileName());
    const QByteArray home = QFile::encodeName(QDir::homePath());
    const QByteArray storedPath = home + "/" + folderName + "/" + bytes + ".jpg";
    const QByteArray utf8Path = home + "/" + folderName + "/" + shown.toUtf8() + ".jpg";
    if (files & ByStoredBytes)
        QVERIFY(WriteFile(storedPath, "stored bytes"));
    if (files & ByUtf8Text)
        QVERIFY(WriteFile(utf8Path, "utf-8 text"));
    const std::string location =
        "C:\\" + folderName.toStdString() + "\\" + bytes.toStdString() + ".jpg";
    const QByteArray expectedPath = opens == ByStoredBytes ? storedPath : utf8Path;
    const std::string opened = PictureHostPath(location);
    QCOMPARE(QByteArray::fromStdString(opened), expectedPath);
    QCOMPARE(ReadFile(opened), files == None            ? QByteArray("(no file)")
                               : opens == ByStoredBytes ? QByteArray("stored bytes")
                                                        : QByteArray("utf-8 text"));

    // The page: the title escaped, the caption as UTF-8 text, the picture from that file.
    const QByteArray page = QByteArray::fromStdString(
        BuildItemPage(bytes.toStdString(), bytes.toStdString(), location, kScript, ""));
    QVERIFY2(page.startsWith("<HTML>\n<HEAD>\n<META CHARSET=\"UTF-8\">\n"), page.constData());
    const QByteArray source = "file://" + expectedPath.toPercentEncoding("/");
    for (const QByteArray& part :
         {"<TITLE>" + escaped + "</TITLE>", " SRC=\"" + source + "\" ALT=\"" + escaped + "\">",
          "<P>\n" + shown.toUtf8() + "\n</P>"})
        QVERIFY2(page.contains(part), (part + "\n--- not in ---\n" + page).constData());
    QCOMPARE(QString::fromUtf8(page).toUtf8(), page); // well-formed UTF-8

    // Names this test made by their bytes go by their bytes.
    ::unlink(storedPath.constData());
    ::unlink(utf8Path.constData());
}

QTEST_GUILESS_MAIN(TestTextRule)
#include "tst_text_rule.moc"
