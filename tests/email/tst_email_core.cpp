// The e-mail message without windows: its subject, note text and attachments, the rows of the
// dialog, the mail command's arguments, and how the mail command is found.
#include "Drives.h"
#include "MailClient.h"
#include "MailMessage.h"
#include "ProfileStore.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A picture location and caption per title; locations are stored as the album has them.
struct Album {
    OutlineTree tree;
    // Inserts the item first, because its record can only be hung on the handle that comes back.
    // The arguments here run title, location, caption, while CItemData takes the caption before
    // the location. The handle belongs to this album's tree.
    HTREEITEM Add(const char* title, const char* location, const char* caption = "") {
        const HTREEITEM h = tree.InsertItem(title);
        tree.SetItemData(h, std::make_unique<CItemData>(caption, location));
        return h;
    }
};

// Cleaned, because the tests compare paths as text: a trailing or doubled slash in the home path
// would make an equal path look different.
QString Home() {
    return QDir::cleanPath(QDir::homePath());
}

// An executable script in the folder.
QString Script(const QString& folder, const QString& name) {
    // Returns the full path, or an empty string when the file cannot be written. The owner's
    // execute permission is what sets this file apart from the plain one that
    // theMailCommandIsFoundOnce expects to be refused.
    const QString path = folder + "/" + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

// The tests share the process's settings, its PATH and the remembered mail command, so init() puts
// these back before each test function and each data row. The albums are local to the tests.
class TestEmailCore : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileStore> store_;
    // The PATH as the run began; theMailCommandIsFoundOnce replaces the variable with a folder of
    // its own, and init() restores it from here.
    QByteArray path_;

private slots:
    void initTestCase() {
        store_ = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
        // SetCurrent gets a bare pointer and store_ stays the owner, so the store has to live as
        // long as the tests use the settings.
        ProfileStore::SetCurrent(store_.get());
        path_ = qgetenv("PATH");
    }
    void init() {
        // With a space as the letter, C:\Photos\beach.jpg resolves to Photos/beach.jpg under the
        // home folder, as theExampleMessage expects. The tests that set E or Q would otherwise
        // pass their letter on to the next.
        QVERIFY(settings::SetPictureDriveLetter(' '));
        QVERIFY(settings::SetMailCommand(""));
        qputenv("PATH", path_);
        // Comes after the command setting and the PATH are restored: the result of a search is
        // remembered, and one found under the earlier values would outlast them.
        ForgetMailCommandForTesting();
    }

    // One local picture with a caption and one web picture without. The local one appears in the
    // text by its file name and is attached; the web one appears by its whole address and is not
    // attached.
    void theExampleMessage() {
        Album album;
        const HTREEITEM beach = album.Add("Beach", "C:\\Photos\\beach.jpg", "Sunset");
        const HTREEITEM logo = album.Add("Logo", "www.korvanel.example/Pictures/Logo.gif");
        const MailMessage m = BuildPictureMessage(album.tree, {beach, logo});
        QCOMPARE(m.subject, QStringLiteral("Photographs from Albumora"));
        QCOMPARE(m.noteText,
                 QStringLiteral("Beach - beach.jpg\r\n"
                                "Sunset\r\n"
                                "\r\n"
                                "Logo - www.korvanel.example/Pictures/Logo.gif\r\n"
                                "\r\n"
                                "These photographs were sent to you by the Albumora program.\r\n"
                                "Download your copy from " ALBUMORA_WEB_SITE));
        QCOMPARE(m.attachments.size(), std::size_t(1));
        // The path is the place on this computer, with the drive replaced by a folder and the
        // backslashes by slashes. The file name keeps the location exactly as the album stores it.
        QCOMPARE(QString::fromStdString(m.attachments[0].path), Home() + "/Photos/beach.jpg");
        QCOMPARE(m.attachments[0].fileName, QStringLiteral("C:\\Photos\\beach.jpg"));

        // The mail command gets it as its options, one attachment after the other, and the
        // lines ended as its interface takes them: by LF alone.
        const std::vector<std::string> expected = {"--utf8",
                                                   "--subject",
                                                   "Photographs from Albumora",
                                                   "--body",
                                                   QString(m.noteText)
                                                       .replace(QStringLiteral("\r\n"),
                                                                QStringLiteral("\n"))
                                                       .toStdString(),
                                                   "--attach",
                                                   (Home() + "/Photos/beach.jpg").toStdString()};
        // Compares the whole list, so the order of the options counts as well as their values. The
        // expected body is made from a copy of the note text, since replace() changes the string
        // it is called on and m is const.
        QCOMPARE(MailCommandArguments(m), expected);
    }

    // FirstMissingAttachment gives the path of the first attachment that is not an existing file,
    // or an empty string when there is none. A web picture has no attachment, so it cannot be
    // missing.
    void missingAttachments() {
        QDir().mkpath(Home() + "/Photos");
        QFile there(Home() + "/Photos/there.jpg");
        QVERIFY(there.open(QIODevice::WriteOnly));
        there.close();
        Album album;
        const HTREEITEM a = album.Add("There", "C:\\Photos\\there.jpg");
        // This path exists, since mkpath made it above, but it is a folder, and a folder counts as
        // missing.
        const HTREEITEM b = album.Add("Folder", "C:\\Photos");
        const HTREEITEM c = album.Add("Gone", "C:\\Photos\\gone.jpg");
        const HTREEITEM web = album.Add("Web", "www.example.org/a.jpg");
        QCOMPARE(FirstMissingAttachment(BuildPictureMessage(album.tree, {a, web})), std::string());
        QCOMPARE(QString::fromStdString(
                     FirstMissingAttachment(BuildPictureMessage(album.tree, {a, b, c}))),
                 Home() + "/Photos");
        // The order of the handles passed in decides, not the order in the tree: c was added after
        // a but comes first here, so gone.jpg is reported.
        QCOMPARE(
            QString::fromStdString(FirstMissingAttachment(BuildPictureMessage(album.tree, {c, a}))),
            Home() + "/Photos/gone.jpg");
    }

    void theDriveLetterChangesThePathNotTheName() {
        QTemporaryDir otherDrive;
        // Drive E stands for the temporary folder, so C:\Photos\beach.jpg with the letter E
        // becomes Photos/beach.jpg inside it. Both settings must be in place before the message is
        // built, as the paths are worked out then.
        QVERIFY(WriteProfileString("Drives", "E", otherDrive.path().toUtf8().constData()));
        QVERIFY(settings::SetPictureDriveLetter('E'));
        Album album;
        const HTREEITEM beach = album.Add("Beach", "C:\\Photos\\beach.jpg");
        const HTREEITEM hills = album.Add("Hills", "C:\\Photos\\Trip\\hills.jpg");
        const MailMessage m = BuildPictureMessage(album.tree, {beach, hills});
        QCOMPARE(m.attachments.size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(m.attachments[0].path),
                 otherDrive.path() + "/Photos/beach.jpg");
        QCOMPARE(m.attachments[0].fileName, QStringLiteral("C:\\Photos\\beach.jpg"));
        QCOMPARE(QString::fromStdString(m.attachments[1].path),
                 otherDrive.path() + "/Photos/Trip/hills.jpg");
        QCOMPARE(m.attachments[1].fileName, QStringLiteral("C:\\Photos\\Trip\\hills.jpg"));
        // The text names the file as stored.
        QVERIFY(
            m.noteText.startsWith(QStringLiteral("Beach - beach.jpg\r\n\r\nHills - hills.jpg")));
        // init() resets the drive letter but not this entry, so the test takes it back itself; the
        // folder it names is deleted with otherDrive.
        QVERIFY(WriteProfileString("Drives", "E", nullptr));
    }

    void aDriveNobodyHasIsNotDropped() {
        // The mail command is given the path it cannot find, and says so.
        QVERIFY(settings::SetPictureDriveLetter('Q'));
        Album album;
        const HTREEITEM beach = album.Add("Beach", "C:\\Photos\\beach.jpg");
        const MailMessage m = BuildPictureMessage(album.tree, {beach});
        QCOMPARE(m.attachments.size(), std::size_t(1));
        // The letter is still exchanged, C for Q, but with no folder known for Q the path keeps
        // its Windows form, backslashes included.
        QCOMPARE(QString::fromStdString(m.attachments[0].path),
                 QStringLiteral("Q:\\Photos\\beach.jpg"));
    }

    // The texts are byte arrays because an album may hold them in Windows-1252 or in UTF-8; the
    // expected paragraph is Unicode. Values in a row follow the order of the columns.
    void paragraphs_data() {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<int>("attachments");
        QTest::newRow("caption of spaces: no caption line, the empty line stays")
            << QByteArray("Beach") << QByteArray("C:\\beach.jpg") << QByteArray("   ")
            << "Beach - beach.jpg\r\n\r\n"
            << 1;
        QTest::newRow("caption trimmed")
            << QByteArray("Beach") << QByteArray("C:\\beach.jpg") << QByteArray("\r\n Sunset \t")
            << "Beach - beach.jpg\r\nSunset\r\n\r\n"
            << 1;
        QTest::newRow("location emptied: a web picture without address")
            << QByteArray("Gone") << QByteArray("") << QByteArray("") << "Gone - \r\n\r\n"
            << 0;
        // The title must reach the text as it is. Used as a format string, its %s would be taken
        // for a placeholder.
        QTest::newRow("a title with a format in it")
            << QByteArray("100% %s") << QByteArray("C:\\a\\b.jpg") << QByteArray("")
            << "100% %s - b.jpg\r\n\r\n"
            << 1;
        // The byte E9 alone is é in Windows-1252 and is not valid UTF-8. The last row writes the
        // same letter as C3 A9, its UTF-8 form, and both must come out as é.
        QTest::newRow("texts written on Windows")
            << QByteArray("Caf\xE9") << QByteArray("C:\\Caf\xE9.jpg") << QByteArray("Cr\xE8me")
            << QString::fromUtf8("Café - Café.jpg\r\nCrème\r\n\r\n") << 1;
        QTest::newRow("a caption as the reader sees it")
            << QByteArray("Birthday") << QByteArray("C:\\b.jpg")
            << QByteArray("Anna got the <b>red bicycle</b><br>and a bell &amp; a basket")
            << "Birthday - b.jpg\r\nAnna got the red bicycle\r\nand a bell & a basket\r\n\r\n"
            << 1;
        QTest::newRow("texts in UTF-8")
            << QByteArray("Caf\xC3\xA9") << QByteArray("www.example.org/\xC3\xA9.jpg")
            << QByteArray("") << QString::fromUtf8("Café - www.example.org/é.jpg\r\n\r\n") << 0;
    }
    void paragraphs() {
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, location);
        QFETCH(QByteArray, caption);
        QFETCH(QString, paragraph);
        QFETCH(int, attachments);
        Album album;
        const HTREEITEM h = album.Add(title.constData(), location.constData(), caption.constData());
        const MailMessage m = BuildPictureMessage(album.tree, {h});
        // Including the start of the closing text proves that the paragraph ends where expected; a
        // surplus empty line or caption line would come in between and fail the check.
        QVERIFY2(m.noteText.startsWith(paragraph + "These photographs"), qPrintable(m.noteText));
        QCOMPARE(int(m.attachments.size()), attachments);
    }

    // What a caption becomes in the note: the text the picture page shows.
    void captionReaderText_data() {
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, const char* caption, const QString& text) {
            QTest::newRow(name) << QByteArray(caption) << text;
        };
        row("plain", "Sunset at the pier", "Sunset at the pier");
        row("empty", "", "");
        row("tags removed", "Anna got the <b>red bicycle</b>", "Anna got the red bicycle");
        row("tags in capitals with attributes", "<FONT COLOR=\"red\">Hot</FONT> day",
            "Hot day");
        row("br is a line end", "one<br>two<BR/>three<br />four",
            "one\r\ntwo\r\nthree\r\nfour");
        row("two br leave an empty line", "one<br><br>two", "one\r\n\r\ntwo");
        // Unlike br, the end of one paragraph and the start of the next make a single line end
        // together, and none is left at the start or end of the text.
        row("paragraphs end lines", "<p>First</p><p>Second</p>", "First\r\nSecond");
        row("list items on lines", "Took:<ul><li>tent<li>stove</ul>done",
            "Took:\r\ntent\r\nstove\r\ndone");
        // The blanks before, inside and after the b tags fold as one run across the tags. The line
        // feed is just white space here because the caption has markup; in the plain caption two
        // rows down, line ends are kept.
        row("white space folded", "a  \t b<b> \n </b>c", "a b c");
        row("blanks at line ends dropped", "  one <br>  two  ", "one\r\ntwo");
        // A lone CR counts as a line end too, and both forms come out as CR LF.
        row("plain line ends kept", "one\r\ntwo\rthree", "one\r\ntwo\r\nthree");
        row("named entities", "Tom &amp; Jerry &lt;3 &quot;caf&eacute;&quot; &euro;5",
            QString::fromUtf8("Tom & Jerry <3 \"café\" €5"));
        row("entities in a plain caption", "Fish &amp; chips", "Fish & chips");
        // 65, hex 42 and hex 43 are A, B and C, with the x in either case; 8364 is the code point
        // of the euro sign.
        row("decimal and hex references", "&#65;&#x42;&#X43; &#8364;",
            QString::fromUtf8("ABC €"));
        // As Unicode code points, 147, 148 and 150 are control characters. They are read as
        // Windows-1252 bytes instead, which gives the curly quotes and the dash.
        row("Windows-1252 references", "&#150; &#147;q&#148;", QString::fromUtf8("– “q”"));
        // Zero and D800, half of a surrogate pair, are not characters that can stand in a text, so
        // each becomes U+FFFD and the letters around it stay.
        row("a reference to nothing", "a&#0;b&#xD800;c", QString::fromUtf8("a\uFFFDb\uFFFDc"));
        row("unknown entity kept", "R&D &bogus; &amp", "R&D &bogus; &amp");
        row("a lone angle", "3 < 4 and 5 > 2", "3 < 4 and 5 > 2");
        row("comments and scripts unseen",
            "a<!-- hidden <b> -->b<script>alert(1)</script>c<style>p{}</style>d", "abcd");
        row("nbsp stays a space that is not folded", "a&nbsp;&nbsp;b",
            QString::fromUtf8("a\u00A0\u00A0b"));
        // The literal is split after E9 because a hex escape takes in all hex digits that follow,
        // and the next letter, e, is one.
        row("Windows-1252 bytes", "Cr\xE8me <i>br\xFBl\xE9" "e</i>",
            QString::fromUtf8("Crème brûlée"));
    }
    void captionReaderText() {
        QFETCH(QByteArray, caption);
        QFETCH(QString, text);
        QCOMPARE(CaptionReaderText(caption.toStdString()), text);
    }

    void entriesWithoutItemOrRecordAreSkipped() {
        Album album;
        const HTREEITEM gone = album.Add("Gone", "C:\\gone.jpg");
        const HTREEITEM bare = album.tree.InsertItem("Bare");
        const HTREEITEM beach = album.Add("Beach", "C:\\beach.jpg");
        // Deleted after the other items are added, so that no later insertion could be given the
        // same handle.
        QVERIFY(album.tree.DeleteItem(gone));
        // Three of the four entries must drop out: a deleted item, an item without a record and
        // the zero handle. The one in between still gets its paragraph and attachment.
        const MailMessage m = BuildPictureMessage(album.tree, {gone, bare, beach, 0});
        QVERIFY(m.noteText.startsWith(QStringLiteral("Beach - beach.jpg\r\n\r\nThese")));
        QCOMPARE(m.attachments.size(), std::size_t(1));
        QCOMPARE(EmailRowText(album.tree, gone), QString());
        QCOMPARE(EmailRowText(album.tree, bare), QString());
    }

    // The text in brackets follows the same rule as the note: the last part of a local path, with
    // or without a drive, but the whole address of a web picture.
    void rows_data() {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("row");
        QTest::newRow("local") << QByteArray("Beach") << QByteArray("C:\\Photos\\beach.jpg")
                               << "Beach (beach.jpg)";
        QTest::newRow("web") << QByteArray("Logo")
                             << QByteArray("www.korvanel.example/Pictures/Logo.gif")
                             << "Logo (www.korvanel.example/Pictures/Logo.gif)";
        QTest::newRow("program folder")
            << QByteArray("Lake") << QByteArray("..\\Pictures\\lake.png") << "Lake (lake.png)";
        QTest::newRow("Windows text") << QByteArray("Caf\xE9") << QByteArray("C:\\caf\xE9.jpg")
                                      << QString::fromUtf8("Café (café.jpg)");
    }
    void rows() {
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, location);
        QFETCH(QString, row);
        Album album;
        QCOMPARE(EmailRowText(album.tree, album.Add(title.constData(), location.constData())), row);
    }

    // The search result is kept until ForgetMailCommandForTesting, so each change to the setting
    // below is followed by that call before the next check. The PATH holds just the temporary
    // folder, which keeps a real xdg-email on the computer out of the test.
    void theMailCommandIsFoundOnce() {
        QTemporaryDir bin;
        // Nothing named and no xdg-email on the PATH: no mail command.
        qputenv("PATH", bin.path().toLocal8Bit());
        QVERIFY(!IsMailCommandAvailable());
        // The name is given even when the command was not found.
        QCOMPARE(MailCommandName(), QStringLiteral("xdg-email"));
        // Looked for once: an xdg-email that appears later is not seen in this run.
        const QString desktop = Script(bin.path(), "xdg-email");
        QVERIFY(!IsMailCommandAvailable());
        ForgetMailCommandForTesting();
        QCOMPARE(QString::fromStdString(MailCommandPath()), desktop);

        // A name in the store wins, looked for on the PATH; a path is taken as it is.
        const QString mine = Script(bin.path(), "my-mail");
        QVERIFY(settings::SetMailCommand("my-mail"));
        ForgetMailCommandForTesting();
        QCOMPARE(QString::fromStdString(MailCommandPath()), mine);
        QCOMPARE(MailCommandName(), QStringLiteral("my-mail"));
        QVERIFY(settings::SetMailCommand(mine.toStdString()));
        ForgetMailCommandForTesting();
        QCOMPARE(QString::fromStdString(MailCommandPath()), mine);
        // A named command that is not there is not replaced by another.
        QVERIFY(settings::SetMailCommand("no-such-mail"));
        ForgetMailCommandForTesting();
        QVERIFY(!IsMailCommandAvailable());
        QCOMPARE(MailCommandName(), QStringLiteral("no-such-mail"));
        // Nor is a file that cannot run.
        QFile plain(bin.path() + "/plain");
        // Opening for writing creates the file without execute permission, which is the one thing
        // it lacks: the path given below is full and the file exists.
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(settings::SetMailCommand((bin.path() + "/plain").toStdString()));
        ForgetMailCommandForTesting();
        QVERIFY(!IsMailCommandAvailable());
    }
};

// Runs with a core application and no GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestEmailCore)
#include "tst_email_core.moc"
