// The Search dialog through its real widgets: the options, the multi-word group as the text
// changes, the two messages, and the history it reads when it opens and writes when it closes.
#include "FreshStore.h"
#include "Ids.h"
#include "MessageTypes.h"
#include "ModalDriver.h"
#include "SearchDialog.h"
#include "SearchHistoryCombo.h"
#include "Shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <optional>

using namespace ids;

namespace {

// Gives the item its caption through CItemData, because a search over titles and captions reads
// more than the title. The tests compare the returned handle with the handles in results_, so two
// items with similar titles stay distinguishable.
HTREEITEM Add(OutlineTree& tree, const std::string& title, const std::string& caption = {}) {
    const HTREEITEM h = tree.InsertItem(title);
    tree.SetItemData(h, std::make_unique<CItemData>(caption, std::string()));
    return h;
}

// Null when the control under this id is no QComboBox. Callers use the result, and its lineEdit(),
// without a check, so the id has to stay on an editable combo box.
QComboBox* Combo(QWidget* modal) {
    return qobject_cast<QComboBox*>(FindControl(modal, IDC_SEARCH_TEXT));
}

// A missing control, or one that is no button, counts as unchecked, so only a true answer proves
// that the control exists.
bool Checked(QWidget* modal, int id) {
    auto* b = qobject_cast<QAbstractButton*>(FindControl(modal, id));
    return b && b->isChecked();
}

// Qt reports a widget as disabled when its parent is, so a radio button inside a disabled group
// reads false here whatever its own flag says.
bool Enabled(QWidget* modal, int id) {
    QWidget* w = FindControl(modal, id);
    return w && w->isEnabled();
}

// Types into the search field as a user would, replacing what it held.
void Type(QWidget* modal, const QString& text) {
    // The dialog may open with the newest history text in the field. Without selecting it all
    // first, Delete would take at most one character and the new text would mix with the old. An
    // empty text sends no further keys and leaves the field empty.
    QLineEdit* edit = Combo(modal)->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

std::string Stored(int number) {
    return GetProfileString("Search", ("MRUSearchItem" + std::to_string(number)).c_str(), "<none>");
}

// Call this before the dialog is built, or the dialog will not show the row. A failed QVERIFY
// leaves only this helper: the test is marked as failed but its next line still runs.
void Store(int number, const char* value) {
    QVERIFY(
        WriteProfileString("Search", ("MRUSearchItem" + std::to_string(number)).c_str(), value));
}

// Reads the file itself rather than asking the current store, so it shows what has reached the
// disk. A file that cannot be opened gives no bytes, and a check that some key is absent then
// holds too.
QByteArray StoreFile() {
    QFile f(qEnvironmentVariable("ALBUMORA_PROFILE"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Rows(QComboBox* combo) {
    QStringList rows;
    for (int i = 0; i < combo->count(); ++i)
        rows << combo->itemText(i);
    return rows;
}

} // namespace

// Each test queues its answers in ModalDriver before DoModal, which blocks until the dialog
// closes. Answers are used in the order queued, one for each time a modal window waits, and what
// they saw is carried out in locals captured by reference. A failed check inside an answer returns
// from that lambda alone.
class TestSearchDialog : public QObject {
    Q_OBJECT
    FreshStore store_;
    // The result list is built on this tree, so the tree has to outlive it. Members are destroyed
    // in reverse order, which makes this declaration order matter.
    std::unique_ptr<OutlineTree> tree_;
    std::unique_ptr<TrackedItemList> results_;

    // One run of the dialog: types the text, sets the options and presses OK.
    int Search(const QString& text, std::function<void(QWidget*)> options = {}) {
        // The text goes in before the options, since the all words and any word buttons are
        // enabled only once the field holds several words. Only one answer is queued, so the tree
        // must hold a match: a search that finds nothing opens a message box that nobody would
        // answer.
        ModalDriver::Answer([=](QWidget* m) {
            Type(m, text);
            if (options)
                options(m);
            PressDialogButton(m, IDOK);
        });
        CSearchDialog dialog(*tree_, *results_);
        return dialog.DoModal();
    }

private slots:
    // Runs before every test function and every data row, so no history or result carries over
    // from one to the next.
    void init() {
        store_.Open();
        // A failed comparison in cleanup() returns before its resets, so an old list may still be
        // here. It has to go before the next line but one replaces the tree it refers to.
        results_.reset();
        tree_ = std::make_unique<OutlineTree>();
        results_ = std::make_unique<TrackedItemList>(*tree_);
        // Tests read the log by position, with the Search dialog at 0 and its message at 1, so it
        // has to start empty.
        ModalDriver::ClearLog();
    }
    void cleanup() {
        // An answer left over means an expected window never opened. The next line catches the
        // reverse, a window that opened with no answer queued.
        QCOMPARE(ModalDriver::PendingAnswers(), 0);
        QCOMPARE(ModalDriver::UnexpectedCount(), 0);
        results_.reset();
        tree_.reset();
        store_.Close();
    }

    void opensWithTheDefaultsAndTheFieldFocused() {
        bool seen = false;
        ModalDriver::Answer([&](QWidget* m) {
            seen = true;
            QCOMPARE(m->windowTitle(), QStringLiteral("Search"));
            QVERIFY(Checked(m, IDC_SEARCH_ALL_ITEMS));
            QVERIFY(Checked(m, IDC_SEARCH_TITLES_CAPTIONS));
            QVERIFY(!Checked(m, IDC_SEARCH_WHOLE_WORDS));
            QVERIFY(!Checked(m, IDC_SEARCH_MATCH_CASE));
            QVERIFY(Checked(m, IDC_SEARCH_ALL_WORDS));
            QVERIFY(!Enabled(m, IDC_SEARCH_MULTI_WORD_GROUP));
            QComboBox* combo = Combo(m);
            QVERIFY(qobject_cast<CSearchHistoryCombo*>(combo));
            QVERIFY(combo->isEditable());
            QCOMPARE(combo->count(), 0);
            QVERIFY(combo->hasFocus() || combo->lineEdit()->hasFocus());
            // "&Search for:" moves to the field.
            QLabel* label = nullptr;
            // The label has no id to look up, so it is found by its text, including the & that
            // marks the shortcut letter. The buddy is the widget that shortcut gives the focus to.
            for (QLabel* l : m->findChildren<QLabel*>())
                if (l->text() == QLatin1String("&Search for:"))
                    label = l;
            QVERIFY(label);
            QCOMPARE(label->buddy(), combo);
            PressDialogButton(m, IDCANCEL);
        });
        CSearchDialog dialog(*tree_, *results_);
        QCOMPARE(dialog.DoModal(), IDCANCEL);
        QVERIFY(seen);
        // Cancel without a search leaves no history, unlike Cancel after a search that found
        // nothing.
        QVERIFY(!StoreFile().contains("MRUSearchItem"));
    }

    // The group is enabled when the text holds more than one word or phrase. Windows 95 without
    // quotes is two words; in quotes it is one phrase. A quote left open, as in "big dog, runs to
    // the end of the text and also makes a single phrase.
    void multiWordOptionsFollowTheText() {
        QList<QPair<QString, bool>> seen;
        ModalDriver::Answer([&](QWidget* m) {
            for (const QString& text :
                 {QStringLiteral("Windows 95"), QStringLiteral("\"Windows 95\""),
                  QStringLiteral("\"big dog"), QStringLiteral("beach"),
                  QStringLiteral("beach sunset")}) {
                Type(m, text);
                const bool group = Enabled(m, IDC_SEARCH_MULTI_WORD_GROUP);
                QCOMPARE(Enabled(m, IDC_SEARCH_ALL_WORDS), group);
                QCOMPARE(Enabled(m, IDC_SEARCH_ANY_WORD), group);
                seen.append({text, group});
            }
            // Only enabled and disabled: the choice stays checked.
            QVERIFY(Checked(m, IDC_SEARCH_ALL_WORDS));
            PressDialogButton(m, IDCANCEL);
        });
        CSearchDialog dialog(*tree_, *results_);
        dialog.DoModal();
        QCOMPARE(seen, (QList<QPair<QString, bool>>{{"Windows 95", true},
                                                    {"\"Windows 95\"", false},
                                                    {"\"big dog", false},
                                                    {"beach", false},
                                                    {"beach sunset", true}}));
    }

    void refusesATextWithoutWords_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("   ");
        // A pair of quotes with nothing between them is a phrase without words, so it is refused
        // like an empty field.
        QTest::newRow("two quotes") << QStringLiteral("\"\"");
    }
    void refusesATextWithoutWords() {
        QFETCH(QString, text);
        Add(*tree_, "Beach");
        const HTREEITEM earlier = Add(*tree_, "Earlier result");
        // The list must hold something beforehand, or a refused search that wrongly cleared it
        // would look the same as one that left it alone.
        results_->Replace({earlier});
        bool stayedOpen = false;
        // Three answers for two windows: this one presses OK and so brings up the message, the
        // second closes the message, and the third meets the Search dialog again, still open.
        ModalDriver::Answer([&](QWidget* m) {
            Type(m, text);
            PressDialogButton(m, IDOK);
        });
        ModalDriver::Answer([](QWidget* box) { PressMessageBoxButton(box, IDOK); });
        ModalDriver::Answer([&](QWidget* m) {
            stayedOpen = m->isVisible();
            QApplication::setActiveWindow(m); // as the window manager does when the box closes
            QVERIFY(Combo(m)->lineEdit()->hasFocus());
            PressDialogButton(m, IDCANCEL);
        });
        CSearchDialog dialog(*tree_, *results_);
        QCOMPARE(dialog.DoModal(), IDCANCEL);
        QVERIFY(stayedOpen);
        const ModalRecord& message = ModalDriver::Log().at(1);
        QCOMPARE(message.kind, QStringLiteral("message"));
        QCOMPARE(message.text, QStringLiteral("Please enter word(s) to search for"));
        QCOMPARE(message.title, QStringLiteral("Albumora"));
        QCOMPARE(message.icon, int(MsgIcon::Warning));
        // The help test at the end checks that the help page has a section for this number, and
        // for 131 of the other message.
        QCOMPARE(message.helpContext, 130);
        // No search and no history entry.
        QCOMPARE(results_->Items(), (ItemList{earlier}));
        QVERIFY(!StoreFile().contains("MRUSearchItem"));
    }

    // The search runs and replaces the results with nothing, and only then comes the message.
    // Because the search did run, its query goes into the history even though the dialog ends with
    // Cancel.
    void searchThatFindsNothingIsStillSavedByCancel() {
        Add(*tree_, "Beach");
        const HTREEITEM earlier = Add(*tree_, "Earlier result");
        results_->Replace({earlier});
        QString selected;
        ModalDriver::Answer([&](QWidget* m) {
            Type(m, QStringLiteral(" zebra "));
            PressDialogButton(m, IDOK);
        });
        ModalDriver::Answer([](QWidget* box) { PressMessageBoxButton(box, IDOK); });
        ModalDriver::Answer([&](QWidget* m) {
            QApplication::setActiveWindow(m); // as the window manager does when the box closes
            // The field has the focus with its text selected, for typing again.
            QVERIFY(Combo(m)->lineEdit()->hasFocus());
            selected = Combo(m)->lineEdit()->selectedText();
            PressDialogButton(m, IDCANCEL);
        });
        CSearchDialog dialog(*tree_, *results_);
        QCOMPARE(dialog.DoModal(), IDCANCEL);
        const ModalRecord& message = ModalDriver::Log().at(1);
        QCOMPARE(message.text, QStringLiteral("No items found"));
        QCOMPARE(message.icon, int(MsgIcon::Information));
        QCOMPARE(message.helpContext, 131);
        // Typed as " zebra " with spaces around it: the field itself now holds the trimmed text,
        // the same that is stored.
        QCOMPARE(selected, QStringLiteral("zebra"));
        QVERIFY(results_->empty()); // the earlier results are gone
        QCOMPARE(Stored(1), std::string("zebra\n1062\n1012\n0\n0\n1053"));
    }

    // Each neighbour is ruled out by one option: "beach" by match case, "Beaches" by whole words.
    // Only the item titled "Beach" is left.
    void searchThatFindsClosesWithOkAndStoresTheQuery() {
        Add(*tree_, "beach");
        const HTREEITEM beach = Add(*tree_, "Beach", "sea");
        Add(*tree_, "Beaches");
        const int result = Search(QStringLiteral("  Beach  "), [](QWidget* m) {
            SetControlChecked(m, IDC_SEARCH_WHOLE_WORDS, true);
            SetControlChecked(m, IDC_SEARCH_MATCH_CASE, true);
            SetControlChecked(m, IDC_SEARCH_TITLES, true);
        });
        QCOMPARE(result, IDOK);
        QCOMPARE(results_->Items(), (ItemList{beach}));
        QCOMPARE(Stored(1), std::string("Beach\n1062\n1011\n1\n1\n1053"));
        // On disk the value carries the prefix s: and its line breaks are written as a backslash
        // and n, so all six parts stay on one line of the file. The last \n here is the real end
        // of that line.
        QVERIFY(StoreFile().contains("MRUSearchItem1=s:Beach\\n1062\\n1011\\n1\\n1\\n1053\n"));
    }

    void selectedItemScopeAndAnyWordAreStored() {
        const HTREEITEM top = Add(*tree_, "Sea");
        const HTREEITEM child = tree_->InsertItem("Sand", top);
        Add(*tree_, "Sand elsewhere");
        // Selected before the dialog opens, because the selected item scope searches beneath this
        // item. "Sand elsewhere" matches the word but lies outside it.
        tree_->SelectItem(top);
        const int result = Search(QStringLiteral("sand dune"), [](QWidget* m) {
            SetControlChecked(m, IDC_SEARCH_SELECTED_ITEM, true);
            SetControlChecked(m, IDC_SEARCH_ANY_WORD, true);
        });
        QCOMPARE(result, IDOK);
        // "Sand" matches through the first of the two words alone; with all words required, the
        // missing "dune" would rule it out.
        QCOMPARE(results_->Items(), (ItemList{child}));
        QCOMPARE(Stored(1), std::string("sand dune\n1063\n1012\n0\n0\n1054"));
    }

    void sameTextTwiceLeavesOneRowWithTheLatestOptions() {
        Add(*tree_, "beach");
        QCOMPARE(Search(QStringLiteral("beach")), IDOK);
        QCOMPARE(Search(QStringLiteral("beach"),
                        [](QWidget* m) {
                            SetControlChecked(m, IDC_SEARCH_TITLES, true);
                            SetControlChecked(m, IDC_SEARCH_WHOLE_WORDS, true);
                        }),
                 IDOK);
        QStringList rows;
        bool titles = false, whole = false;
        ModalDriver::Answer([&](QWidget* m) {
            rows = Rows(Combo(m));
            // Nothing is typed or chosen in this third run: the dialog opens with the options of
            // its newest row already set.
            titles = Checked(m, IDC_SEARCH_TITLES);
            whole = Checked(m, IDC_SEARCH_WHOLE_WORDS);
            PressDialogButton(m, IDCANCEL);
        });
        CSearchDialog dialog(*tree_, *results_);
        dialog.DoModal();
        QCOMPARE(rows, QStringList{"beach"});
        QVERIFY(titles && whole);
        QCOMPARE(Stored(1), std::string("beach\n1062\n1011\n1\n0\n1053"));
        QCOMPARE(Stored(2), std::string("<none>"));
    }

    // The search ignores case here, so both runs find the same item, but the history compares
    // texts exactly and keeps both, the latest first.
    void beachAndBeachAreTwoRows() {
        Add(*tree_, "beach");
        QCOMPARE(Search(QStringLiteral("beach")), IDOK);
        QCOMPARE(Search(QStringLiteral("Beach")), IDOK);
        QCOMPARE(Stored(1), std::string("Beach\n1062\n1012\n0\n0\n1053"));
        QCOMPARE(Stored(2), std::string("beach\n1062\n1012\n0\n0\n1053"));
    }

    void theTwentyFirstSearchDropsTheOldest() {
        for (int i = 1; i <= 20; ++i)
            Store(i, ("q" + std::to_string(i) + "\n1062\n1012\n0\n0\n1053").c_str());
        Add(*tree_, "new");
        QCOMPARE(Search(QStringLiteral("new")), IDOK);
        QCOMPARE(Stored(1), std::string("new\n1062\n1012\n0\n0\n1053"));
        // Every old row moves down by one: q1 from 1 to 2, and so on to q19 from 19 to 20. q20 has
        // no number left and is dropped.
        for (int i = 2; i <= 20; ++i)
            QCOMPARE(Stored(i), "q" + std::to_string(i - 1) + "\n1062\n1012\n0\n0\n1053");
        QVERIFY(!StoreFile().contains("MRUSearchItem21"));
        // Searching for one of them again moves it up without dropping another.
        Add(*tree_, "q7");
        // q7 stood at 8 after the previous search. Taking it out and putting it first moves only
        // the rows from 1 to 7 down, so q19 keeps number 20.
        QCOMPARE(Search(QStringLiteral("q7")), IDOK);
        QCOMPARE(Stored(1), std::string("q7\n1062\n1012\n0\n0\n1053"));
        QCOMPARE(Stored(2), std::string("new\n1062\n1012\n0\n0\n1053"));
        QCOMPARE(Stored(20), std::string("q19\n1062\n1012\n0\n0\n1053"));
        QVERIFY(!StoreFile().contains("MRUSearchItem21"));
    }

    void choosingARowPutsItsOptionsBack() {
        Store(1, "beach\n1062\n1012\n0\n0\n1053");
        // Differs from the first row in all five options, so each of them has to change when this
        // row is chosen.
        Store(2, "old dog\n1063\n1011\n1\n1\n1054");
        QStringList rows;
        QString before, after;
        // Both start as the opposite of what is expected, so an answer that never ran cannot pass.
        bool groupBefore = true, groupAfter = false;
        QList<bool> optionsAfter;
        ModalDriver::Answer([&](QWidget* m) {
            QComboBox* combo = Combo(m);
            rows = Rows(combo);
            before = combo->currentText();
            groupBefore = Enabled(m, IDC_SEARCH_MULTI_WORD_GROUP);
            QVERIFY(Checked(m, IDC_SEARCH_ALL_ITEMS) && Checked(m, IDC_SEARCH_TITLES_CAPTIONS));
            QVERIFY(!Checked(m, IDC_SEARCH_WHOLE_WORDS) && !Checked(m, IDC_SEARCH_MATCH_CASE));
            // The user picks the second row with the arrow key.
            combo->setFocus();
            QTest::keyClick(combo, Qt::Key_Down);
            after = combo->currentText();
            groupAfter = Enabled(m, IDC_SEARCH_MULTI_WORD_GROUP);
            optionsAfter = {Checked(m, IDC_SEARCH_SELECTED_ITEM), Checked(m, IDC_SEARCH_TITLES),
                            Checked(m, IDC_SEARCH_WHOLE_WORDS), Checked(m, IDC_SEARCH_MATCH_CASE),
                            Checked(m, IDC_SEARCH_ANY_WORD)};
            PressDialogButton(m, IDCANCEL);
        });
        CSearchDialog dialog(*tree_, *results_);
        dialog.DoModal();
        QCOMPARE(rows, (QStringList{"beach", "old dog"}));
        QCOMPARE(before, QStringLiteral("beach"));
        QVERIFY(!groupBefore);
        QCOMPARE(after, QStringLiteral("old dog"));
        QVERIFY(groupAfter);
        QCOMPARE(optionsAfter, (QList<bool>{true, true, true, true, true}));
    }

    void oddStoredValues() {
        Store(1, "\n1062\n1012\n0\n0\n1053");  // six parts, empty text
        Store(2, "beach\n1062\n1012\n0\n0\n"); // an empty sixth part: ignored
        Store(3, "dune\nabc\n\n7x\n-2\nzz");   // numbers that do not read
        QStringList rows;
        QString first;
        QList<bool> dune;
        ModalDriver::Answer([&](QWidget* m) {
            QComboBox* combo = Combo(m);
            rows = Rows(combo);
            first = combo->currentText();
            combo->setFocus();
            // One step down reaches "dune", since the ignored second value made no row.
            QTest::keyClick(combo, Qt::Key_Down);
            // Numbers that are no choice count as the first choice of their group.
            dune = {combo->currentText() == QLatin1String("dune"),
                    Checked(m, IDC_SEARCH_ALL_ITEMS),
                    Checked(m, IDC_SEARCH_TITLES_CAPTIONS),
                    Checked(m, IDC_SEARCH_WHOLE_WORDS),
                    Checked(m, IDC_SEARCH_MATCH_CASE),
                    Checked(m, IDC_SEARCH_ALL_WORDS)};
            PressDialogButton(m, IDCANCEL);
        });
        CSearchDialog dialog(*tree_, *results_);
        dialog.DoModal();
        QCOMPARE(rows, (QStringList{"", "dune"}));
        QCOMPARE(first, QString());
        // The fourth and fifth parts read as 7 and -2, and any number other than 0 ticks its box.
        QCOMPARE(dune, (QList<bool>{true, true, true, true, true, true}));
        // The row without text is not written: its value stays as it was. The second row
        // takes number 2, over the value that was ignored; number 3 is left alone.
        QCOMPARE(Stored(1), std::string("\n1062\n1012\n0\n0\n1053"));
        // Cancel writes back the numbers as they were read, not the choices shown: "abc", the
        // empty part and "zz" become 0, and "7x" keeps its leading 7.
        QCOMPARE(Stored(2), std::string("dune\n0\n0\n7\n-2\n0"));
        QCOMPARE(Stored(3), std::string("dune\nabc\n\n7x\n-2\nzz"));
    }

    void textOutsideAsciiIsStoredAsTyped() {
        // The title holds é as the single byte E9. The search has to match it with the É typed
        // below, across both encoding and case.
        const HTREEITEM cafe = Add(*tree_, "Caf\xE9 du port"); // written on Windows
        QCOMPARE(Search(QStringLiteral("CAFÉ")), IDOK);
        QCOMPARE(results_->Items(), (ItemList{cafe}));
        // C3 89 is É in UTF-8: the history keeps the typed text in that encoding, whatever the
        // encoding of the titles.
        QCOMPARE(Stored(1), std::string("CAF\xC3\x89\n1062\n1012\n0\n0\n1053"));
        QString row;
        ModalDriver::Answer([&](QWidget* m) {
            row = Combo(m)->itemText(0);
            PressDialogButton(m, IDCANCEL);
        });
        CSearchDialog dialog(*tree_, *results_);
        dialog.DoModal();
        QCOMPARE(row, QStringLiteral("CAFÉ"));
    }

    void helpOpensAtTheDialogsContext() {
        qputenv("ALBUMORA_HELP_DIR", ALBUMORA_HELP_SOURCE);
        QList<QUrl> opened;
        // Catches the address instead of opening a browser; returning true reports it as opened.
        SetUrlOpenerForTesting([&](const QUrl& url) {
            opened << url;
            return true;
        });
        ModalDriver::Answer([](QWidget* m) {
            QTest::keyClick(m, Qt::Key_F1);
            PressDialogButton(m, IDCANCEL);
        });
        CSearchDialog dialog(*tree_, *results_);
        dialog.DoModal();
        // The opener refers to the local list, so it must be gone before this function returns. It
        // and the environment variable are put back ahead of the checks, as a failed check returns
        // at once.
        SetUrlOpenerForTesting({});
        qunsetenv("ALBUMORA_HELP_DIR");
        QCOMPARE(opened.size(), 1);
        // 0x20000 is 131072, so the anchor is context-131217.
        const QString anchor = QStringLiteral("context-%1").arg(0x20000 + 145);
        QCOMPARE(opened.first().fragment(), anchor);
        // The help has that section, and those of the two messages.
        QFile help(opened.first().toLocalFile());
        QVERIFY(help.open(QIODevice::ReadOnly));
        const QByteArray page = help.readAll();
        for (const QString& id :
             {anchor, QStringLiteral("context-130"), QStringLiteral("context-131")})
            QVERIFY2(page.contains(("id=\"" + id + "\"").toUtf8()), qPrintable(id));
    }
};

QTEST_MAIN(TestSearchDialog)
#include "tst_search_dialog.moc"
