// A user mails pictures from the real main window: File > E-Mail Picture(s) on a branch, the
// dialog lists its pictures, Send E-Mail hands them to the mail command (here one that records
// what it was given, named in the settings store as a user would name their own).

#include "AlbumoraTreeView.h"
#include "AppFixture.h"
#include "CommandBars.h"
#include "EmailDialog.h"
#include "Ids.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>

using namespace fixture;

// Runs the whole program inside the test process and puts a small shell script in place of the
// mailer. The script is written and named in the settings store before the program starts, and the
// one test then builds an outline, triggers the menu action, answers the dialog and compares the
// arguments that the script recorded. The program, the folder and the script's path are shared by
// setup and test, so setup has to succeed first.
class TestE2eEmail : public QObject {
    Q_OBJECT
    std::unique_ptr<CAlbumoraApp> app;
    QTemporaryDir bin;
    // Full path of the script. The script derives its output names from its own path, so the
    // record is this path plus ".args".
    QString command;

private slots:
    void initTestCase() {
        command = bin.path() + "/record-mail";
        QFile script(command);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The record appears whole: written aside, then renamed into place.
        script.write("#!/bin/sh\n"
                     ": > \"$0.part\"\n"
                     "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$0.part\"; done\n"
                     "mv \"$0.part\" \"$0.args\"\n");
        // Closing flushes the buffered text and ends the write access; the system refuses to
        // execute a file that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(Store().WriteProfileString("Mail", "MailCommand", command.toUtf8().constData()));
        app = StartApp();
        QVERIFY(app);
        QVERIFY(QTest::qWaitForWindowActive(app->Frame(), 30000));
    }
    void cleanupTestCase() { StopApp(app); }

    void mailsTheBranchThroughTheMailCommand() {
        const QString photos = QDir::homePath() + "/Photos";
        QDir().mkpath(photos);
        // Empty files are enough, because only their paths are compared.
        for (const char* name : {"beach.jpg", "hills.jpg"}) {
            QFile f(photos + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The branch covers three cases: a local picture with a caption, a web picture without
        // one, and a local picture whose caption is only spaces.
        const HTREEITEM trip = AddItem("Trip");
        AddItem("Beach", "Sunset", "C:\\Photos\\beach.jpg", trip);
        AddItem("Logo", "", "www.korvanel.example/Pictures/Logo.gif", trip);
        AddItem("Hills", "  ", "C:\\Photos\\hills.jpg", trip);
        const HTREEITEM words = AddItem("Words", "No picture here");
        CMainFrame* frame = app->Frame();
        auto* menu = frame->menuBar();

        // Offered only where there is a picture to send.
        Tree().SelectItem(words);
        // Brings the command states up to date with the new selection before they are read.
        frame->Router()->UpdateCmdUI();
        QAction* item = FindCommandAction(menu, ids::ID_FILE_EMAIL);
        QVERIFY(item);
        QVERIFY(!frame->Router()->IsAvailable(ids::ID_FILE_EMAIL));
        Tree().SelectItem(trip);
        frame->Router()->UpdateCmdUI();
        QVERIFY(frame->Router()->IsAvailable(ids::ID_FILE_EMAIL));
        QAction* button = FindCommandAction(frame->ToolBar(), ids::ID_FILE_EMAIL);
        QVERIFY(button && button->isEnabled());

        QStringList rows;
        ModalDriver::ClearLog();
        // The answer is set before the action is triggered, so it is ready when the dialog opens.
        // It copies the rows before pressing Send; if the control is not a list widget, rows stays
        // empty and the comparison below fails.
        ModalDriver::Answer([&](QWidget* modal) {
            auto* list = FindControl(modal, ids::IDC_EMAIL_LIST);
            if (auto* l = qobject_cast<QListWidget*>(list))
                for (int i = 0; i < l->count(); ++i)
                    rows << l->item(i)->text();
            PressDialogButton(modal, ids::IDC_EMAIL_SEND);
        });
        item->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ModalDriver::Log().size(), 1, 30000);
        QCOMPARE(ModalDriver::Log()[0].dialogId, ids::IDD_EMAIL);
        QCOMPARE(ModalDriver::Log()[0].title, QStringLiteral("E-Mail Picture(s)"));
        QCOMPARE(rows,
                 (QStringList{"Beach (beach.jpg)", "Logo (www.korvanel.example/Pictures/Logo.gif)",
                              "Hills (hills.jpg)"}));

        // What the mail command was given.
        QFile recorded(command + ".args");
        QTRY_VERIFY_WITH_TIMEOUT(recorded.exists(), 30000);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        QList<QByteArray> args = recorded.readAll().split('\0');
        // Every argument ends with a NUL, so splitting "a\0b\0" gives "a", "b" and an empty last
        // piece, dropped here. Newlines could not separate the arguments, since the body contains
        // them.
        args.removeLast();
        // All three pictures are named in the body, but only the two local ones are attached. The
        // blank caption of Hills adds no line.
        const QList<QByteArray> expected = {
            "--utf8",
            "--subject",
            "Photographs from Albumora",
            "--body",
            "Beach - beach.jpg\nSunset\n\n"
            "Logo - www.korvanel.example/Pictures/Logo.gif\n\n"
            "Hills - hills.jpg\n\n"
            "These photographs were sent to you by the Albumora program.\n"
            "Download your copy from " ALBUMORA_WEB_SITE,
            "--attach",
            QFile::encodeName(photos + "/beach.jpg"),
            "--attach",
            QFile::encodeName(photos + "/hills.jpg")};
        QCOMPARE(args, expected);

        // Nothing else was said; the pictures stay pending and the main window is back.
        QCOMPARE(ModalDriver::Log().size(), 1);
        // The web picture counts as pending too, although it was not attached.
        QCOMPARE(app->Document()->PendingEmail().size(), std::size_t(3));
        QTRY_VERIFY_WITH_TIMEOUT(frame->isEnabled(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == frame, 30000);
        QVERIFY(!app->Document()->IsModified());
    }
};

int main(int argc, char** argv) {
    // This attribute has to be set before the QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    TestE2eEmail test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_e2e_email.moc"
