// The E-Mail Picture(s) dialog and command with real widgets, and sending through a fake mail
// command that records what it was given.
#include "EmailCommands.h"
#include "EmailDialog.h"
#include "EmailSender.h"
#include "Ids.h"
#include "MailClient.h"
#include "MainWindow.h"
#include "MessageTypes.h"
#include "ModalDriver.h"
#include "ProfileStore.h"
#include "Settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <map>
#include <memory>

namespace {

// The path is cleaned so that a doubled or trailing slash in the home folder cannot make a path
// built here differ from the one the mail command records; the comparisons are exact.
QString Home() {
    return QDir::cleanPath(QDir::homePath());
}

} // namespace

// The tree and its items are built once in initTestCase and shared by the tests, while init resets
// the waiting list, the modal log, PATH, the hand-over time and the mail command. A test that adds
// items of its own deletes them from the tree again, so the other tests find the same branches
// whatever the order.
class TestEmailDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileStore> store_;
    // Holds the fake mail command and the files it writes beside itself. The folder is removed
    // with this object, so a command still running must be finished before the class ends.
    std::unique_ptr<QTemporaryDir> bin_;
    // PATH as it was at the start. init puts it back because unavailableWithoutMailCommand narrows
    // it to the bin_ folder.
    QByteArray path_;
    // Trip (no picture): Beach, Logo (web), Hills; Solo; Words (no picture); Empty: Inside.
    OutlineTree tree_;
    // Declared after tree_, so it is destroyed before the tree it was constructed with.
    std::unique_ptr<TrackedItemList> pending_;
    // Keyed by title, so titles must be unique: a second Add with the same title replaces the
    // handle. Deleting an item from the tree does not remove its entry here.
    std::map<QString, HTREEITEM> items_;

    // The title reaches the tree as raw bytes but is decoded as UTF-8 for the key. A title that is
    // not valid UTF-8, such as "Caf\xE9", gets a replacement character in its key, so use the
    // returned handle for it instead of Item().
    HTREEITEM Add(const char* title, const char* location, const char* caption = "",
                  HTREEITEM parent = TVI_NONE) {
        const HTREEITEM h = tree_.InsertItem(title, parent);
        tree_.SetItemData(h, std::make_unique<CItemData>(caption, location));
        items_[QString::fromUtf8(title)] = h;
        return h;
    }
    // The empty title stands for no item, which lets a data row express "nothing selected". A
    // title that was never added makes at() throw instead of quietly selecting something else.
    HTREEITEM Item(const QString& title) const {
        return title.isEmpty() ? TVI_NONE : items_.at(title);
    }

    // A mail command in the test's own folder whose body is this shell text; it records its
    // arguments, each ended by a NUL byte, in <command>.args. The store names it.
    QString UseMailCommand(const QByteArray& body) {
        // The name is the same on every call, so a later call replaces the script of an earlier
        // one, including the default that init writes.
        const QString path = bin_->path() + "/record-mail";
        // Without this, the record of an earlier run could pass for one of this command, and a
        // test could not show that the command was not started.
        QFile::remove(path + ".args");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        // $0 is the script's own path, so the record lands beside it. The first command creates
        // the record even when there are no arguments. NUL cannot occur inside an argument, so the
        // line breaks of a mail body survive. The given body runs last, so the arguments are
        // already recorded when it fails, is killed or waits.
        f.write("#!/bin/sh\n"
                ": > \"$0.args\"\n"
                "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$0.args\"; done\n" +
                body + "\n");
        // Closing writes out the buffered text before anyone runs the script, and Linux can refuse
        // to execute a file that is still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        settings::SetMailCommand(path.toStdString());
        // Follows the change of the setting, so the next search for the command starts from the
        // new value. The tests that clear the setting make the same call after their changes.
        ForgetMailCommandForTesting();
        return path;
    }
    // Two arguments a and b are stored as a, NUL, b, NUL; splitting gives "a", "b" and an empty
    // rest, which is dropped. An empty record splits into one empty piece and so becomes an empty
    // list, meaning a run without arguments.
    QList<QByteArray> RecordedArguments(const QString& command) const {
        QFile f(command + ".args");
        // The marker keeps "never started" apart from "started without arguments", and it shows up
        // in the output of a failed comparison.
        if (!f.open(QIODevice::ReadOnly))
            return {QByteArray("<not run>")};
        QList<QByteArray> args = f.readAll().split('\0');
        args.removeLast(); // after the last NUL
        return args;
    }
    // Keeps the order of the list, so comparisons with the result check the order of the pictures
    // as well as which ones are there.
    QStringList PendingTitles() const {
        QStringList out;
        for (HTREEITEM h : *pending_)
            out << QString::fromStdString(tree_.GetItemText(h));
        return out;
    }
    // Runs the command on the selected item and answers its dialog with answer.
    QStringList RunCommand(const QString& selected, std::function<void(CEmailDialog*)> answer) {
        tree_.SelectItem(Item(selected));
        // A new command object is made for each run, so what one run leaves for the next has to be
        // in pending_ and not in the object.
        CEmailCommands commands(tree_, *pending_);
        QStringList rows;
        // The answer is queued first because the command does not return until its dialog is
        // closed. Capturing locals by reference works for the same reason: they are still alive
        // when the answer runs.
        ModalDriver::Answer([&](QWidget* modal) {
            auto* dialog = qobject_cast<CEmailDialog*>(modal);
            if (!dialog)
                return;
            auto* list = dialog->ControlAs<QListWidget>(ids::IDC_EMAIL_LIST);
            // The rows are read before the answer acts, so the returned list shows the dialog as
            // it opened, not what is left after a removal.
            for (int i = 0; i < list->count(); ++i)
                rows << list->item(i)->text();
            answer(dialog);
        });
        // On failure QVERIFY executes a plain return, which does not compile in a function
        // returning a QStringList. Inside a void lambda it does; the failure is recorded and the
        // helper still returns the rows.
        [&] { QVERIFY(commands.RunCommand(ids::ID_FILE_EMAIL)); }();
        return rows;
    }
    static void Press(CEmailDialog* d, int id) { PressDialogButton(d, id); }

private slots:
    void initTestCase() {
        // QtTest calls initTestCase before the first init, so the store is current by the time
        // init writes settings.
        store_ = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
        ProfileStore::SetCurrent(store_.get());
        bin_ = std::make_unique<QTemporaryDir>();
        path_ = qgetenv("PATH");
        pending_ = std::make_unique<TrackedItemList>(tree_);
        QDir().mkpath(Home() + "/Photos");
        // Opening for writing is enough to create the files. They stay empty, since the tests look
        // at names and paths and never at picture data.
        for (const char* name : {"beach.jpg", "hills.jpg", "solo.jpg"}) {
            QFile picture(Home() + "/Photos/" + name);
            QVERIFY(picture.open(QIODevice::WriteOnly));
        }
        const HTREEITEM trip = Add("Trip", "");
        Add("Beach", "C:\\Photos\\beach.jpg", "Sunset", trip);
        // A location on the web: its row and its part of the mail show the whole address instead
        // of a file name, and it is never attached.
        Add("Logo", "www.korvanel.example/Pictures/Logo.gif", "", trip);
        Add("Hills", "C:\\Photos\\hills.jpg", "", trip);
        Add("Solo", "C:\\Photos\\solo.jpg");
        Add("Words", "", "Only words");
        const HTREEITEM empty = Add("Empty", "");
        Add("Inside", "", "", empty);
    }
    // Runs before each test function and again before each data row, so rows do not see each
    // other's settings either.
    void init() {
        pending_->clear();
        ModalDriver::ClearLog();
        // With this setting the tests expect C:\Photos\beach.jpg to be found as Photos/beach.jpg
        // under the home folder.
        QVERIFY(settings::SetPictureDriveLetter(' '));
        qputenv("PATH", path_);
        // aMailProgramStillOpenCountsAsHandedOver shortens this time to 100 ms, which would
        // otherwise carry over to the tests after it.
        SetMailHandOverMsForTesting(kMailHandOverMs);
        // The default command succeeds at once. An empty path means that the script could not be
        // written, and the test stops here instead of failing later for an unclear reason.
        QVERIFY(!UseMailCommand("exit 0").isEmpty());
    }
    // Also runs after a failed test. An answer still queued means that a dialog the test counted
    // on did not open.
    void cleanup() {
        QCOMPARE(ModalDriver::UnexpectedCount(), 0);
        QCOMPARE(ModalDriver::PendingAnswers(), 0);
    }

    void rowsAndButtons() {
        // Beach is passed twice on purpose: it must give one row, hence the count of 2 below.
        CEmailDialog dialog(tree_, {Item("Beach"), Item("Logo"), Item("Beach")}, {});
        dialog.show();
        // The focus check at the end needs a window that is really on screen. The 30 seconds are
        // an upper limit, not a fixed wait.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, 30000));
        auto* list = dialog.ControlAs<QListWidget>(ids::IDC_EMAIL_LIST);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Beach (beach.jpg)"));
        QCOMPARE(list->item(1)->text(),
                 QStringLiteral("Logo (www.korvanel.example/Pictures/Logo.gif)"));
        // Remove depends on the selection, while Remove All and Send depend on there being rows.
        // That is why selecting Logo below changes Remove alone.
        QVERIFY(!dialog.Control(ids::IDC_EMAIL_REMOVE)->isEnabled());
        QVERIFY(dialog.Control(ids::IDC_EMAIL_REMOVE_ALL)->isEnabled());
        QVERIFY(dialog.Control(ids::IDC_EMAIL_SEND)->isEnabled());
        list->item(1)->setSelected(true);
        QVERIFY(dialog.Control(ids::IDC_EMAIL_REMOVE)->isEnabled());
        // Removing the last rows leaves nothing to send; the focus goes to the list.
        dialog.Control(ids::IDC_EMAIL_REMOVE_ALL)->setFocus();
        // Emptying the list disables the very button that has the focus, so the dialog has to move
        // the focus itself; the list is the place the test demands.
        qobject_cast<QPushButton*>(dialog.Control(ids::IDC_EMAIL_REMOVE_ALL))->click();
        QCOMPARE(list->count(), 0);
        QVERIFY(!dialog.Control(ids::IDC_EMAIL_REMOVE)->isEnabled());
        QVERIFY(!dialog.Control(ids::IDC_EMAIL_REMOVE_ALL)->isEnabled());
        QVERIFY(!dialog.Control(ids::IDC_EMAIL_SEND)->isEnabled());
        QCOMPARE(QApplication::focusWidget(), list);
    }

    // Trip has no picture of its own and counts because of its children. Empty has a child too,
    // but one without a picture, so having children is not enough.
    void availability_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("available");
        QTest::newRow("a branch with pictures") << "Trip" << true;
        QTest::newRow("a picture") << "Beach" << true;
        QTest::newRow("a web picture") << "Logo" << true;
        QTest::newRow("an item without picture") << "Words" << false;
        QTest::newRow("a branch without any picture") << "Empty" << false;
        QTest::newRow("nothing selected") << "" << false;
    }
    void availability() {
        QFETCH(QString, selected);
        QFETCH(bool, available);
        tree_.SelectItem(Item(selected));
        CEmailCommands commands(tree_, *pending_);
        QCOMPARE(commands.IsCommandEnabled(ids::ID_FILE_EMAIL), available);
    }

    void unavailableWithoutMailCommand() {
        // With an empty setting the program looks for xdg-email on PATH, so both ways of finding a
        // command have to be closed. init restores both before the next test.
        QVERIFY(settings::SetMailCommand(""));
        qputenv("PATH", bin_->path().toLocal8Bit()); // no xdg-email here
        ForgetMailCommandForTesting();
        tree_.SelectItem(Item("Beach"));
        CEmailCommands commands(tree_, *pending_);
        QVERIFY(!commands.IsCommandEnabled(ids::ID_FILE_EMAIL));
        // Sending anyway (from the search results) says why nothing comes.
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDOK); });
        QVERIFY(!SendPendingPictures(tree_, {Item("Beach")}));
        QCOMPARE(ModalDriver::Log().size(), 1);
        QVERIFY(ModalDriver::Log()[0].text.contains(QStringLiteral("xdg-email was not found")));
    }

    void okKeepsTheListAndEachPictureOnce() {
        auto ok = [](CEmailDialog* d) { Press(d, ids::IDOK); };
        const QStringList trip = {"Beach (beach.jpg)",
                                  "Logo (www.korvanel.example/Pictures/Logo.gif)",
                                  "Hills (hills.jpg)"};
        QCOMPARE(RunCommand("Trip", ok), trip);
        QCOMPARE(PendingTitles(), (QStringList{"Beach", "Logo", "Hills"}));
        // Beach, Logo and Hills are waiting already and are offered again by the branch; the
        // dialog must show three rows, not six. Solo in the next run is new and goes to the end.
        QCOMPARE(RunCommand("Trip", ok), trip); // the same branch again: each picture once
        QCOMPARE(PendingTitles(), (QStringList{"Beach", "Logo", "Hills"}));
        QCOMPARE(RunCommand("Solo", ok), trip + QStringList{"Solo (solo.jpg)"});
        QCOMPARE(PendingTitles(), (QStringList{"Beach", "Logo", "Hills", "Solo"}));
        // Three runs and three modals: the dialogs themselves, with no message box in between.
        QCOMPARE(ModalDriver::Log().size(), 3);
        QCOMPARE(ModalDriver::Log()[0].dialogId, ids::IDD_EMAIL);
    }

    void cancelForgetsTheRemovals() {
        // Solo joins these two in the dialog as a third row. After Cancel neither the removal of
        // Beach nor the arrival of Solo may remain.
        pending_->Replace({Item("Beach"), Item("Hills")});
        RunCommand("Solo", [](CEmailDialog* d) {
            d->ControlAs<QListWidget>(ids::IDC_EMAIL_LIST)->item(0)->setSelected(true);
            Press(d, ids::IDC_EMAIL_REMOVE);
            Press(d, ids::IDCANCEL);
        });
        QCOMPARE(PendingTitles(), (QStringList{"Beach", "Hills"}));
    }

    void removeTheSelectedRows() {
        pending_->Replace({Item("Beach"), Item("Logo"), Item("Hills")});
        RunCommand("Solo", [](CEmailDialog* d) {
            auto* list = d->ControlAs<QListWidget>(ids::IDC_EMAIL_LIST);
            // The rows are Beach 0, Logo 1, Hills 2 and Solo 3. Selecting 0, 2 and 3 leaves a gap,
            // so a removal that let the row numbers shift under it would leave something other
            // than Logo.
            list->item(0)->setSelected(true);
            list->item(2)->setSelected(true);
            list->item(3)->setSelected(true);
            Press(d, ids::IDC_EMAIL_REMOVE);
            QCOMPARE(list->count(), 1);
            QVERIFY(!d->Control(ids::IDC_EMAIL_REMOVE)->isEnabled());
            Press(d, ids::IDOK);
        });
        QCOMPARE(PendingTitles(), QStringList{"Logo"});
    }

    void removeAllThenOkEmptiesTheList() {
        pending_->Replace({Item("Beach"), Item("Logo")});
        RunCommand("Solo", [](CEmailDialog* d) {
            Press(d, ids::IDC_EMAIL_REMOVE_ALL);
            // OK on an empty dialog is a valid answer: it clears the waiting list, and the
            // selected Solo does not slip back in.
            Press(d, ids::IDOK);
        });
        QVERIFY(pending_->empty());
    }

    void aPendingItemThatIsGoneIsDropped() {
        const HTREEITEM gone = Add("Gone", "C:\\gone.jpg");
        pending_->Replace({Item("Beach"), gone});
        // Nothing tells pending_ about the deletion here; the list has to drop the handle by
        // itself when the item leaves the tree.
        QVERIFY(tree_.DeleteItem(gone));
        QCOMPARE(PendingTitles(), QStringList{"Beach"});
        // A list given with a stale entry: no row, and it leaves with OK.
        CEmailDialog dialog(tree_, {gone, Item("Hills")}, {Item("Beach")});
        ModalDriver::Answer([](QWidget* m) { PressDialogButton(m, ids::IDOK); });
        QCOMPARE(dialog.DoModal(), ids::IDOK);
        // Beach comes from the second list given to the dialog and still stands first: waiting
        // pictures go before newly chosen ones.
        QCOMPARE(dialog.Items(), (ItemList{Item("Beach"), Item("Hills")}));
    }

    void sendHandsTheMessageToTheMailCommand() {
        // Beach waits already; Logo, a picture on the web, joins it and both are sent.
        const QString command = UseMailCommand("exit 0");
        pending_->Replace({Item("Beach")});
        const QStringList rows =
            RunCommand("Logo", [](CEmailDialog* d) { Press(d, ids::IDC_EMAIL_SEND); });
        QCOMPARE(rows, (QStringList{"Beach (beach.jpg)",
                                    "Logo (www.korvanel.example/Pictures/Logo.gif)"}));
        // Seven arguments in a fixed order, which other tests rely on by index: 4 is the body and
        // 6 the attached path. Beach's caption adds the line "Sunset", while Logo's empty caption
        // adds none. ALBUMORA_WEB_SITE is joined to the text by the compiler, so it must remain a
        // string literal.
        const QList<QByteArray> expected = {
            "--utf8",
            "--subject",
            "Photographs from Albumora",
            "--body",
            "Beach - beach.jpg\nSunset\n\n"
            "Logo - www.korvanel.example/Pictures/Logo.gif\n\n"
            "These photographs were sent to you by the Albumora program.\n"
            "Download your copy from " ALBUMORA_WEB_SITE,
            "--attach",
            (Home() + "/Photos/beach.jpg").toUtf8()};
        QCOMPARE(RecordedArguments(command), expected);
        // Sending keeps the list; nothing was said.
        QCOMPARE(PendingTitles(), (QStringList{"Beach", "Logo"}));
        // The one logged modal is the dialog; a successful hand-over shows no message box.
        QCOMPARE(ModalDriver::Log().size(), 1);
    }

    // The desktop's own xdg-email builds the mailto address the mail client opens; the client
    // here is a stand-in that records the address, started the two ways a desktop without a
    // session of its own has: the MAILER setting, or the handler named for mailto addresses.
    // The program's message keeps its CR LF; the command is given LF alone.
    void theDesktopMailCommandWritesTheMessageAsTheProgramDoes_data() {
        QTest::addColumn<bool>("byHandler");
        QTest::newRow("MAILER setting") << false;
        QTest::newRow("mailto handler") << true;
    }
    void theDesktopMailCommandWritesTheMessageAsTheProgramDoes() {
        QFETCH(bool, byHandler);
        const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
        QVERIFY2(!xdgEmail.isEmpty(), "xdg-utils is installed by scripts/setup.sh");
        const QString client = bin_->path() + "/mail-client";
        const QString recorded = client + ".address";
        // Both data rows use the same file name, so the address of the first row must not satisfy
        // the second.
        QFile::remove(recorded);
        {
            QFile f(client);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The address is written under another name and then renamed, so the test, which polls
            // for the final name, never reads a half-written file.
            f.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.address.part\"\n"
                    "mv \"$0.address.part\" \"$0.address\"\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // A desktop of no known kind, so xdg-email takes the settings it reads itself.
        const QList<QByteArray> session = {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                           "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                           "MATE_DESKTOP_SESSION_ID", "DISPLAY", "WAYLAND_DISPLAY",
                                           "BROWSER", "MAILER"};
        std::map<QByteArray, QByteArray> saved;
        // The mail command inherits this environment, so it has to be prepared before sending.
        // Variables that were not set are left out of saved, so that they end up unset again and
        // not merely empty.
        for (const QByteArray& name : session) {
            if (qEnvironmentVariableIsSet(name.constData()))
                saved[name] = qgetenv(name.constData());
            qunsetenv(name.constData());
        }
        // XDG_CONFIG_HOME and, for the handler row, XDG_DATA_HOME must be set for the test run;
        // they are read without a fallback.
        const QString mimeapps = qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list";
        if (byHandler) {
            QVERIFY(QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/applications"));
            QFile desktop(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/mail-client.desktop");
            QVERIFY(desktop.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The two files work as a pair: mimeapps.list maps mailto addresses to
            // mail-client.desktop, and the Exec line there names the recording client, with %u
            // replaced by the address.
            desktop.write("[Desktop Entry]\nType=Application\nName=Mail\nExec=" +
                          client.toUtf8() +
                          " %u\nMimeType=x-scheme-handler/mailto;\n");
            desktop.close();
            QFile list(mimeapps);
            QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
            list.write("[Default Applications]\nx-scheme-handler/mailto=mail-client.desktop\n");
            // The handler is asked for only on a desktop with a display; none is opened.
            qputenv("DISPLAY", ":4747");
        } else {
            qputenv("MAILER", client.toUtf8());
        }
        settings::SetMailCommand("");
        ForgetMailCommandForTesting();
        // The result is kept and checked further down, because a failing QVERIFY here would return
        // and skip the restoring of the environment.
        const bool sent = SendPendingPictures(tree_, {Item("Beach"), Item("Logo")});
        // Everything is unset first, so that a MAILER or DISPLAY set by this test disappears when
        // it had no earlier value to restore.
        for (const QByteArray& name : session)
            qunsetenv(name.constData());
        for (const auto& [name, value] : saved)
            qputenv(name.constData(), value);
        QFile::remove(mimeapps);
        QVERIFY(sent);
        QCOMPARE(ModalDriver::Log().size(), 0);
        // The client may still be writing when the sender returns, so the file is polled for.
        QTRY_VERIFY(QFile::exists(recorded));
        QFile f(recorded);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray address = f.readAll();
        QVERIFY2(address.startsWith("mailto:?"), address.constData());
        // Each line of the mail ends in one CR LF, never in two CRs.
        QVERIFY2(!address.contains("%0D%0D"), address.constData());
        std::map<QByteArray, QByteArray> fields;
        // mid(8) skips the eight characters of "mailto:?". The text is split before it is decoded,
        // so an & inside a value, written as %26, does not end its field.
        for (const QByteArray& field : address.mid(8).split('&')) {
            const qsizetype eq = field.indexOf('=');
            fields[field.left(eq)] = QByteArray::fromPercentEncoding(field.mid(eq + 1));
        }
        QCOMPARE(fields["subject"], QByteArray("Photographs from Albumora"));
        QCOMPARE(fields["body"],
                 QByteArray("Beach - beach.jpg\r\nSunset\r\n\r\n"
                            "Logo - www.korvanel.example/Pictures/Logo.gif\r\n\r\n"
                            "These photographs were sent to you by the Albumora program.\r\n"
                            "Download your copy from " ALBUMORA_WEB_SITE));
        QCOMPARE(fields["attach"], (Home() + "/Photos/beach.jpg").toUtf8());
    }

    void aFileNameNotInUtf8ReachesTheCommandAsItIs() {
        // A file named in the Windows encoding, as an album from Windows names it.
        QDir().mkpath(Home() + "/Photos");
        // The byte E9 is an accented e in the Windows encoding but is not valid UTF-8 when a dot
        // follows. The name is therefore kept as bytes, and the file is made with fopen, which
        // takes them unchanged.
        const QByteArray name = QFile::encodeName(Home()) + "/Photos/caf\xE9.jpg";
        QFile file(QFile::decodeName(name));
        const std::string raw = name.toStdString();
        FILE* f = std::fopen(raw.c_str(), "w");
        QVERIFY(f);
        std::fclose(f);
        const HTREEITEM cafe = Add("Caf\xE9", "C:\\Photos\\caf\xE9.jpg");
        const QString command = UseMailCommand("exit 0");
        QVERIFY(SendPendingPictures(tree_, {cafe}));
        const QList<QByteArray> args = RecordedArguments(command);
        QCOMPARE(args.size(), 7);
        // The same name takes two forms: in the body it is converted to UTF-8, as C3 A9, while the
        // attached path must keep the byte E9, or the mail program would not find the file.
        QVERIFY(args[4].startsWith("Caf\xC3\xA9 - caf\xC3\xA9.jpg\n"));
        QCOMPARE(args[6], name);
        std::remove(raw.c_str());
        tree_.DeleteItem(cafe);
    }

    // An empty body marks the case in which the script is deleted before sending. %1 in the reason
    // becomes the full path of the command.
    void aFailingMailCommand_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("ends with an error") << QByteArray("exit 3") << "%1 ended with error 3";
        // $$ is the shell's own process number, so the script ends by a signal and has no exit
        // code to report.
        QTest::newRow("is killed")
            << QByteArray("kill -KILL $$") << "%1 was stopped before it finished";
        QTest::newRow("has gone") << QByteArray() << "%1 was not found";
    }
    void aFailingMailCommand() {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        const QString command = UseMailCommand(body.isEmpty() ? QByteArray("exit 0") : body);
        tree_.SelectItem(Item("Hills"));
        CEmailCommands commands(tree_, *pending_);
        QVERIFY(commands.IsCommandEnabled(ids::ID_FILE_EMAIL)); // found now
        if (body.isEmpty())
            QVERIFY(QFile::remove(command)); // and gone by the time of sending
        // The answers are used in the order they are queued: the first presses Send in the dialog,
        // the second closes the warning that follows.
        ModalDriver::Answer([](QWidget* m) { PressDialogButton(m, ids::IDC_EMAIL_SEND); });
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDOK); });
        // The command counts as carried out even though sending failed; the failure shows in the
        // warning alone.
        QVERIFY(commands.RunCommand(ids::ID_FILE_EMAIL));
        QCOMPARE(ModalDriver::Log().size(), 2);
        const ModalRecord& said = ModalDriver::Log()[1];
        QCOMPARE(said.kind, QStringLiteral("message"));
        QCOMPARE(said.icon, int(MsgIcon::Warning));
        QCOMPARE(said.text, QStringLiteral("Your e-mail program could not take the pictures: ") +
                                reason.arg(command) +
                                QStringLiteral(".\r\n\r\nNo message was made. The pictures are "
                                               "still in the E-Mail Picture(s) list, so you can "
                                               "send them again."));
        // Nothing has to be chosen again.
        QCOMPARE(PendingTitles(), QStringList{"Hills"});
    }

    void aMissingPictureFileIsNamed() {
        const QString command = UseMailCommand("exit 0");
        const HTREEITEM lost = Add("Lost", "C:\\Photos\\lost.jpg");
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDOK); });
        // Beach is there, yet one missing file holds back the whole message instead of sending the
        // rest.
        QVERIFY(!SendPendingPictures(tree_, {Item("Beach"), lost}));
        QCOMPARE(ModalDriver::Log().size(), 1);
        QCOMPARE(ModalDriver::Log()[0].text,
                 QStringLiteral("Your e-mail program could not take the pictures: the picture "
                                "file ") +
                     Home() +
                     QStringLiteral("/Photos/lost.jpg is not there.\r\n\r\nNo message "
                                    "was made. The pictures are still in the E-Mail "
                                    "Picture(s) list, so you can send them again."));
        // The mail command was not asked to make a message it would refuse.
        QVERIFY(!QFile::exists(command + ".args"));
        tree_.DeleteItem(lost);
    }

    void aMailProgramStillOpenCountsAsHandedOver() {
        // The command waits until the test lets it go, as a mail program waits for its user.
        const QString command =
            UseMailCommand("while [ ! -e \"$0.go\" ]; do sleep 0.05; done; : > \"$0.done\"");
        // The script cannot end before the .go file exists, and that is created after sending
        // returns. The 100 ms are thus sure to run out, and that must count as success.
        SetMailHandOverMsForTesting(100);
        QWidget window;
        window.show();
        bool disabledMeanwhile = false;
        // The timer fires when the sender runs the event loop while it waits. If it never did, the
        // flag would stay false and the check below would fail.
        QTimer::singleShot(0, &window, [&] { disabledMeanwhile = !window.isEnabled(); });
        QVERIFY(SendPendingPictures(tree_, {Item("Solo")}));
        QVERIFY(disabledMeanwhile);
        QVERIFY(window.isEnabled());
        QVERIFY(ModalDriver::Log().isEmpty());
        // value(6) gives an empty array when fewer arguments were recorded, so the comparison
        // fails cleanly instead of reading past the end.
        QCOMPARE(RecordedArguments(command).value(6), (Home() + "/Photos/solo.jpg").toUtf8());
        QFile go(command + ".go");
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        // The .done file shows that the command was left running when the time ran out, not
        // killed. Waiting for it also lets the script finish before its folder is removed.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(command + ".done"), 20000);
    }
};

// Supplies main with an application object for the widgets. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestEmailDialog)
#include "tst_email_dialog.moc"
