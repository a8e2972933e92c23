// A user's search in the real main window with the real browser engine: F7 on an album, a
// quoted phrase and Enter, the results that hold it, Go To Item, F11 and F12 through the
// results, and the phrase waiting in the history at the next F7.

#include "AlbumoraTreeView.h"
#include "AppFixture.h"
#include "Ids.h"
#include "PageScript.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QWebEnginePage>

namespace {

// An album whose captions and titles hold the phrase "old harbour" three times, one of them in
// a closed branch, and once with its words apart.
QByteArray Album() {
    OutlineTree tree;
    auto add = [&](const char* title, const char* caption, HTREEITEM parent = TVI_NONE) {
        const HTREEITEM h = tree.InsertItem(title, parent);
        tree.SetItemData(h, std::make_unique<CItemData>(caption, std::string()));
        return h;
    };
    add("Harbour at Dawn", "Boats in the old harbour before sunrise.");
    const HTREEITEM trips = add("Day Trips", "");
    add("Fish Market", "Fresh from the Old Harbour boats.", trips);
    add("Town Walls", "Old walls above the harbour.", trips);
    add("The Old Harbour", "");
    add("Beach", "Sand and sea.");
    std::string bytes;
    ArchiveWriter w(bytes);
    WriteOutline(tree, w);
    w.Flush();
    return QByteArray::fromStdString(bytes);
}

HTREEITEM FindTitled(const std::string& title) {
    HTREEITEM found = TVI_NONE;
    fixture::Tree().ForEachPreOrder([&](HTREEITEM h, int, const std::string& t, const CItemData*) {
        if (t == title)
            found = h;
    });
    return found;
}

} // namespace

class TestE2eSearch : public QObject {
    Q_OBJECT
private slots:
    void findsAPhraseAndWalksThroughWhatItFound() {
        QTemporaryDir dir;
        const QString album = dir.filePath(QStringLiteral("Harbour.abm"));
        fixture::WriteFile(album, Album());

        auto app = fixture::StartApp({album});
        QVERIFY(app);
        CMainFrame* frame = app->Frame();
        QVERIFY(QTest::qWaitForWindowActive(frame, 30000));
        CAlbumoraTreeView* outline = frame->OutlinePane();
        CAlbumoraHtmlView* picture = frame->PicturePane();
        outline->setFocus();
        QVERIFY(page_script::WaitForTitle(picture, QStringLiteral("Harbour at Dawn")));

        // F7: type the phrase and press Enter.
        QStringList rows;
        QString label;
        ModalDriver::Answer([](QWidget* search) {
            auto* combo = qobject_cast<QComboBox*>(FindControl(search, ids::IDC_SEARCH_TEXT));
            QTest::keyClicks(combo->lineEdit(), QStringLiteral("\"old harbour\""));
            QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        });
        // The results: go to the second with the arrow key and Enter (Go To Item).
        ModalDriver::Answer([&](QWidget* results) {
            auto* list = qobject_cast<QListView*>(FindControl(results, ids::IDC_RESULTS_LIST));
            for (int r = 0; r < list->model()->rowCount(); ++r)
                rows << list->model()->index(r, 0).data().toString();
            label = qobject_cast<QLabel*>(FindControl(results, ids::IDC_RESULTS_COUNT))->text();
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        });
        QTest::keyClick(outline, Qt::Key_F7);
        QTRY_COMPARE(ModalDriver::PendingAnswers(), 0);
        QCOMPARE(ModalDriver::UnexpectedCount(), 0);
        QCOMPARE(rows, (QStringList{"Harbour at Dawn", "Fish Market", "The Old Harbour"}));
        QCOMPARE(label, QStringLiteral("&Items Found (3):"));

        // Go To Item selected the item in its closed branch, opened it, and shows its page.
        const HTREEITEM market = FindTitled("Fish Market");
        QCOMPARE(fixture::Tree().GetSelectedItem(), market);
        QCOMPARE(outline->currentIndex(), outline->IndexOf(market));
        QVERIFY(outline->isExpanded(outline->IndexOf(FindTitled("Day Trips"))));
        QVERIFY(page_script::WaitForTitle(picture, QStringLiteral("Fish Market")));

        // F11 and F12 walk the results; F12 stops at the first. Their keys work once the main
        // window is active again after the results.
        QVERIFY(QTest::qWaitForWindowActive(frame, 30000));
        outline->setFocus();
        QTest::keyClick(outline, Qt::Key_F11);
        QCOMPARE(fixture::Tree().GetSelectedItem(), FindTitled("The Old Harbour"));
        QVERIFY(page_script::WaitForTitle(picture, QStringLiteral("The Old Harbour")));
        QTest::keyClick(outline, Qt::Key_F11); // the last: nothing happens
        QCOMPARE(fixture::Tree().GetSelectedItem(), FindTitled("The Old Harbour"));
        QTest::keyClick(outline, Qt::Key_F12);
        QTest::keyClick(outline, Qt::Key_F12);
        QCOMPARE(fixture::Tree().GetSelectedItem(), FindTitled("Harbour at Dawn"));
        QVERIFY(page_script::WaitForTitle(picture, QStringLiteral("Harbour at Dawn")));
        QTest::keyClick(outline, Qt::Key_F12);
        QCOMPARE(fixture::Tree().GetSelectedItem(), FindTitled("Harbour at Dawn"));

        // The next F7 starts with the phrase and its options from the history.
        QString text, firstRow;
        bool captions = false;
        ModalDriver::Answer([&](QWidget* search) {
            auto* combo = qobject_cast<QComboBox*>(FindControl(search, ids::IDC_SEARCH_TEXT));
            text = combo->currentText();
            firstRow = combo->itemText(0);
            captions =
                qobject_cast<QAbstractButton*>(FindControl(search, ids::IDC_SEARCH_TITLES_CAPTIONS))
                    ->isChecked();
            QTest::keyClick(search, Qt::Key_Escape);
        });
        QTest::keyClick(outline, Qt::Key_F7);
        QTRY_COMPARE(ModalDriver::PendingAnswers(), 0);
        QCOMPARE(text, QStringLiteral("\"old harbour\""));
        QCOMPARE(firstRow, QStringLiteral("\"old harbour\""));
        QVERIFY(captions);
        QCOMPARE(fixture::Store().GetProfileString("Search", "MRUSearchItem1"),
                 std::string("\"old harbour\"\n1062\n1012\n0\n0\n1053"));
        QCOMPARE(ModalDriver::UnexpectedCount(), 0);

        QVERIFY(!app->Document()->IsModified());
        fixture::StopApp(app);
    }
};

QTEST_MAIN(TestE2eSearch)
#include "tst_e2e_search.moc"
