// The settings sheet and its six pages through the real widgets, run modally and answered by
// the modal driver: what each page shows for the values in the store, what OK writes (and in
// which order), what Cancel leaves, the Startup File page's refusal, the sliders, the drive
// combo box, and F1 on every page.
#include "Ids.h"
#include "MessageTypes.h"
#include "ModalDriver.h"
#include "ProfileStore.h"
#include "SettingsSheet.h"
#include "Shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace ids;

namespace {

// The order matters: it is the order in which OK writes the values.
// firstRunOkWritesTheFourteenDefaults compares it with the file and takes the first seven, up to
// ShowStatusbar, as those written before the bars are applied.
const char* const kNames[] = {"StartupFileName",
                              "RadioButton",
                              "AutoSave",
                              "AutoSaveMinutes",
                              "SaveBackup",
                              "ShowToolbar",
                              "ShowStatusbar",
                              "PictureDriveLetter",
                              "ScaleMode",
                              "SlideShowSeconds",
                              "SlideShowContinuousLoop",
                              "SlideShowFullScreen",
                              "MRUFiles",
                              "HTMLText"};

// The names of section "Settings" in the order the store file holds them.
QStringList StoredNames(const QString& path) {
    // A file that cannot be opened gives an empty list, the same as a file without the section.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    bool inSettings = false;
    // A line that begins with a bracket switches the section on or off, and in the section the
    // part before the first equals sign is the name: RadioButton=3 gives RadioButton. A name
    // standing on two lines would be listed twice and so be noticed.
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith('['))
            inSettings = line == "[Settings]";
        else if (inSettings && line.contains('='))
            names << QString::fromUtf8(line.left(line.indexOf('=')));
    }
    return names;
}

// The odd default keeps a missing value apart from a stored one, so a test for 0 cannot pass
// because nothing was written.
int Int(const char* name, int missing = -12345) {
    return GetProfileInt("Settings", name, missing);
}

// An empty text and a missing one must stay apart, because OK is expected to write empty texts
// too.
std::string Text(const char* name) {
    return GetProfileString("Settings", name, "(missing)");
}

// Null when the page has no such control or when it is of another class, so a caller that uses the
// result directly counts on both.
template <class W> W* On(PropertyPage& page, int id) {
    return qobject_cast<W*>(page.Control(id));
}

// False also when there is no such button. Only a true result shows that the control exists.
bool Checked(PropertyPage& page, int id) {
    auto* b = On<QAbstractButton>(page, id);
    return b && b->isChecked();
}

// Does nothing when the button is not there; the checks on the stored values then have to notice
// it.
void Click(PropertyPage& page, int id) {
    if (auto* b = On<QAbstractButton>(page, id))
        b->click();
}

// Chooses a tab as the user does, through the tab bar, and lets the sheet act on it.
void ChooseTab(CSettingsSheet* sheet, int index) {
    // Changing the index makes the tab bar send the same signal as a click on a tab. Two rounds of
    // events follow, so that work posted while the first is handled gets done before the caller
    // looks at the sheet.
    sheet->TabBar()->setCurrentIndex(index);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Comes back with the sheet closed or, when a page refuses, still open. A warning shown by the
// refusal runs inside this click, so its answer must be queued beforehand.
void PressOk(CSettingsSheet* sheet) {
    sheet->Button(IDOK)->click();
}

} // namespace

// Each test fills the store, opens a real sheet through Run, works in it from the queued answer
// and compares the store after it has closed. Findings are copied into local variables inside the
// answer and mostly checked afterwards, because a failed check inside would leave only the answer
// and not the test. init() removes the store file before each row, so what a test does not write
// itself starts as missing.
class TestSettingsSheet : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileStore> store_;
    // The store's path as a QString, for the tests that delete the file or read it directly, past
    // the profile operations.
    QString storePath_;

    // Runs a sheet; answer works in it while it is open (and presses OK or Cancel).
    int Run(const std::function<void(CSettingsSheet*)>& answer, SettingsSheetHooks hooks = {}) {
        // The sheet lives on the stack of this call. The answer may refer to the locals here
        // because it runs inside DoModal, whose result, IDOK or IDCANCEL, is passed on.
        CSettingsSheet sheet(std::move(hooks));
        ModalDriver::Answer([&](QWidget* m) {
            auto* shown = qobject_cast<CSettingsSheet*>(m);
            QVERIFY(shown);
            answer(shown);
        });
        return sheet.DoModal();
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sheetAsOpened();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void firstRunOkWritesTheFourteenDefaults();
    void outOfRangeValuesWrittenAsDefaults();
    void onValuesStayOn_data();
    void onValuesStayOn();
    void startupFileRefusal();
    void specifyFileChoosesOptionOne();
    void startupPathKeptWithOtherOptions_data();
    void startupPathKeptWithOtherOptions();
    void savingPageEnabling();
    void slidersAtTheirEnds_data();
    void slidersAtTheirEnds();
    void mruFilesZero();
    void multiLineHtmlText();
    void appearanceNeverOpened();
    void picturesPageFirstRun_data();
    void picturesPageFirstRun();
    void driveLetters_data();
    void driveLetters();
    void scaleModeShown_data();
    void scaleModeShown();
    void helpKeyOnEveryPage_data();
    void helpKeyOnEveryPage();
    void enterAndEscapeReachTheSheet();
    void keysStepThroughThePages();
};

void TestSettingsSheet::initTestCase() {
    // The same string opens the store and is used to delete and inspect its file, so both are sure
    // to mean one file.
    storePath_ = QString::fromStdString(ProfileStore::DefaultPath("Korvanel"));
    store_ = std::make_unique<ProfileStore>(storePath_.toStdString());
    ProfileStore::SetCurrent(store_.get());
}

void TestSettingsSheet::init() {
    QFile::remove(storePath_);
    // An empty log lets startupFileRefusal find its records by fixed positions.
    ModalDriver::ClearLog();
}

void TestSettingsSheet::cleanup() {
    // Printed before the comparisons, because a failed comparison ends the method and the text of
    // the unanswered window would be lost.
    for (const ModalRecord& r : ModalDriver::Log())
        if (!r.answered)
            qWarning("unanswered %s: %s %s", qPrintable(r.kind), qPrintable(r.title),
                     qPrintable(r.text));
    QCOMPARE(ModalDriver::UnexpectedCount(), 0);
    // An answer left over means that an expected window never came. It would otherwise be given to
    // the first window of the next test.
    QCOMPARE(ModalDriver::PendingAnswers(), 0);
    // The opener set by helpKeyOnEveryPage refers to a list on that test's stack, so it must not
    // stay in place after the test.
    SetUrlOpenerForTesting({});
}

void TestSettingsSheet::sheetAsOpened() {
    QStringList tabs;
    int active = -1;
    QString title, ok, cancel;
    // apply and help start as true, the opposite of what is expected, so they fail the test if the
    // answer never ran.
    bool apply = true, help = true, pageHelp = false;
    const int result = Run([&](CSettingsSheet* s) {
        title = s->windowTitle();
        for (int i = 0; i < s->TabBar()->count(); ++i)
            tabs << s->TabBar()->tabText(i);
        active = s->GetActiveIndex();
        ok = s->Button(IDOK)->text();
        cancel = s->Button(IDCANCEL)->text();
        // Looked for in two ways, through the sheet's own lookup and by object name among its
        // children, so that a button the sheet does not list is found as well.
        apply = s->Button(kIdApplyNow) != nullptr || s->findChild<QPushButton*>("ctl12321");
        help = s->Button(kIdHelp) != nullptr || s->findChild<QPushButton*>("ctl9");
        // Becomes true as soon as one page reports help, so the check below covers all pages at
        // once.
        for (int i = 0; i < s->GetPageCount(); ++i)
            pageHelp = pageHelp || s->GetPage(i)->HasHelp();
        s->Button(IDCANCEL)->click();
    });
    QCOMPARE(result, int(IDCANCEL));
    QCOMPARE(title, QStringLiteral("Settings"));
    QCOMPARE(tabs, (QStringList{"Startup File", "Saving", "Appearance", "Pictures", "Slide Show",
                                "Misc"}));
    QCOMPARE(active, 0);
    QCOMPARE(ok, QStringLiteral("&OK"));
    QCOMPARE(cancel, QStringLiteral("&Cancel"));
    QVERIFY(!apply);
    QVERIFY(!help);
    QVERIFY(!pageHelp);
}

// Three ways out that have to end alike: the same result, an unchanged file and no call of the
// hooks.
void TestSettingsSheet::cancelWritesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
}

void TestSettingsSheet::cancelWritesNothing() {
    QFETCH(QString, how);
    // Puts something in the file, so there are bytes to compare. With an empty store the file
    // would not exist to be opened.
    QVERIFY(WriteProfileInt("Settings", "AutoSaveMinutes", 20));
    QFile f(storePath_);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // Both hooks count into this one number, so zero means that neither the bars nor the selected
    // item were touched.
    int applied = 0;
    SettingsSheetHooks hooks;
    hooks.showBar = [&](int) { ++applied; };
    hooks.showSelectedItem = [&] { ++applied; };
    const int result = Run(
        [&](CSettingsSheet* s) {
            // Changes on four of the pages. Leaving a page through ChooseTab is what hands its
            // values over, so this also shows that values already handed over are not written
            // before OK.
            Click(s->m_startupFilePage, IDC_STARTUP_LOAD_RECENT);
            ChooseTab(s, 1);
            Click(s->m_savingPage, IDC_SAVING_AUTO_SAVE);
            s->m_savingPage.findChild<QSlider*>()->setValue(44);
            ChooseTab(s, 2);
            Click(s->m_appearancePage, IDC_APPEARANCE_TOOLBAR);
            ChooseTab(s, 5);
            On<QPlainTextEdit>(s->m_miscPage, IDC_MISC_HTML_TEXT)->setPlainText("<HR>");
            if (how == "button")
                s->Button(IDCANCEL)->click();
            else if (how == "escape")
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s,
                                Qt::Key_Escape);
            else
                s->close();
        },
        hooks);
    QCOMPARE(result, int(IDCANCEL));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QCOMPARE(applied, 0);
}

// Starts from an empty store and opens no page but the first. OK must still write all fourteen
// values, so those of the pages never shown have to come from what was read for them.
void TestSettingsSheet::firstRunOkWritesTheFourteenDefaults() {
    QStringList calls;
    QStringList writtenAtBars;
    SettingsSheetHooks hooks;
    hooks.showBar = [&](int which) {
        calls << QStringLiteral("bar %1").arg(which);
        // Taken while OK is still at work. Each call replaces the list, so what remains is the
        // state at the second bar; seven names there mean that nothing more was written between
        // the two bars.
        writtenAtBars = StoredNames(storePath_);
    };
    hooks.showSelectedItem = [&] { calls << "item"; };
    QCOMPARE(Run([](CSettingsSheet* s) { PressOk(s); }, hooks), int(IDOK));

    QStringList expected;
    for (const char* name : kNames)
        expected << name;
    QCOMPARE(StoredNames(storePath_), expected);
    // The bars are applied after the first seven values and before the rest.
    QCOMPARE(writtenAtBars, expected.mid(0, 7));
    // The selected item comes last, after both bars.
    QCOMPARE(calls, (QStringList{"bar 0", "bar 1", "item"}));

    // Text gives its own marker for a missing value, so an empty result shows that an empty text
    // was really written.
    QCOMPARE(Text("StartupFileName"), std::string());
    QCOMPARE(Int("RadioButton"), 3);
    QCOMPARE(Int("AutoSave"), 0);
    QCOMPARE(Int("AutoSaveMinutes"), 15);
    QCOMPARE(Int("SaveBackup"), 1);
    QCOMPARE(Int("ShowToolbar"), 1);
    QCOMPARE(Int("ShowStatusbar"), 1);
    QCOMPARE(Int("PictureDriveLetter"), 32);
    QCOMPARE(Int("ScaleMode"), 0);
    QCOMPARE(Int("SlideShowSeconds"), 5);
    QCOMPARE(Int("SlideShowContinuousLoop"), 0);
    QCOMPARE(Int("SlideShowFullScreen"), 0);
    QCOMPARE(Int("MRUFiles"), 4);
    QCOMPARE(Text("HTMLText"), std::string());
}

void TestSettingsSheet::outOfRangeValuesWrittenAsDefaults() {
    // Each number lies one step outside its range: 0 under 1 to 60, 61 over 1 to 60, 17 over 0 to
    // 16, 3 over 0 to 2, and 0 under 1 to 3. OK replaces them in the store, while the getters
    // alone leave a bad number there.
    const std::pair<const char*, int> stored[] = {{"AutoSaveMinutes", 0},
                                                  {"SlideShowSeconds", 61},
                                                  {"MRUFiles", 17},
                                                  {"ScaleMode", 3},
                                                  {"RadioButton", 0}};
    for (const auto& [name, value] : stored)
        QVERIFY(WriteProfileInt("Settings", name, value));
    // The pages are never opened; the Startup File page shows option 3 for a bad value.
    QCOMPARE(Run([](CSettingsSheet* s) { PressOk(s); }), int(IDOK));
    QCOMPARE(Int("AutoSaveMinutes"), 15);
    QCOMPARE(Int("SlideShowSeconds"), 5);
    QCOMPARE(Int("MRUFiles"), 4);
    QCOMPARE(Int("ScaleMode"), 0);
    QCOMPARE(Int("RadioButton"), 3);
}

// A check box knows only on and off, so a page that was opened writes 1 for each number but 0. A
// page never opened has no box to read and writes the number back as it was, 3 for 3.
void TestSettingsSheet::onValuesStayOn_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("open"); // the pages are opened before OK
    QTest::addColumn<int>("written");
    QTest::newRow("3, pages opened") << 3 << true << 1;
    QTest::newRow("200, pages opened") << 200 << true << 1;
    QTest::newRow("-1, pages opened") << -1 << true << 1;
    QTest::newRow("2, pages opened") << 2 << true << 1;
    QTest::newRow("0, pages opened") << 0 << true << 0;
    QTest::newRow("3, never opened") << 3 << false << 3;
}

void TestSettingsSheet::onValuesStayOn() {
    QFETCH(int, stored);
    QFETCH(bool, open);
    QFETCH(int, written);
    // Each flag with the index of its page and the id of its check box. The entries are grouped by
    // page, so going through them opens the pages 1, 2 and 4 in turn.
    const struct {
        const char* name;
        int page;
        int id;
    } flags[] = {{"AutoSave", 1, IDC_SAVING_AUTO_SAVE},
                 {"SaveBackup", 1, IDC_SAVING_BACKUP},
                 {"ShowToolbar", 2, IDC_APPEARANCE_TOOLBAR},
                 {"ShowStatusbar", 2, IDC_APPEARANCE_STATUSBAR},
                 {"SlideShowContinuousLoop", 4, IDC_SLIDES_LOOP},
                 {"SlideShowFullScreen", 4, IDC_SLIDES_FULL_SCREEN}};
    for (const auto& f : flags)
        QVERIFY(WriteProfileInt("Settings", f.name, stored));
    QStringList shown;
    Run([&](CSettingsSheet* s) {
        if (open) {
            for (const auto& f : flags) {
                ChooseTab(s, f.page);
                if (Checked(*s->GetPage(f.page), f.id))
                    shown << f.name;
            }
        }
        PressOk(s);
    });
    for (const auto& f : flags)
        QCOMPARE(Int(f.name), written);
    // Six boxes checked for a number other than zero, -1 included, and none for zero.
    if (open)
        QCOMPARE(shown.size(), stored != 0 ? 6 : 0);
}

void TestSettingsSheet::startupFileRefusal() {
    QVERIFY(WriteProfileInt("Settings", "RadioButton", 3));
    // Reads the file again on each call, so the state before and during the refusal can be
    // compared byte for byte.
    auto storeBytes = [this] {
        QFile f(storePath_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = storeBytes();
    bool stayed = false, focusOnSpecify = false, tabStayed = false, unchanged = false;
    const int result = Run([&](CSettingsSheet* s) {
        CSettingsStartupFilePage& page = s->m_startupFilePage;
        // No file name is stored, so option 1 now stands without a file, which is the state the
        // page refuses.
        Click(page, IDC_STARTUP_LOAD_FILE);
        // OK with option 1 and no file: the warning, and the sheet stays open on the page.
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, IDOK); });
        PressOk(s);
        stayed = s->isVisible() && s->GetActiveIndex() == 0;
        // After the warning the focus is on the button that helps the user out of the refusal.
        focusOnSpecify = s->focusWidget() == page.Control(IDC_STARTUP_SPECIFY_FILE);
        // Another tab: the same warning, and the tab does not change.
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, IDOK); });
        ChooseTab(s, 3);
        // The tab bar has already moved when the page refuses, so it must be set back along with
        // the active page. That the Pictures page is still not initialised shows it was never
        // opened, even for a moment.
        tabStayed = s->GetActiveIndex() == 0 && s->TabBar()->currentIndex() == 0 &&
                    !s->m_picturesPage.IsInitialised() &&
                    s->focusWidget() == page.Control(IDC_STARTUP_SPECIFY_FILE);
        unchanged = storeBytes() == before;
        // Option 3 needs no file, so this OK goes through. It also stores the 3 that was there at
        // the start.
        Click(page, IDC_STARTUP_LOAD_NONE);
        PressOk(s);
    });
    QCOMPARE(result, int(IDOK));
    QVERIFY(stayed);
    QVERIFY(focusOnSpecify);
    QVERIFY(tabStayed);
    QVERIFY(unchanged); // nothing was written while refused
    const QString warning =
        QStringLiteral("Press the Specify File button to select a file to load on start-up.");
    // The sheet is a modal window too and has the first record. The warnings from OK and from the
    // tab follow as the second and third.
    QCOMPARE(ModalDriver::Log().size(), 3);
    QCOMPARE(ModalDriver::Log().at(1).text, warning);
    QCOMPARE(ModalDriver::Log().at(1).icon, int(MsgIcon::Warning));
    QCOMPARE(ModalDriver::Log().at(1).title, QStringLiteral("Albumora"));
    QCOMPARE(ModalDriver::Log().at(2).text, warning);
    QCOMPARE(Int("RadioButton"), 3);
}

void TestSettingsSheet::specifyFileChoosesOptionOne() {
    QTemporaryDir dir;
    const QString album = dir.filePath("Holiday.abm");
    // Makes an empty file, so the chooser has an existing one to pick. The temporary object closes
    // it at the end of the statement.
    QFile(album).open(QIODevice::WriteOnly);
    QString chooserTitle, field;
    bool one = false, three = true;
    Run([&](CSettingsSheet* s) {
        CSettingsStartupFilePage& page = s->m_startupFilePage;
        QVERIFY(Checked(page, IDC_STARTUP_LOAD_NONE));
        // Queued before the click, because the chooser opens and closes inside it. When the click
        // returns, the field and the options already show the choice.
        ModalDriver::Answer([&](QWidget* m) {
            chooserTitle = m->windowTitle();
            AnswerFileDialog(m, {album});
        });
        Click(page, IDC_STARTUP_SPECIFY_FILE);
        field = On<QPlainTextEdit>(page, IDC_STARTUP_FILE_NAME)->toPlainText();
        one = Checked(page, IDC_STARTUP_LOAD_FILE);
        // Choosing a file sets option 1, and option 3, checked at the start, has to go off with
        // it.
        three = Checked(page, IDC_STARTUP_LOAD_NONE);
        PressOk(s);
    });
    QCOMPARE(chooserTitle, QStringLiteral("Select Albumora File"));
    QCOMPARE(field, album);
    QVERIFY(one);
    QVERIFY(!three);
    QCOMPARE(QString::fromStdString(Text("StartupFileName")), album);
    QCOMPARE(Int("RadioButton"), 1);
}

void TestSettingsSheet::startupPathKeptWithOtherOptions_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("most recent") << 2 << QByteArray("/home/anna/Albums/Trip.abm");
    QTest::newRow("none") << 3 << QByteArray("/home/anna/Albums/Trip.abm");
    // A name in other bytes than UTF-8 is written back byte for byte.
    QTest::newRow("windows bytes") << 3 << QByteArray("/home/anna/Caf\xE9.abm");
}

void TestSettingsSheet::startupPathKeptWithOtherOptions() {
    QFETCH(int, option);
    QFETCH(QByteArray, path);
    QVERIFY(WriteProfileInt("Settings", "RadioButton", option));
    QVERIFY(WriteProfileString("Settings", "StartupFileName", path.constData()));
    QString field;
    bool checked = false;
    Run([&](CSettingsSheet* s) {
        field = On<QPlainTextEdit>(s->m_startupFilePage, IDC_STARTUP_FILE_NAME)->toPlainText();
        // The ids of the three options follow one another, so option 2 is one past the first id
        // and option 3 two past it. A change to those numbers would break this line.
        checked = Checked(s->m_startupFilePage, IDC_STARTUP_LOAD_FILE + option - 1);
        PressOk(s);
    });
    QVERIFY(checked);
    // Latin-1 maps each byte to one character, so E9 is expected to show as an e with an acute
    // accent. The other two paths are plain ASCII and look the same in either encoding.
    QCOMPARE(field, QString::fromLatin1(path)); // shown decoded
    QCOMPARE(QByteArray::fromStdString(Text("StartupFileName")), path);
    QCOMPARE(Int("RadioButton"), option);
}

// The automatic save is off by default, so the slider, its number and its label start disabled and
// have to follow the check box.
void TestSettingsSheet::savingPageEnabling() {
    bool before = true, after = false;
    QString number;
    Run([&](CSettingsSheet* s) {
        ChooseTab(s, 1);
        CSettingsSavingPage& page = s->m_savingPage;
        auto enabled = [&] {
            return page.Control(IDC_SAVING_MINUTES_SLIDER)->isEnabled() &&
                   page.Control(IDC_SAVING_MINUTES_NUMBER)->isEnabled() &&
                   page.Control(IDC_SAVING_MINUTES_LABEL)->isEnabled();
        };
        // Not just the opposite of the one above: all three controls must be off here and all
        // three on there, so a mixed state satisfies neither.
        auto disabled = [&] {
            return !page.Control(IDC_SAVING_MINUTES_SLIDER)->isEnabled() &&
                   !page.Control(IDC_SAVING_MINUTES_NUMBER)->isEnabled() &&
                   !page.Control(IDC_SAVING_MINUTES_LABEL)->isEnabled();
        };
        before = disabled();
        number = On<QLabel>(page, IDC_SAVING_MINUTES_NUMBER)->text();
        Click(page, IDC_SAVING_AUTO_SAVE);
        after = enabled();
        On<QSlider>(page, IDC_SAVING_MINUTES_SLIDER)->setValue(30);
        // Switched off again after the slider was moved. The 30 must still be stored, since
        // disabling the slider does not discard its position.
        Click(page, IDC_SAVING_AUTO_SAVE);
        ChooseTab(s, 2); // leaving the page reads it back
        PressOk(s);
    });
    QVERIFY(before);
    QVERIFY(after);
    QCOMPARE(number, QStringLiteral("15"));
    QCOMPARE(Int("AutoSave"), 0);
    QCOMPARE(Int("AutoSaveMinutes"), 30);
}

// Page index, ids of the slider and of its number, value name, and the two ends. These ends are
// the limits the getters accept, so no slider position gives a number that would be read back as
// the default.
void TestSettingsSheet::slidersAtTheirEnds_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("Saving") << 1 << int(IDC_SAVING_MINUTES_SLIDER) << int(IDC_SAVING_MINUTES_NUMBER)
                            << "AutoSaveMinutes" << 1 << 60;
    QTest::newRow("Slide Show") << 4 << int(IDC_SLIDES_SECONDS_SLIDER)
                                << int(IDC_SLIDES_SECONDS_NUMBER) << "SlideShowSeconds" << 1 << 60;
    QTest::newRow("Misc") << 5 << int(IDC_MISC_MRU_SLIDER) << int(IDC_MISC_MRU_NUMBER) << "MRUFiles"
                          << 0 << 16;
}

void TestSettingsSheet::slidersAtTheirEnds() {
    QFETCH(int, page);
    QFETCH(int, slider);
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(int, low);
    QFETCH(int, high);
    QString atLow, atHigh;
    Run([&](CSettingsSheet* s) {
        ChooseTab(s, page);
        PropertyPage& p = *s->GetPage(page);
        auto* bar = On<QSlider>(p, slider);
        // A disabled widget takes no keys. It is enabled directly and not through the check box,
        // so AutoSave itself stays as it was.
        bar->setEnabled(true); // the Saving page's slider is off while the automatic save is
        // The keys move the slider as the user does; the number follows.
        QTest::keyClick(bar, Qt::Key_Home);
        atLow = On<QLabel>(p, number)->text();
        QTest::keyClick(bar, Qt::Key_End);
        atHigh = On<QLabel>(p, number)->text();
        PressOk(s);
    });
    QCOMPARE(atLow, QString::number(low));
    QCOMPARE(atHigh, QString::number(high));
    // The slider was left at its upper end when OK was pressed, so that is the number stored.
    QCOMPARE(Int(name.toLatin1().constData()), high);
}

// Zero is a valid number of files. It must not be taken for a missing value and replaced by the
// default of 4.
void TestSettingsSheet::mruFilesZero() {
    QVERIFY(WriteProfileInt("Settings", "MRUFiles", 0));
    int position = -1;
    QString number;
    Run([&](CSettingsSheet* s) {
        ChooseTab(s, 5);
        auto* bar = On<QSlider>(s->m_miscPage, IDC_MISC_MRU_SLIDER);
        // Measured from the slider's own minimum, so the check holds wherever its scale starts.
        position = bar->value() - bar->minimum();
        number = On<QLabel>(s->m_miscPage, IDC_MISC_MRU_NUMBER)->text();
        PressOk(s);
    });
    QCOMPARE(position, 0);
    QCOMPARE(number, QStringLiteral("0"));
    QCOMPARE(Int("MRUFiles"), 0);
}

void TestSettingsSheet::multiLineHtmlText() {
    QVERIFY(WriteProfileString("Settings", "HTMLText", "<HR>\n<I>Photos by Anna</I>\n<P>2024"));
    int lines = 0;
    bool open = false;
    Run([&](CSettingsSheet* s) {
        ChooseTab(s, 5);
        auto* edit = On<QPlainTextEdit>(s->m_miscPage, IDC_MISC_HTML_TEXT);
        // A block is one paragraph of the field. Two line breaks in the stored text make three.
        lines = edit->blockCount();
        // Enter in the field starts a new line; it does not press OK.
        edit->setFocus();
        // Without this the new text would go in where the cursor stands after loading, and the
        // text expected below would not match.
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, "<B>End</B>");
        open = s->isVisible();
        PressOk(s);
    });
    QCOMPARE(lines, 3);
    QVERIFY(open);
    // The line added with Enter is joined by a bare LF, like the breaks already in the text.
    QCOMPARE(Text("HTMLText"), std::string("<HR>\n<I>Photos by Anna</I>\n<P>2024\n<B>End</B>"));

    // Written on Windows with CR LF and not edited: kept byte for byte.
    QVERIFY(WriteProfileString("Settings", "HTMLText", "<HR>\r\n<I>x</I>"));
    Run([&](CSettingsSheet* s) {
        ChooseTab(s, 5);
        // CR LF counts as one break, so there are two lines. The field gives its text back with LF
        // only, so a page that simply wrote the field's text would lose the CR.
        lines = On<QPlainTextEdit>(s->m_miscPage, IDC_MISC_HTML_TEXT)->blockCount();
        PressOk(s);
    });
    QCOMPARE(lines, 2);
    QCOMPARE(Text("HTMLText"), std::string("<HR>\r\n<I>x</I>"));
}

// The two flags differ, so values swapped between the bars would show, and the 0 differs from its
// default of 1, so a default written in its place would show too.
void TestSettingsSheet::appearanceNeverOpened() {
    QVERIFY(WriteProfileInt("Settings", "ShowToolbar", 0));
    QVERIFY(WriteProfileInt("Settings", "ShowStatusbar", 1));
    Run([](CSettingsSheet* s) { PressOk(s); });
    QCOMPARE(Int("ShowToolbar"), 0);
    QCOMPARE(Int("ShowStatusbar"), 1);
}

void TestSettingsSheet::picturesPageFirstRun_data() {
    QTest::addColumn<bool>("withC");
    QTest::addColumn<QString>("selected");
    QTest::newRow("drive C present") << true << "C:\\";
    QTest::newRow("no drive C") << false << "D:\\";
}

// On a first run the stored letter is missing and reads as a space. The page then shows the
// original drive as chosen and the combo box disabled, though an entry is selected in it.
void TestSettingsSheet::picturesPageFirstRun() {
    QFETCH(bool, withC);
    QFETCH(QString, selected);
    QTemporaryDir card;
    // An entry in section Drives gives a letter its folder. A temporary directory serves as drive
    // D here, so the test needs no real drive.
    QVERIFY(WriteProfileString("Drives", "D", card.path().toUtf8().constData()));
    // Without an entry of its own drive C is present. An empty entry takes it away, and the first
    // entry in the list is then D.
    if (!withC)
        QVERIFY(WriteProfileString("Drives", "C", ""));
    QStringList entries;
    QString current;
    bool original = false, reduce = false, comboEnabled = true;
    Run([&](CSettingsSheet* s) {
        ChooseTab(s, 3);
        CSettingsPicturesPage& page = s->m_picturesPage;
        auto* box = On<QComboBox>(page, IDC_PICTURES_DRIVE_COMBO);
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemText(i);
        current = box->currentText();
        comboEnabled = box->isEnabled();
        original = Checked(page, IDC_PICTURES_ORIGINAL_DRIVE);
        reduce = Checked(page, IDC_PICTURES_SCALE_REDUCE);
        PressOk(s);
    });
    // Asked for while section Drives is still in place, so that the list is made from the same
    // drives the page saw.
    const QStringList expected = CDriveCombo::DriveEntries();
    QCOMPARE(entries, expected);
    QVERIFY(entries.contains("D:\\"));
    QCOMPARE(entries.contains("C:\\"), withC);
    QCOMPARE(entries.first(), withC ? QStringLiteral("C:\\") : QStringLiteral("D:\\"));
    QCOMPARE(current, selected);
    QVERIFY(original);
    QVERIFY(reduce);
    QVERIFY(!comboEnabled);
    // Still the space, code 32, and not the letter selected in the combo box, because the original
    // drive stayed chosen.
    QCOMPARE(Int("PictureDriveLetter"), 32);
    QVERIFY(WriteProfileString("Drives", nullptr, nullptr));
}

// The numbers are character codes: 67 is C, 68 is D, 69 is E and 32 is the space that means the
// original drive.
void TestSettingsSheet::driveLetters_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("withD");
    QTest::addColumn<QString>("action"); // what the user does
    QTest::addColumn<QString>("shown");  // the entry selected when the page opens
    QTest::addColumn<int>("written");
    QTest::newRow("D present, kept") << 68 << true << ""
                                     << "D:\\" << 68;
    QTest::newRow("D present, original chosen") << 68 << true << "original"
                                                << "D:\\" << 32;
    // A letter no drive has any more: the entry filling chose stands, and is what is written.
    QTest::newRow("D absent") << 68 << false << ""
                              << "C:\\" << 67;
    // The stored 100 is read as a capital, so D is found in the list, and OK writes 68 in place of
    // 100.
    QTest::newRow("lower-case letter") << int('d') << true << ""
                                       << "D:\\" << 68;
    // The page opens with the original drive chosen and C selected in the disabled combo box. The
    // user has to choose the drive option before E can be picked.
    QTest::newRow("E chosen") << 32 << true << "E"
                              << "C:\\" << 69;
}

void TestSettingsSheet::driveLetters() {
    QFETCH(int, stored);
    QFETCH(bool, withD);
    QFETCH(QString, action);
    QFETCH(QString, shown);
    QFETCH(int, written);
    QTemporaryDir d, e;
    // An empty text takes drive D away. The temporary byte array lives to the end of the
    // statement, so its pointer holds during the call.
    QVERIFY(WriteProfileString("Drives", "D", withD ? d.path().toUtf8().constData() : ""));
    QVERIFY(WriteProfileString("Drives", "E", e.path().toUtf8().constData()));
    QVERIFY(WriteProfileInt("Settings", "PictureDriveLetter", stored));
    QString current;
    bool thisDrive = false, enabled = false;
    Run([&](CSettingsSheet* s) {
        ChooseTab(s, 3);
        CSettingsPicturesPage& page = s->m_picturesPage;
        auto* box = On<QComboBox>(page, IDC_PICTURES_DRIVE_COMBO);
        current = box->currentText();
        thisDrive = Checked(page, IDC_PICTURES_THIS_DRIVE);
        enabled = box->isEnabled();
        if (action == "original") {
            Click(page, IDC_PICTURES_ORIGINAL_DRIVE);
            QVERIFY(!box->isEnabled());
        } else if (action == "E") {
            // This comes first because it enables the combo box. findText gives -1 for an entry
            // that is not there, so drive E must have its folder before the page is opened.
            Click(page, IDC_PICTURES_THIS_DRIVE);
            QVERIFY(box->isEnabled());
            box->setCurrentIndex(box->findText("E:\\"));
        }
        PressOk(s);
    });
    QCOMPARE(current, shown);
    // True for each stored letter, even D with no such drive. The page goes by the stored value
    // here and not by whether the letter was found.
    QCOMPARE(thisDrive, stored != 32);
    QCOMPARE(enabled, stored != 32);
    QCOMPARE(Int("PictureDriveLetter"), written);
    QVERIFY(WriteProfileString("Drives", nullptr, nullptr));
}

void TestSettingsSheet::scaleModeShown_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("button");
    QTest::newRow("reduce") << 0 << int(IDC_PICTURES_SCALE_REDUCE);
    QTest::newRow("fit") << 1 << int(IDC_PICTURES_SCALE_FIT);
    QTest::newRow("none") << 2 << int(IDC_PICTURES_SCALE_NONE);
}

void TestSettingsSheet::scaleModeShown() {
    QFETCH(int, mode);
    QFETCH(int, button);
    QVERIFY(WriteProfileInt("Settings", "ScaleMode", mode));
    QList<int> checked;
    Run([&](CSettingsSheet* s) {
        ChooseTab(s, 3);
        // Gathers each checked button and not just the expected one, so two checked at once, or
        // none, would fail the comparison.
        for (int id : {IDC_PICTURES_SCALE_REDUCE, IDC_PICTURES_SCALE_FIT, IDC_PICTURES_SCALE_NONE})
            if (Checked(s->m_picturesPage, id))
                checked << id;
        // Another choice is what OK writes.
        Click(s->m_picturesPage, IDC_PICTURES_SCALE_REDUCE + (mode + 1) % 3);
        PressOk(s);
    });
    QCOMPARE(checked, QList<int>{button});
    QCOMPARE(Int("ScaleMode"), (mode + 1) % 3);
}

void TestSettingsSheet::helpKeyOnEveryPage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("templateId");
    QTest::newRow("Startup File") << 0 << int(IDD_STARTUP_FILE_PAGE);
    QTest::newRow("Saving") << 1 << int(IDD_SAVING_PAGE);
    QTest::newRow("Appearance") << 2 << int(IDD_APPEARANCE_PAGE);
    QTest::newRow("Pictures") << 3 << int(IDD_PICTURES_PAGE);
    QTest::newRow("Slide Show") << 4 << int(IDD_SLIDE_SHOW_PAGE);
    QTest::newRow("Misc") << 5 << int(IDD_MISC_PAGE);
}

void TestSettingsSheet::helpKeyOnEveryPage() {
    QFETCH(int, page);
    QFETCH(int, templateId);
    QList<QUrl> opened;
    // Notes the address and reports success, so no browser is started.
    SetUrlOpenerForTesting([&](const QUrl& url) {
        opened << url;
        return true;
    });
    bool open = false;
    Run([&](CSettingsSheet* s) {
        ChooseTab(s, page);
        // From a control of the page, and from the tabs.
        QWidget* first = nullptr;
        // The first widget of the page that can be reached with Tab, whatever its kind. The key is
        // thus pressed in a real control and has to find its way from there to the page's help.
        for (QWidget* w : s->GetPage(page)->findChildren<QWidget*>())
            if (w->focusPolicy() & Qt::TabFocus) {
                first = w;
                break;
            }
        QVERIFY(first);
        QTest::keyClick(first, Qt::Key_F1);
        QTest::keyClick(s->TabBar(), Qt::Key_F1);
        // F1 must leave the sheet open.
        open = s->isVisible();
        s->Button(IDCANCEL)->click();
    });
    QVERIFY(open);
    // The anchor is 0x20000, or 131072, plus the page's template id: an id of 100 would give
    // context-131172. The help file has to carry the same number, so changing a template id means
    // changing the file as well.
    const QString anchor = QStringLiteral("context-%1").arg(0x20000 + templateId);
    // One address for the control and one for the tab bar. A key handled twice, or not at all,
    // would change the count.
    QCOMPARE(opened.size(), 2);
    for (const QUrl& url : opened) {
        QCOMPARE(url.fragment(), anchor);
        QVERIFY(url.isLocalFile());
    }
    // The help file has that section.
    QFile help(opened.first().toLocalFile());
    QVERIFY(help.open(QIODevice::ReadOnly));
    QVERIFY2(help.readAll().contains(QStringLiteral("id=\"%1\"").arg(anchor).toUtf8()),
             qPrintable(anchor));
}

void TestSettingsSheet::enterAndEscapeReachTheSheet() {
    int result = Run([](CSettingsSheet* s) {
        ChooseTab(s, 2);
        QWidget* box = s->m_appearancePage.Control(IDC_APPEARANCE_TOOLBAR);
        box->setFocus();
        // A check box does not use Enter itself, so the key reaches the sheet and works as OK. The
        // stored 1 shows that the box was not turned over on the way.
        QTest::keyClick(box, Qt::Key_Return);
    });
    QCOMPARE(result, int(IDOK));
    QCOMPARE(Int("ShowToolbar"), 1);
    // The first run wrote the file. It has to be gone for its absence at the end to show that
    // Escape wrote nothing.
    QFile::remove(storePath_);
    result = Run([](CSettingsSheet* s) {
        ChooseTab(s, 4);
        QWidget* slider = s->m_slideShowPage.Control(IDC_SLIDES_SECONDS_SLIDER);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Escape);
    });
    QCOMPARE(result, int(IDCANCEL));
    QVERIFY(!QFile::exists(storePath_));
}

void TestSettingsSheet::keysStepThroughThePages() {
    // One entry for each key pressed: the page that is active after it.
    QList<int> visited;
    QList<bool> initialised;
    Run([&](CSettingsSheet* s) {
        for (int i = 0; i < s->GetPageCount(); ++i)
            initialised << s->GetPage(i)->IsInitialised();
        QWidget* focus = s->m_startupFilePage.Control(IDC_STARTUP_LOAD_NONE);
        focus->setFocus();
        auto key = [&](int k, Qt::KeyboardModifiers m) {
            // Asked for again at each key, because changing the page can move the focus to another
            // widget.
            QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : s;
            QTest::keyClick(w, Qt::Key(k), m);
            QCoreApplication::processEvents();
            visited << s->GetActiveIndex();
        };
        // Starting on page 0, Ctrl+Tab goes to 1, Ctrl+Page Down to 2 and Ctrl+Page Up back to 1.
        // The first Ctrl+Shift+Tab goes to 0 and the second wraps round to the last page, 5.
        key(Qt::Key_Tab, Qt::ControlModifier);
        key(Qt::Key_PageDown, Qt::ControlModifier);
        key(Qt::Key_PageUp, Qt::ControlModifier);
        // Qt reports Tab with Shift as a key of its own, Backtab, so that is the key to send.
        key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        // Added to the list from the start of the test, which gives twelve entries: six before the
        // keys and six after. Pages 3 and 4 stay false because the wrap from 0 to 5 passes them
        // by.
        for (int i = 0; i < s->GetPageCount(); ++i)
            initialised << s->GetPage(i)->IsInitialised();
        s->Button(IDCANCEL)->click();
    });
    QCOMPARE(visited, (QList<int>{1, 2, 1, 0, 5}));
    // Only the pages shown were initialised: the first at once, the others when reached.
    QCOMPARE(initialised, (QList<bool>{true, false, false, false, false, false, //
                                       true, true, true, false, false, true}));
}

QTEST_MAIN(TestSettingsSheet)
#include "tst_settings_sheet.moc"
