// Dialogs built from templates and message boxes, answered through the modal driver.
#include "Dialog.h"
#include "Ids.h"
#include "MessageBox.h"
#include "ModalDriver.h"
#include "Shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {

using K = res::ControlKind;
// The order carries meaning. The "&Name:" label stands right before the edit it leads to, and
// kGroup starts a new group, so 1001 and 1002 form one and 1004 and 1005 another. The multi-line
// edits 1006 and 1012 differ in kWantReturn, which decides what Enter does in them.
const res::ControlTemplate kControls[] = {
    {K::Label, -1, "&Name:", 7, 7, 40, 8, res::kNone},
    {K::Edit, 1000, "", 50, 5, 120, 12, res::kAutoHScroll},
    {K::GroupBox, -1, "Search in", 7, 22, 170, 40, res::kNone},
    {K::RadioButton, 1001, "&Titles", 14, 32, 60, 10, res::kGroup},
    {K::RadioButton, 1002, "Titles &and captions", 14, 44, 90, 10, res::kNone},
    {K::CheckBox, 1003, "&Whole words", 7, 66, 80, 10, res::kGroup},
    {K::RadioButton, 1004, "&One", 100, 66, 40, 10, res::kGroup},
    {K::RadioButton, 1005, "T&wo", 140, 66, 40, 10, res::kNone},
    {K::MultiLineEdit, 1006, "", 7, 80, 120, 30, res::kVScroll},
    {K::MultiLineEdit, 1012, "", 130, 80, 60, 30, res::kWantReturn},
    {K::ComboBox, 1007, "", 7, 115, 80, 60, res::kSort},
    {K::DropDownList, 1008, "", 90, 115, 80, 60, res::kNone},
    {K::ListBox, 1009, "", 7, 132, 80, 40, res::kMultiSelect},
    {K::Slider, 1010, "", 90, 132, 80, 15, res::kNone},
    {K::Icon, -1, "", 180, 7, 21, 20, res::kNone},
    {K::Frame, -1, "", 90, 150, 80, 20, res::kNone},
    {K::DefaultPushButton, 1, "OK", 200, 30, 50, 14, res::kNone},
    {K::PushButton, 2, "Cancel", 200, 48, 50, 14, res::kNone},
    {K::PushButton, 1011, "&Browse...", 200, 66, 50, 14, res::kNone},
    {K::PushButton, 9, "&Help", 200, 84, 50, 14, res::kDisabled},
};
// The tests repeat numbers from here: id 150 in the log and in the messages of a missing control,
// and the width of 260 units in the scaling test.
const res::DialogTemplate kTemplate = {150, "Find Items", 260, 180, "MS Sans Serif", 8, kControls};

// Refuses OK while the name is empty, as the program's dialogs do.
class NameDialog : public Dialog {
public:
    explicit NameDialog(QWidget* parent = nullptr) : Dialog(&kTemplate, parent) {}
    QString name = QStringLiteral("Beach");
    // The calls in the order they came: a plain id from OnButton, a negative one from the mapped
    // command, so a test can tell which of the two ran.
    QList<int> buttons;
    int helps = 0;
    bool mapped = false;

    // Lets a test reach ReplaceControl for the name field without being a member of the dialog.
    QWidget* ReplaceName(QWidget* w) { return ReplaceControl(1000, w); }

    void MapBrowse() {
        mapped = true;
        // The handler only notes the call and does not end the dialog, so a test that maps the
        // button has to close the dialog another way.
        OnCommand(1011, [this] { buttons << -1011; });
    }

protected:
    // With save false the name goes into the field; with save true it is read back. Returning
    // false on a save refuses OK and leaves the dialog open with the old name.
    bool DoDataExchange(bool save) override {
        if (!save) {
            SetControlText(1000, name);
            return true;
        }
        // Only the test for emptiness trims, so three spaces are refused, while " Dunes" is
        // accepted and stored with its space.
        if (ControlText(1000).trimmed().isEmpty()) {
            // This box is modal too, so a test that has OK refused must queue an answer for it
            // between the two for the dialog.
            AfxMessageBox(QStringLiteral("Please type a name."));
            GotoControl(1000);
            return false;
        }
        name = ControlText(1000);
        return true;
    }
    void OnButton(int id) override {
        buttons << id;
        // The button's id becomes the result of DoModal, so pressing 1011 returns 1011.
        EndDialog(id);
    }
    void OnHelp() override { ++helps; }
};

} // namespace

// Modal windows block, so a test first queues its answers with ModalDriver::Answer and then opens
// the dialog. The answers are used in the order they were queued, and the log is read once the
// modal call has returned.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each row, so the log and the list of addresses hold only what that
    // row did. The opener put in here records an address and reports success, so no browser
    // starts.
    void init() {
        ModalDriver::ClearLog();
        urls.clear();
        SetUrlOpenerForTesting([this](const QUrl& u) {
            urls << u;
            return true;
        });
    }
    // An answer left over means that a dialog or box the test counted on never opened.
    void cleanup() { QCOMPARE(ModalDriver::PendingAnswers(), 0); }

    void controlsAreFoundById_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("className");
        QTest::newRow("edit") << 1000 << "QLineEdit";
        QTest::newRow("radio") << 1001 << "QRadioButton";
        QTest::newRow("check") << 1003 << "QCheckBox";
        QTest::newRow("multi-line") << 1006 << "QPlainTextEdit";
        QTest::newRow("combo") << 1007 << "QComboBox";
        QTest::newRow("list") << 1008 << "QComboBox";
        QTest::newRow("list box") << 1009 << "QListWidget";
        QTest::newRow("slider") << 1010 << "QSlider";
        QTest::newRow("ok") << 1 << "QPushButton";
        QTest::newRow("browse") << 1011 << "QPushButton";
    }
    // A dialog asking for a control its template lacks stops at once and says which.
    void aMissingControlStopsNamingIt_data() {
        QTest::addColumn<QString>("ask");
        QTest::addColumn<bool>("stops");
        QTest::addColumn<QString>("said");
        QTest::newRow("present") << "text 1000" << false << "";
        QTest::newRow("missing id")
            << "text 4242" << true << "Dialog 150 has no QWidget with id 4242 (no control)";
        QTest::newRow("another class")
            << "check 1000" << true << "Dialog 150 has no QAbstractButton with id 1000 (QLineEdit)";
        QTest::newRow("not a list")
            << "add 1" << true << "Dialog 150 has no list or combo box with id 1";
    }
    // The lookup ends the whole process when the control is missing, so it runs in a second copy
    // of this program. The test then judges that copy by its exit and its error output.
    void aMissingControlStopsNamingIt() {
        QFETCH(QString, ask);
        QFETCH(bool, stops);
        QFETCH(QString, said);
        QProcess child;
        // "text 4242" is split at the space, so the child gets the switch, the word and the id as
        // three arguments, which is what main looks for.
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{"--ask-for-control"} + ask.split(' '));
        QVERIFY(child.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        // A stop may show as a crash or as a non-zero exit code, so either counts. The row
        // "present" must end normally with 0.
        QCOMPARE(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, stops);
        if (stops)
            QVERIFY2(err.contains(said), qPrintable(err));
    }

    void controlsAreFoundById() {
        QFETCH(int, id);
        QFETCH(QString, className);
        NameDialog dialog;
        QWidget* w = dialog.Control(id);
        QVERIFY(w);
        // Compares the exact class name, so a subclass in the control's place would fail here,
        // though a cast would accept it.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
        QCOMPARE(w->objectName(), QStringLiteral("ctl%1").arg(id));
        QCOMPARE(w->property("controlId").toInt(), id);
        // The answers to a modal dialog get only a QWidget, so they use FindControl; it has to
        // lead to the same widget as the dialog's own lookup.
        QCOMPARE(FindControl(&dialog, id), w);
    }

    void controlKindsTakeTheirStyles() {
        NameDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Find Items"));
        QVERIFY(dialog.ControlAs<QComboBox>(1007)->isEditable());
        QVERIFY(!dialog.ControlAs<QComboBox>(1008)->isEditable());
        QCOMPARE(dialog.ControlAs<QListWidget>(1009)->selectionMode(),
                 QAbstractItemView::ExtendedSelection);
        QVERIFY(dialog.ControlAs<QPushButton>(1)->isDefault());
        QVERIFY(!dialog.Control(9)->isEnabled());
        // The label with a mnemonic leads to the edit after it.
        QLabel* label = nullptr;
        // The label has id -1 and cannot be looked up, so it is found by its text, with the "&"
        // still in it.
        for (QLabel* l : dialog.findChildren<QLabel*>())
            if (l->text() == QStringLiteral("&Name:"))
                label = l;
        QVERIFY(label);
        QCOMPARE(label->buddy(), dialog.Control(1000));
        // The template has one group box and one frame; a count of 1 shows that the frame is not
        // made as a group box.
        QCOMPARE(dialog.findChildren<QGroupBox*>().size(), 1);
        // Added out of order on purpose of the check below: with kSort the list must read Beach,
        // dunes, sunset, so "Beach" moves from second to first and "sunset" from first to last.
        dialog.AddString(1007, QStringLiteral("sunset"));
        dialog.AddString(1007, QStringLiteral("Beach"));
        dialog.AddString(1007, QStringLiteral("dunes"));
        auto* combo = dialog.ControlAs<QComboBox>(1007);
        QCOMPARE(combo->itemText(0), QStringLiteral("Beach"));
        QCOMPARE(combo->itemText(2), QStringLiteral("sunset"));
    }

    void aControlOfTheDialogsOwnClassTakesTheTemplatesPlace() {
        NameDialog dialog;
        QWidget* old = dialog.Control(1000);
        // The place and the next widget in the focus chain are read now, because the old widget is
        // gone once it has been replaced.
        const QRect place = old->geometry();
        QWidget* after = old->nextInFocusChain();
        QPointer<QWidget> gone(old);
        auto* own = new QLineEdit;
        own->setObjectName(QStringLiteral("mine"));
        QCOMPARE(dialog.ReplaceName(own), own);
        // A QPointer turns null when its widget is destroyed. No event loop runs in between, so
        // this holds only if the old widget is deleted at once and not later.
        QVERIFY(!gone); // the template's widget is deleted
        QCOMPARE(dialog.Control(1000), own);
        QCOMPARE(FindControl(&dialog, 1000), own);
        QCOMPARE(own->parentWidget(), &dialog);
        QCOMPARE(own->geometry(), place);
        // The name "mine" given above is overwritten, so lookups by object name go on working
        // after the change.
        QCOMPARE(own->objectName(), QStringLiteral("ctl1000"));
        QCOMPARE(own->property("controlId").toInt(), 1000);
        QCOMPARE(own->nextInFocusChain(), after);
        for (QLabel* l : dialog.findChildren<QLabel*>())
            if (l->text() == QStringLiteral("&Name:"))
                QCOMPARE(l->buddy(), own);
        // It is still the first control, so it takes the focus when the dialog opens.
        bool focused = false;
        // The answer runs while DoModal is waiting, so focused is set by the time it is tested.
        // Without the press on Cancel the dialog would stay open.
        ModalDriver::Answer([&](QWidget* modal) {
            focused = FindControl(modal, 1000)->hasFocus();
            PressDialogButton(modal, ids::IDCANCEL);
        });
        dialog.DoModal();
        QVERIFY(focused);
    }

    // Qt makes radio buttons under one parent exclude each other unless they are put in groups.
    // With a single group, the click on 1005 would clear 1002.
    void radioButtonsFormGroupsByTheGroupStyle() {
        NameDialog dialog;
        dialog.CheckRadioButton(1001, 1002, 1002);
        dialog.CheckRadioButton(1004, 1005, 1004);
        QCOMPARE(dialog.CheckedRadioButton(1001, 1002), 1002);
        QCOMPARE(dialog.CheckedRadioButton(1004, 1005), 1004);
        dialog.ControlAs<QRadioButton>(1005)->click();
        QCOMPARE(dialog.CheckedRadioButton(1004, 1005), 1005);
        QCOMPARE(dialog.CheckedRadioButton(1001, 1002), 1002); // the other group kept
        dialog.ControlAs<QRadioButton>(1001)->click();
        QCOMPARE(dialog.CheckedRadioButton(1001, 1002), 1001);
    }

    void placesScaleWithTheFont() {
        const QFont original = QApplication::font();
        QList<QRect> places;
        QList<int> baseX;
        for (int size : {9, 18}) {
            QFont f = original;
            f.setPointSize(size);
            QApplication::setFont(f);
            NameDialog dialog;
            const QFontMetrics fm(dialog.font());
            // The string has 52 letters, so its width divided by 52 is the average letter width
            // used below.
            const int alphabet = fm.horizontalAdvance(
                QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
            // Base units: the average letter width and the font height; a dialog unit is a
            // quarter of the one across and an eighth of the other down.
            const double bx = alphabet / 52.0, by = fm.height();
            // The edit at (50, 5) with 120 by 12 dialog units.
            const QRect r = dialog.Control(1000)->geometry();
            // The horizontal base unit may be off by up to one pixel from the exact average, and
            // 50 units are 50 / 4 of it, so the place may be off by 12.5. With an average of 7.4
            // the exact place is 92.5; a base of 7 gives 87.5 and one of 8 gives 100, both within
            // the limit.
            QVERIFY(qAbs(r.x() - 50 * bx / 4) <= 50 / 4.0);
            // Down the page the font height is already a whole number, so only the rounding of the
            // result is left, at most one pixel.
            QVERIFY(qAbs(r.y() - 5 * by / 8) <= 1.0);
            QVERIFY(qAbs(r.width() - 120 * bx / 4) <= 120 / 4.0);
            QVERIFY(qAbs(r.height() - 12 * by / 8) <= 1.0);
            QVERIFY(qAbs(dialog.width() - 260 * bx / 4) <= 260 / 4.0);
            places << r;
            baseX << dialog.BaseUnitX();
        }
        // Set back before the two sizes are compared, so a failure there does not leave the large
        // font to later tests.
        QApplication::setFont(original);
        QVERIFY(places[1].x() > places[0].x());
        QVERIFY(places[1].width() > places[0].width());
        QVERIFY(places[1].y() > places[0].y());
        QVERIFY(baseX[1] > baseX[0]);
    }

    // Three answers are queued: the first empties the name and presses OK, the second closes the
    // message that follows, and the third finds the dialog still open, types a name and presses OK
    // again.
    void refusedOkKeepsTheDialogOpen() {
        QMainWindow owner;
        owner.setGeometry(100, 100, 800, 600);
        owner.show();
        NameDialog dialog(&owner);
        QPoint ownerCentre = owner.frameGeometry().center();
        QPoint dialogCentre;
        ModalDriver::Answer([&](QWidget* modal) {
            dialogCentre = modal->frameGeometry().center();
            QCOMPARE(WidgetText(FindControl(modal, 1000)), QStringLiteral("Beach"));
            // Blanks and not an empty text, so this also shows that a name of spaces is refused.
            SetControlText(modal, 1000, QStringLiteral("   "));
            PressDialogButton(modal, ids::IDOK);
        });
        ModalDriver::Answer([](QWidget* box) { PressMessageBoxButton(box, ids::IDOK); });
        bool stillOpen = false;
        ModalDriver::Answer([&](QWidget* modal) {
            stillOpen = modal->isVisible();
            SetControlText(modal, 1000, QStringLiteral("Dunes"));
            PressDialogButton(modal, ids::IDOK);
        });
        QCOMPARE(dialog.DoModal(), ids::IDOK);
        QVERIFY(stillOpen);
        QCOMPARE(dialog.name, QStringLiteral("Dunes"));
        const QList<ModalRecord>& log = ModalDriver::Log();
        // The dialog is logged again when it takes its second answer, so one DoModal call leaves a
        // dialog, a message and the same dialog once more.
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].kind, QStringLiteral("dialog"));
        QCOMPARE(log[0].dialogId, 150);
        QCOMPARE(log[1].kind, QStringLiteral("message"));
        QCOMPARE(log[1].text, QStringLiteral("Please type a name."));
        QCOMPARE(log[1].title, QStringLiteral("Albumora"));
        QCOMPARE(log[2].dialogId, 150);
        // Adds the distance across to the distance down; 4 pixels in all are allowed between the
        // two centres.
        QVERIFY((dialogCentre - ownerCentre).manhattanLength() <= 4);
    }

    void buttonsEndTheDialog_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("calls");
        // Cancel ends the dialog without a call to OnButton, so the list of calls stays empty.
        QTest::newRow("cancel") << ids::IDCANCEL << false << ids::IDCANCEL << QList<int>();
        QTest::newRow("other button") << 1011 << false << 1011 << QList<int>({1011});
        // A mapped command takes the press before OnButton sees it, so only -1011 is noted. The
        // dialog stays open and the test cancels it, hence the result.
        QTest::newRow("command map first") << 1011 << true << ids::IDCANCEL << QList<int>({-1011});
    }
    void buttonsEndTheDialog() {
        QFETCH(int, button);
        QFETCH(bool, mapped);
        NameDialog dialog;
        if (mapped)
            dialog.MapBrowse();
        ModalDriver::Answer([button](QWidget* modal) {
            PressDialogButton(modal, button);
            // Only the mapped button leaves the dialog open. Without this second press DoModal
            // would not return in that row.
            if (modal->isVisible())
                PressDialogButton(modal, ids::IDCANCEL);
        });
        QTEST(dialog.DoModal(), "result");
        QTEST(dialog.buttons, "calls");
    }

    void escapeAndF1() {
        NameDialog dialog;
        ModalDriver::Answer([](QWidget* modal) {
            // Both keys go to the edit and not to the dialog, so this also shows that the field
            // lets them through. F1 must leave the dialog open, or Escape would have nothing left
            // to cancel.
            QTest::keyClick(FindControl(modal, 1000), Qt::Key_F1);
            QTest::keyClick(FindControl(modal, 1000), Qt::Key_Escape);
        });
        QCOMPARE(dialog.DoModal(), ids::IDCANCEL);
        QCOMPARE(dialog.helps, 1);
    }

    void enterInAMultiLineEdit_data() {
        QTest::addColumn<int>("edit");
        QTest::addColumn<bool>("closes");
        QTest::newRow("without want-return") << 1006 << true;
        QTest::newRow("with want-return") << 1012 << false;
    }
    void enterInAMultiLineEdit() {
        QFETCH(int, edit);
        QFETCH(bool, closes);
        NameDialog dialog;
        bool closed = false;
        QString text;
        ModalDriver::Answer([&](QWidget* modal) {
            QWidget* w = FindControl(modal, edit);
            w->setFocus();
            QTest::keyClicks(w, QStringLiteral("a"));
            QTest::keyClick(w, Qt::Key_Return);
            QTest::keyClicks(w, QStringLiteral("b"));
            // Enter comes between the two letters, so the dialog is either closed by now or has a
            // line break in the text. The text is read here because the widget is still at hand.
            closed = !modal->isVisible();
            text = WidgetText(w);
            if (!closed)
                PressDialogButton(modal, ids::IDOK);
        });
        // OK is the result in both rows: in one Enter presses the default button, in the other the
        // answer presses OK itself.
        QCOMPARE(dialog.DoModal(), ids::IDOK);
        QCOMPARE(closed, closes);
        if (!closes)
            QCOMPARE(text, QStringLiteral("a\nb"));
    }

    void messageBoxAnswers_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("buttonCount");
        // The numbers for press and result are button ids: 1 is OK, 2 Cancel, 6 Yes and 7 No. The
        // last column is how many buttons the box must show.
        QTest::newRow("warning ok") << int(MsgIcon::Warning) << int(MsgButtons::Ok) << 1 << 1 << 1;
        QTest::newRow("question yes")
            << int(MsgIcon::Question) << int(MsgButtons::YesNo) << 6 << 6 << 2;
        QTest::newRow("question no")
            << int(MsgIcon::Question) << int(MsgButtons::YesNo) << 7 << 7 << 2;
        QTest::newRow("cancel of three")
            << int(MsgIcon::Error) << int(MsgButtons::YesNoCancel) << 2 << 2 << 3;
        QTest::newRow("no of three")
            << int(MsgIcon::Information) << int(MsgButtons::YesNoCancel) << 7 << 7 << 3;
        QTest::newRow("ok of two")
            << int(MsgIcon::Information) << int(MsgButtons::OkCancel) << 1 << 1 << 2;
        // Yes (6) is not among OK and Cancel, so the press reports false, the answer falls back to
        // Escape, and the box returns Cancel (2).
        QTest::newRow("missing button")
            << int(MsgIcon::Warning) << int(MsgButtons::OkCancel) << 6 << 2 << 2;
    }
    void messageBoxAnswers() {
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, press);
        ModalDriver::Answer([press](QWidget* box) {
            if (!PressMessageBoxButton(box, press))
                QTest::keyClick(box, Qt::Key_Escape);
        });
        const int result = AfxMessageBox(QStringLiteral("Delete the picture file\n<b>x</b>?"),
                                         MsgIcon(icon), MsgButtons(buttons));
        QTEST(result, "result");
        QCOMPARE(ModalDriver::Log().size(), 1);
        const ModalRecord& r = ModalDriver::Log().first();
        QCOMPARE(r.title, QStringLiteral("Albumora"));
        // The line break and the tags must come back just as they were passed in.
        QCOMPARE(r.text, QStringLiteral("Delete the picture file\n<b>x</b>?"));
        QCOMPARE(r.icon, icon);
        QCOMPARE(r.buttons, buttons);
        QCOMPARE(r.helpContext, 0);
        // QTEST needs the same type as the column, which was declared as int, so the list's size
        // is cast.
        QTEST(int(r.buttonTexts.size()), "buttonCount");
    }

    void messageBoxFromTheStringTable() {
        // The box is opened by the number of a string and not by its text; the log then has to
        // show the text that number stands for.
        ModalDriver::Answer([](QWidget* box) { PressMessageBoxButton(box, ids::IDOK); });
        AfxMessageBox(ids::IDS_NO_ITEMS_FOUND, MsgIcon::Information);
        QCOMPARE(ModalDriver::Log().first().text, QStringLiteral("No items found"));
        QCOMPARE(ModalDriver::Log().first().icon, int(MsgIcon::Information));
    }

    void helpButtonOpensTheContextAndStays() {
        QTemporaryDir help;
        QFile page(help.filePath(QStringLiteral("albumora.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html></html>");
        page.close();
        // Set before the box opens, so that Help finds the page written above in the temporary
        // folder.
        qputenv("ALBUMORA_HELP_DIR", help.path().toUtf8());
        bool openAfterHelp = false;
        ModalDriver::Answer([&](QWidget* box) {
            // Button 9 is Help, there because a help context is passed. It must not end the box,
            // so OK is pressed after it; otherwise the call would not return.
            QVERIFY(PressMessageBoxButton(box, 9));
            openAfterHelp = box->isVisible();
            PressMessageBoxButton(box, ids::IDOK);
        });
        QCOMPARE(AfxMessageBox(QStringLiteral("The file could not be saved."), MsgIcon::Warning,
                               MsgButtons::Ok, ids::HELP_CONTEXT_136),
                 ids::IDOK);
        // Taken back right after the box, since the folder is deleted at the end of this test.
        qunsetenv("ALBUMORA_HELP_DIR");
        QVERIFY(openAfterHelp);
        QCOMPARE(ModalDriver::Log().first().helpContext, 136);
        // One press opens one address. Its fragment is built from the context number, 136 giving
        // "context-136", and its file is the page in the temporary folder.
        QCOMPARE(urls.size(), 1);
        QCOMPARE(urls.first().fragment(), QStringLiteral("context-136"));
        QCOMPARE(urls.first().toLocalFile(), page.fileName());
    }

    // No answer is queued, so the driver itself closes the box and counts it. Closing gives
    // Cancel, one of the three buttons here.
    void unexpectedModalIsClosedAndRecorded() {
        const int result = AfxMessageBox(QStringLiteral("Nobody answers this."), MsgIcon::Question,
                                         MsgButtons::YesNoCancel);
        QCOMPARE(result, ids::IDCANCEL);
        QCOMPARE(ModalDriver::UnexpectedCount(), 1);
    }

private:
    // Filled by the opener that init installs; the help test reads it.
    QList<QUrl> urls;
};

// The child of aMissingControlStopsNamingIt: asks the dialog for one control and ends.
int AskForControl(int argc, char** argv) {
    QApplication app(argc, argv);
    NameDialog dialog;
    // main has already checked that there are at least four arguments, so argv[2] and argv[3]
    // exist.
    const QByteArray what = argv[2];
    const int id = QByteArray(argv[3]).toInt();
    if (what == "text")
        dialog.ControlText(id);
    else if (what == "check")
        dialog.IsChecked(id);
    else if (what == "add")
        dialog.AddString(id, QStringLiteral("x"));
    // Reached when the lookup did not stop the process, so a 0 tells the parent that the control
    // was there.
    return 0;
}

int main(int argc, char** argv) {
    // Tested before the test library sees the arguments, because it would not know this switch.
    // The child must not run the tests either, or it would start children of its own.
    if (argc >= 4 && QByteArray(argv[1]) == "--ask-for-control")
        return AskForControl(argc, argv);
    QApplication app(argc, argv);
    TestDialogs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dialogs.moc"
