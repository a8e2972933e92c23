// The framework's document with no widget: what it tells and asks the user goes through its
// DocumentUi, and with none it shows nothing and loses nothing.

#include "Archive.h"
#include "Document.h"
#include "DocumentUi.h"
#include "Ids.h"
#include "ResourceStrings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>

namespace {

// A document of one string.
class TextDocument : public Document {
public:
    // The document's whole content. Serialize replaces it only after a complete read, so the tests
    // can tell a refused file from a loaded one.
    std::string text;
    // Serves both directions: a storing archive gets the string through ar.out, a loading one is
    // read through ar.in. Loading goes into a local first, so a read that fails leaves text as it
    // was.
    SerializeResult Serialize(Archive& ar) override {
        if (ar.IsStoring()) {
            ar.out->WriteString(text);
            return SerializeResult::Ok;
        }
        std::string read;
        // The file must hold exactly one string: bytes left over after it are a format error too.
        if (!ar.in->ReadString(read) || ar.in->Remaining() != 0)
            return SerializeResult::FormatError;
        text = read;
        return SerializeResult::Ok;
    }
    void DeleteContents() override { text.clear(); }
};

// Records what the document shows and answers from a queue.
class RecordingUi : public DocumentUi {
public:
    // One message as the document asked for it. Message fills it by brace initialisation, so the
    // order of the fields matters.
    struct Shown {
        QString text;
        MsgIcon icon;
        MsgButtons buttons;
    };
    QList<Shown> messages;
    // Button ids, used up from the front, one per message. Once the queue is empty, Message
    // answers with EscapeAnswer for the buttons shown.
    std::deque<int> answers;
    QStringList proposedNames;
    // Returned by each ChooseSaveAs call and not used up, so it holds until a test changes it.
    // Empty stands for a cancelled chooser.
    QString saveAsAnswer;
    // Open busy scopes: up in BeginBusy, down in EndBusy. A final 0 rules out both a scope left
    // open and one ended twice.
    int busy = 0;

    // Records before it answers, so a message is counted even when no answer was queued for it.
    int Message(const QString& text, MsgIcon icon, MsgButtons buttons, int) override {
        messages.append({text, icon, buttons});
        if (answers.empty())
            return EscapeAnswer(buttons);
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    QString ChooseSaveAs(const QString&, const QString& proposedPath, const QString&,
                         const QString&) override {
        proposedNames << proposedPath;
        return saveAsAnswer;
    }
    void BeginBusy() override { ++busy; }
    void EndBusy() override { --busy; }
};

// The exact bytes a saved TextDocument of this text should have. The inner block ends the writer
// before the bytes are converted, so nothing it does on destruction can come too late.
QByteArray archiveOf(const std::string& text) {
    std::string bytes;
    {
        ArchiveWriter w(bytes);
        w.WriteString(text);
    }
    return QByteArray::fromStdString(bytes);
}

// Builds the expected text from the string resource, so the tests check which message is shown and
// for which name, not its wording.
QString message(int id, const QString& name) {
    return LoadResString(id).replace(QLatin1String("%1"), name);
}

} // namespace

// The tests share one temporary folder, and cleanup empties it after each function and data row.
// The file counts in the tests rely on that.
class TestDocumentCore : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
    // The file is closed when the helper returns, so its bytes are on disk for the next open. A
    // failed QVERIFY leaves only this helper: the test is marked failed, but the caller goes on.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    void failedOpensAreToldThroughTheInterface_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // null: no such file
        QTest::addColumn<int>("messageId");
        // Row values must have exactly the column's type, hence the cast of the id to int.
        QTest::newRow("missing") << "Missing.abm" << QByteArray() << int(ids::IDS_CANNOT_FIND_FILE);
        // The literal is split because a and b are hex digits: written in one piece, the escape
        // would take them in. The length then gives three bytes.
        QTest::newRow("not the format") << "Broken.abm"
                                        << QByteArray("\x05"
                                                      "ab",
                                                      3)
                                        << int(ids::IDS_UNEXPECTED_FORMAT);
        // Here the bytes are a marker, not content: the test makes a folder of that name.
        QTest::newRow("a folder") << "Folder.abm" << QByteArray("folder")
                                  << int(ids::IDS_FAILED_TO_OPEN);
    }
    void failedOpensAreToldThroughTheInterface() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, messageId);
        if (bytes == "folder")
            QVERIFY(QDir(dir_.path()).mkdir(name));
        else if (!bytes.isNull())
            write(name, bytes);
        TextDocument doc;
        RecordingUi ui;
        doc.SetUi(&ui);
        QVERIFY(!doc.OnOpenDocument(path(name)));
        // The count comes first: QCOMPARE leaves the test when it fails, so messages[0] is not
        // read from an empty list.
        QCOMPARE(ui.messages.size(), 1);
        // The message carries the bare file name, such as Missing.abm, though the document was
        // given the full path.
        QCOMPARE(ui.messages[0].text, message(messageId, name));
        QCOMPARE(ui.messages[0].icon, MsgIcon::Warning);
        QCOMPARE(ui.messages[0].buttons, MsgButtons::Ok);
        QCOMPARE(ui.busy, 0); // every busy scope ended
    }

    void openAndSaveAsGoThroughTheInterface() {
        write("Album.abm", archiveOf("beach"));
        TextDocument doc;
        RecordingUi ui;
        doc.SetUi(&ui);
        QVERIFY(doc.OnOpenDocument(path("Album.abm")));
        QCOMPARE(doc.text, std::string("beach"));
        QVERIFY(ui.messages.isEmpty());

        // Save As proposes the untitled name and writes where the chooser says.
        doc.OnNewDocument();
        doc.text = "dunes";
        ui.saveAsAnswer = path("Chosen.abm");
        QVERIFY(doc.DoSave(QString()));
        // The empty path given to DoSave sends it to the chooser, as the new document has no path
        // of its own.
        QCOMPARE(ui.proposedNames, QStringList{LoadResString(ids::IDS_UNTITLED) + ".abm"});
        QFile chosen(path("Chosen.abm"));
        QVERIFY(chosen.open(QIODevice::ReadOnly));
        QCOMPARE(chosen.readAll(), archiveOf("dunes"));
        QCOMPARE(doc.GetPathName(), path("Chosen.abm"));
        QCOMPARE(ui.busy, 0);

        // A cancelled chooser saves nothing.
        doc.OnNewDocument();
        // The answer still holds Chosen.abm from the save above, so it must be emptied to stand
        // for a cancel.
        ui.saveAsAnswer.clear();
        QVERIFY(!doc.DoSave(QString()));
        QVERIFY(doc.GetPathName().isEmpty());
        // Album.abm and Chosen.abm. Hidden files are listed too, so a leftover with a dot name
        // would raise the count.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // goOn is what SaveModified returns, saved whether the file changed. No and cancel both leave
    // the file alone; they differ in whether the caller may go on.
    void theSaveQuestionTakesTheUsersAnswer_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes") << IDYES << true << true;
        QTest::newRow("no") << IDNO << true << false;
        QTest::newRow("cancel") << int(ids::IDCANCEL) << false << false;
    }
    void theSaveQuestionTakesTheUsersAnswer() {
        QFETCH(int, answer);
        QFETCH(bool, goOn);
        QFETCH(bool, saved);
        write("Album.abm", archiveOf("old"));
        TextDocument doc;
        RecordingUi ui;
        doc.SetUi(&ui);
        QVERIFY(doc.OnOpenDocument(path("Album.abm")));
        // Gives the question a name to show and the yes row a file to write.
        doc.SetPathName(path("Album.abm"));
        doc.text = "new";
        doc.SetModifiedFlag(true);
        ui.answers = {answer};
        QCOMPARE(doc.SaveModified(), goOn);
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages[0].text, message(ids::IDS_ASK_TO_SAVE, "Album.abm"));
        QCOMPARE(ui.messages[0].buttons, MsgButtons::YesNoCancel);
        QFile f(path("Album.abm"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), archiveOf(saved ? "new" : "old"));
    }

    // A document nobody answers for keeps its changes: the question stops, Save As has no name.
    void withNoInterfaceNothingIsLostUnasked() {
        TextDocument doc;
        doc.text = "unsaved";
        doc.SetModifiedFlag(true);
        // Without an interface the question counts as cancelled, so the caller must not go on and
        // discard the text.
        QVERIFY(!doc.SaveModified());
        QVERIFY(!doc.DoSave(QString()));
        QVERIFY(doc.IsModified());
        // A failed open must not clear the document first: the unsaved text is still there
        // afterwards.
        QVERIFY(!doc.OnOpenDocument(path("Nowhere.abm")));
        QCOMPARE(doc.text, std::string("unsaved"));
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    void cleanup() {
        QDir d(dir_.path());
        // Hidden entries must go as well, since the tests count them. Without NoDotAndDotDot the
        // list would hold the folder itself and its parent, and removeRecursively would delete
        // those.
        for (const QString& e : d.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            QFileInfo(d.filePath(e)).isDir() ? QDir(d.filePath(e)).removeRecursively()
                                             : d.remove(e);
    }
};

QTEST_GUILESS_MAIN(TestDocumentCore)
#include "tst_document_core.moc"
