// The picture page as text: escaping, captions, picture locations and the whole page.
#include "DiscMode.h"
#include "Drives.h"
#include "PageBuilder.h"
#include "ProfileStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>
#include <memory>

namespace {
// The closing tag has no line break after it, and the breaks inside are CRLF. webPageBytes()
// spells this text out again in its expected page, next to a policy that carries script hashes, so
// a change here has to be carried over there.
const std::string kScript = "<SCRIPT>\r\nvar ScaleMode = 1;\r\n</SCRIPT>";

// Ends in a backslash, so callers append a relative path directly: "@Pictures\A.jpg" in a data row
// becomes this folder followed by "Pictures\A.jpg".
std::string ProgramFolder() {
    // The test program's own folder, in drive form.
    return HostPathToLocation(
               QDir::cleanPath(QCoreApplication::applicationDirPath()).toStdString()) +
           "\\";
}

// Host form with forward slashes and no trailing one. The page rows expect drive C: to map to this
// folder, so "C:\Pictures\A.jpg" shows up in a file URL as this path plus "/Pictures/A.jpg".
std::string Home() {
    return QDir::cleanPath(QDir::homePath()).toStdString();
}
} // namespace

// Qt Test runs the private slots in declaration order and feeds each test from the slot of the
// same name ending in _data. The tests share two pieces of process-wide state: the
// PictureDriveLetter setting, which init() resets before every row, and disc mode, which nothing
// resets. That makes the position of a slot in this class part of its meaning.
class TestPageBuilder : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileStore> store_;

private slots:
    // Runs once, before the first init(), so the store is in place when init() writes its setting.
    void initTestCase() {
        store_ = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
        // Only a raw pointer is handed over. The test object keeps ownership through store_, which
        // therefore has to stay alive as long as tests read or write settings.
        ProfileStore::SetCurrent(store_.get());
        QVERIFY(!ProgramFolder().empty());
    }
    // A blank means "use the drive as written". Qt calls this before each data row, so a row that
    // stored 'E' cannot change the result of the next one.
    void init() { QVERIFY(WriteProfileInt("Settings", "PictureDriveLetter", ' ')); }

    // The expected output is pure ASCII. Valid UTF-8 sequences become one numeric entity for the
    // code point, and bytes that do not form one are read singly as windows-1252.
    void escapeHtml_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("plain") << QByteArray("Beach 2003") << QByteArray("Beach 2003");
        QTest::newRow("ampersand") << QByteArray("Tom & Jerry") << QByteArray("Tom &amp; Jerry");
        // The entities themselves contain & and #, so this row fails if output is escaped a second
        // time, for instance &quot; turning into &amp;quot;.
        QTest::newRow("whole table")
            << QByteArray("\"#&<>%$@") << QByteArray("&quot;&#35;&amp;&lt;&gt;&#37;&#36;&#64;");
        // C3 A9 decodes to 3 * 64 + 41 = 233. The next row reaches the same entity from the lone
        // byte E9, which is 233 already.
        QTest::newRow("e acute utf-8") << QByteArray("Caf\xC3\xA9") << QByteArray("Caf&#233;");
        QTest::newRow("e acute single byte") << QByteArray("Caf\xE9") << QByteArray("Caf&#233;");
        // In windows-1252 byte 80 is the euro sign, U+20AC or 8364, so the entity must not simply
        // be the byte value 128.
        QTest::newRow("euro byte") << QByteArray("\x80") << QByteArray("&#8364;");
        QTest::newRow("euro utf-8") << QByteArray("\xE2\x82\xAC") << QByteArray("&#8364;");
        QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << QByteArray("&#128512;");
        // Decoded loosely, C0 AF would give 2F, a slash. UTF-8 forbids such longer-than-needed
        // forms, so the two bytes come out separately as 192 and 175.
        QTest::newRow("overlong is two bytes")
            << QByteArray("\xC0\xAF") << QByteArray("&#192;&#175;");
        // The lead byte C3 announces a second byte that never comes. It has to be treated as a
        // single character without reading past the end of the text.
        QTest::newRow("cut sequence") << QByteArray("a\xC3") << QByteArray("a&#195;");
        // These three bytes would decode to U+D800, which is half of a surrogate pair and no
        // character. They fall back to single bytes, the last of which, 80, is again the euro
        // sign.
        QTest::newRow("surrogate")
            << QByteArray("\xED\xA0\x80") << QByteArray("&#237;&#160;&#8364;");
    }
    void escapeHtml() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, escaped);
        QCOMPARE(QByteArray::fromStdString(EscapeHtml(text.toStdString())), escaped);
    }

    void captionToHtml_data() {
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QByteArray>("html");
        // The CR becomes "<BR>" plus a line feed and the original LF stays, which is why two line
        // feeds follow the tag.
        QTest::newRow("two lines") << QByteArray("First line\r\nSecond line")
                                   << QByteArray("First line<BR>\n\nSecond line");
        // A caption that already holds tags passes through untouched, its CRLF included, and gets
        // no <BR>.
        QTest::newRow("html kept")
            << QByteArray("<B>Bold</B>\r\nnext") << QByteArray("<B>Bold</B>\r\nnext");
        // Unlike titles, captions keep & and quotes as typed.
        QTest::newRow("not escaped")
            << QByteArray("Tom & \"Jerry\"") << QByteArray("Tom & \"Jerry\"");
        // A lone < does not make the caption HTML, so the bare CR is still turned into a line
        // break.
        QTest::newRow("only <") << QByteArray("a < b\rc") << QByteArray("a < b<BR>\nc");
    }
    void captionToHtml() {
        QFETCH(QByteArray, caption);
        QFETCH(QByteArray, html);
        QCOMPARE(QByteArray::fromStdString(CaptionToHtml(caption.toStdString())), html);
    }

    // The setting is stored as a character code, hence the int column. An empty path is the
    // expected answer for locations that are not files on a drive.
    void resolvePicturePath_data() {
        QTest::addColumn<int>("driveSetting");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QByteArray>("path"); // "@" stands for the program folder
        QTest::newRow("as written")
            << int(' ') << QByteArray("C:\\Pictures\\A.jpg") << QByteArray("C:\\Pictures\\A.jpg");
        QTest::newRow("drive E") << int('E') << QByteArray("C:\\Pictures\\A.jpg")
                                 << QByteArray("E:\\Pictures\\A.jpg");
        // A lower-case letter in the setting still gives an upper-case drive in the path.
        QTest::newRow("drive e stored")
            << int('e') << QByteArray("C:\\Pictures\\A.jpg") << QByteArray("E:\\Pictures\\A.jpg");
        // The leading "..\" stands for the program folder itself, not for its parent.
        QTest::newRow("program folder")
            << int(' ') << QByteArray("..\\Pictures\\A.jpg") << QByteArray("@Pictures\\A.jpg");
        // The drive setting replaces only a drive letter written in the location; a path under the
        // program folder keeps its own drive.
        QTest::newRow("program folder wins over E")
            << int('E') << QByteArray("..\\Pictures\\A.jpg") << QByteArray("@Pictures\\A.jpg");
        QTest::newRow("web") << int('E') << QByteArray("www.korvanel.example/A.jpg")
                             << QByteArray();
        QTest::newRow("empty") << int(' ') << QByteArray() << QByteArray();
    }
    void resolvePicturePath() {
        QFETCH(int, driveSetting);
        QFETCH(QByteArray, location);
        QFETCH(QByteArray, path);
        // Overrides the blank that init() has just stored for this row.
        QVERIFY(WriteProfileInt("Settings", "PictureDriveLetter", driveSetting));
        std::string expected = path.toStdString();
        if (!expected.empty() && expected[0] == '@')
            expected = ProgramFolder() + expected.substr(1);
        QCOMPARE(ResolvePicturePath(location.toStdString()), expected);
    }

    // Each row checks fragments that must appear, fragments that must not, and the end of the
    // page. An empty ending matches every page, so rows that leave it empty rely on the two lists
    // alone.
    void page_data() {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<int>("driveSetting");
        QTest::addColumn<QByteArray>("htmlText");
        QTest::addColumn<QByteArrayList>("contains");
        QTest::addColumn<QByteArrayList>("lacks");
        QTest::addColumn<QByteArray>("ending");

        // Without a picture the first paragraph is still written, only empty, and the resize
        // handler is left off the body.
        QTest::newRow("caption, no picture")
            << QByteArray("Notes") << QByteArray("Hello") << QByteArray() << int(' ')
            << QByteArray() << QByteArrayList{"</HEAD>\n<BODY>\n<SCRIPT>", "<TITLE>Notes</TITLE>"}
            << QByteArrayList{"<IMG", "onresize"}
            << QByteArray("</BODY><P>\n</P>\n<P>\nHello\n</P>\n</BODY>\n</HTML>\n");
        // A caption of nothing but white space counts as no caption, so no second paragraph
        // follows the empty picture paragraph.
        QTest::newRow("nothing but the title")
            << QByteArray("Empty") << QByteArray(" \r\n ") << QByteArray() << int(' ')
            << QByteArray() << QByteArrayList{"<TITLE>Empty</TITLE>", "<SCRIPT>"}
            << QByteArrayList{"<IMG", "<P>\n \r\n"}
            << QByteArray("</SCRIPT>\n</BODY><P>\n</P>\n</BODY>\n</HTML>\n");
        // The title is used twice, as page title and as the picture's ALT text, and both must be
        // escaped. The lacks entry checks that no raw UTF-8 lead byte is left elsewhere.
        QTest::newRow("accent in title and alt")
            << QByteArray("Caf\xC3\xA9") << QByteArray() << QByteArray("C:\\A.jpg") << int(' ')
            << QByteArray() << QByteArrayList{"<TITLE>Caf&#233;</TITLE>", "ALT=\"Caf&#233;\">\n"}
            << QByteArrayList{"\xC3"} << QByteArray("</P>\n</BODY>\n</HTML>\n");
        QTest::newRow("accent as single byte")
            << QByteArray("Caf\xE9") << QByteArray() << QByteArray("C:\\A.jpg") << int(' ')
            << QByteArray() << QByteArrayList{"<TITLE>Caf&#233;</TITLE>", "ALT=\"Caf&#233;\">\n"}
            << QByteArrayList{"\xE9"} << QByteArray("</P>\n</BODY>\n</HTML>\n");
        // Drive C: becomes the home folder and backslashes become slashes. The # must be written
        // as %23, because a browser would otherwise take "1.jpg" for a fragment and look for a
        // file named "My Pic".
        QTest::newRow("home drive as file url")
            << QByteArray("A") << QByteArray() << QByteArray("C:\\Pictures\\My Pic#1.jpg")
            << int(' ') << QByteArray()
            << QByteArrayList{"SRC=\"file://" + QByteArray::fromStdString(Home()) +
                              "/Pictures/My%20Pic%231.jpg\" ALT=\"A\">"}
            << QByteArrayList{} << QByteArray();
        // The setting is applied before the drive is mapped to a host folder: Q: turns into C:,
        // and C: into the home folder.
        QTest::newRow("drive letter setting")
            << QByteArray("A") << QByteArray() << QByteArray("Q:\\Pictures\\A.jpg") << int('C')
            << QByteArray()
            << QByteArrayList{"SRC=\"file://" + QByteArray::fromStdString(Home()) +
                              "/Pictures/A.jpg\""}
            << QByteArrayList{"Q:"} << QByteArray();
        // The setting turns C: into Q:, which has no host folder here. The location then goes into
        // the URL in drive form, with its backslashes encoded as %5C.
        QTest::newRow("unknown drive keeps the location")
            << QByteArray("A") << QByteArray() << QByteArray("C:\\Pictures\\A.jpg") << int('Q')
            << QByteArray() << QByteArrayList{"SRC=\"file://Q:%5CPictures%5CA.jpg\""}
            << QByteArrayList{} << QByteArray();
        // A raw quote would end the SRC attribute and turn the rest of the name into a new
        // attribute. Encoded as %22 it stays part of the address.
        QTest::newRow("quote in a location")
            << QByteArray("A") << QByteArray() << QByteArray("C:\\a\" onload=\"window.pwned=1.jpg")
            << int(' ') << QByteArray()
            << QByteArrayList{"/a%22%20onload%3D%22window.pwned%3D1.jpg\" ALT=\"A\">"}
            << QByteArrayList{"\" onload=\"window"} << QByteArray();
        // Web addresses are encoded by a different rule from file paths: the = stays as it is
        // here, while in the row above it becomes %3D. Quotes, spaces and angle brackets are
        // encoded in both.
        QTest::newRow("quote in a web address")
            << QByteArray("A") << QByteArray() << QByteArray("host/a\" onerror='x' <b>.jpg")
            << int(' ') << QByteArray()
            << QByteArrayList{"SRC=\"http://host/a%22%20onerror=%27x%27%20%3Cb%3E.jpg\""}
            << QByteArrayList{"<b>"} << QByteArray();
        // The byte E9 is first read as windows-1252 and then written as UTF-8, so it appears as
        // the two bytes %C3%A9 and not as %E9.
        QTest::newRow("web address in windows-1252")
            << QByteArray("A") << QByteArray() << QByteArray("host/Caf\xE9.jpg") << int(' ')
            << QByteArray() << QByteArrayList{"SRC=\"http://host/Caf%C3%A9.jpg\""}
            << QByteArrayList{"%E9"} << QByteArray();
        QTest::newRow("web address with a scheme")
            << QByteArray("A") << QByteArray() << QByteArray("http://host/a.jpg") << int(' ')
            << QByteArray() << QByteArrayList{"SRC=\"http://http://host/a.jpg\""}
            << QByteArrayList{} << QByteArray();
        QTest::newRow("html caption unchanged")
            << QByteArray("A") << QByteArray("<B>Bold</B>\r\nmore") << QByteArray() << int(' ')
            << QByteArray() << QByteArrayList{} << QByteArrayList{"<BR>"}
            << QByteArray("</P>\n<P>\n<B>Bold</B>\r\nmore\n</P>\n</BODY>\n</HTML>\n");
        QTest::newRow("plain caption lines")
            << QByteArray("A") << QByteArray("One\r\nTwo") << QByteArray() << int(' ')
            << QByteArray() << QByteArrayList{} << QByteArrayList{}
            << QByteArray("</P>\n<P>\nOne<BR>\n\nTwo\n</P>\n</BODY>\n</HTML>\n");
        // The additional HTML gets a paragraph of its own after the caption and is not escaped.
        // The leading quote and bracket in the expected ending are the close of the IMG tag.
        QTest::newRow("html text after the caption")
            << QByteArray("A") << QByteArray("Cap") << QByteArray("C:\\A.jpg") << int(' ')
            << QByteArray("<I>Mine</I>") << QByteArrayList{} << QByteArrayList{}
            << QByteArray("\">\n</P>\n<P>\nCap\n</P>\n<P>\n<I>Mine</I>\n</P>\n</BODY>\n</HTML>\n");
        // A missing caption leaves out its paragraph entirely, so the HTML text follows the empty
        // picture paragraph directly.
        QTest::newRow("html text without caption")
            << QByteArray("A") << QByteArray() << QByteArray() << int(' ')
            << QByteArray("<I>Mine</I>") << QByteArrayList{} << QByteArrayList{}
            << QByteArray("</BODY><P>\n</P>\n<P>\n<I>Mine</I>\n</P>\n</BODY>\n</HTML>\n");
    }
    void page() {
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, caption);
        QFETCH(QByteArray, location);
        QFETCH(int, driveSetting);
        QFETCH(QByteArray, htmlText);
        QFETCH(QByteArrayList, contains);
        QFETCH(QByteArrayList, lacks);
        QFETCH(QByteArray, ending);
        QVERIFY(WriteProfileInt("Settings", "PictureDriveLetter", driveSetting));
        const QByteArray page = QByteArray::fromStdString(
            BuildItemPage(title.toStdString(), caption.toStdString(), location.toStdString(),
                          kScript, htmlText.toStdString()));
        QVERIFY2(page.startsWith("<HTML>\n<HEAD>\n<META CHARSET=\"UTF-8\">\n"
                                 "<META HTTP-EQUIV=\"Content-Security-Policy\""),
                 page.constData());
        // A failed check leaves the function at once, so only the first fragment at fault is
        // reported, together with the whole page.
        for (const QByteArray& part : contains)
            QVERIFY2(page.contains(part), (part + "\n--- not in ---\n" + page).constData());
        for (const QByteArray& part : lacks)
            QVERIFY2(!page.contains(part), (part + "\n--- in ---\n" + page).constData());
        QVERIFY2(page.endsWith(ending), page.constData());
    }

    // Pins a whole page byte for byte, odd spacing included. In a content security policy a hash
    // matches only the exact text of a script or, with 'unsafe-hashes', of an event handler.
    // Changing the script, onresize, onload or onerror therefore also means changing the hashes;
    // onresize and onload share the same text, so one hash can serve both.
    void webPageBytes() {
        const std::string expected =
            "<HTML>\n<HEAD>\n<META CHARSET=\"UTF-8\">\n"
            "<META HTTP-EQUIV=\"Content-Security-Policy\" CONTENT=\"default-src 'none'; img-src "
            "file: http: https: data:; style-src 'unsafe-inline'; script-src "
            "'sha256-H6FmrEGjxuedq4UJh+Ix5I/91FUI7rHOsep5Auduzv4=' 'unsafe-hashes' "
            "'sha256-Zy/ZqBR/f/bT+ITXHRRam/AJEoh3gvoa1i6MuH3E/n0=' "
            "'sha256-pry/CnJMGicVb3RUelApXcauflsE8aQZ1nkL9usxqTU='; base-uri 'none'; "
            "form-action 'none'\">\n"
            "<TITLE>Tom &amp; Jerry</TITLE>\n</HEAD>\n"
            "<BODY STYLE=\"display:none\"  topmargin=\"10\" leftmargin=\"10\" "
            "bottommargin=\"10\" rightmargin = \"10\" onresize=\"ShrinkToFit();\">\n"
            "<SCRIPT>\r\nvar ScaleMode = 1;\r\n</SCRIPT>\n</BODY><P>\n"
            "<IMG STYLE=\"display:none;\" ID=\"Picture\"onload=\"ShrinkToFit();\" "
            "onerror=\"document.body.style.display='block'; Picture.style.display='inline';\" "
            "SRC=\"http://www.korvanel.example/Pictures/Picture.JPG\" ALT=\"Tom &amp; Jerry\">\n"
            "</P>\n</BODY>\n</HTML>\n";
        QCOMPARE(BuildItemPage("Tom & Jerry", "", "www.korvanel.example/Pictures/Picture.JPG",
                               kScript, ""),
                 expected);
    }

    void scriptFormat() {
        // Only %d is replaced; the CRLF breaks and the text after the closing tag survive.
        QCOMPARE(FormatPageScript("<SCRIPT>\r\nvar ScaleMode = %d; x;\r\n</SCRIPT>\r\n", 2),
                 std::string("<SCRIPT>\r\nvar ScaleMode = 2; x;\r\n</SCRIPT>\r\n"));
        // Follows printf as far as %% becoming a single %, but a % before any other character,
        // here a quote, is kept as it stands.
        QCOMPARE(FormatPageScript("w = '100%%'; m = %d; n = '%'", 0),
                 std::string("w = '100%'; m = 0; n = '%'"));
        // Returns what lies between the tags, including the break right after the opening one,
        // with CRLF reduced to LF. Browsers normalise line breaks the same way before they hash an
        // inline script, so a hash for the policy has to be taken over this form.
        QCOMPARE(ScriptBody("<SCRIPT>\r\na;\r\nb;\r\n</SCRIPT>\r\n"), std::string("\na;\nb;\n"));
    }

    // Last: disc mode cannot be left again.
    void discMode_data() {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QByteArray>("path"); // "@" the program folder, "*" its drive letter
        // In disc mode the drive letter comes from wherever the program runs: with the program on
        // D:, "C:\Pictures\A.jpg" resolves to "D:\Pictures\A.jpg".
        QTest::newRow("drive path")
            << QByteArray("C:\\Pictures\\A.jpg") << QByteArray("*:\\Pictures\\A.jpg");
        QTest::newRow("program folder")
            << QByteArray("..\\Pictures\\A.jpg") << QByteArray("@Pictures\\A.jpg");
        QTest::newRow("web") << QByteArray("host/A.jpg") << QByteArray();
    }
    void discMode() {
        QFETCH(QByteArray, location);
        QFETCH(QByteArray, path);
        SetDiscMode();
        QVERIFY(IsDiscMode());
        // Stored so that the rows show the setting being ignored: were it still honoured, the
        // drive path would come out on E:.
        QVERIFY(WriteProfileInt("Settings", "PictureDriveLetter", 'E'));
        std::string expected = path.toStdString();
        if (!expected.empty() && expected[0] == '@')
            expected = ProgramFolder() + expected.substr(1);
        // Swaps only the first character, leaving the colon and the rest of the path as the row
        // wrote them.
        if (!expected.empty() && expected[0] == '*')
            expected[0] = ProgramFolder()[0];
        QCOMPARE(ResolvePicturePath(location.toStdString()), expected);
    }
};

// Creates a QCoreApplication without any GUI, which ProgramFolder() needs for
// applicationDirPath(). The moc file is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestPageBuilder)
#include "tst_pagebuilder.moc"
