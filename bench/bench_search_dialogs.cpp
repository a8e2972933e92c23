// The search as the user meets it, on a 1,000,000-item outline: from OK (Enter) in the search
// dialog to the results dialog showing its rows, for a word with about 1,000 hits, the
// history (20 searches) written to a real store on the way (goal 0.5 s); and the results
// dialog opening with 1,000,000 rows (goal 1 s). Runs without a display (offscreen) and
// prints one line per figure.
#include "GenerateSearchOutline.h"
#include "Ids.h"
#include "ProfileStore.h"
#include "SearchCommands.h"
#include "SearchHistory.h"
#include "SearchResultsDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

void Print(const char* what, double ms, double goal) {
    std::printf("%-62s %8.1f ms  (goal %5.0f ms) %s\n", what, ms, goal, ms <= goal ? "ok" : "OVER");
    std::fflush(stdout);
}

double Ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Calls back when a dialog of the template opens, and when its list first paints.
class Watch : public QObject {
public:
    std::function<void(QDialog*)> shown;   // dialog id 145
    std::function<void(QDialog*)> painted; // the list of dialog 146

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            return false;
        auto* dialog = qobject_cast<QDialog*>(w->window());
        if (!dialog)
            return false;
        const int id = dialog->property("dialogId").toInt();
        if (e->type() == QEvent::Show && w == dialog && id == ids::IDD_SEARCH && shown)
            QTimer::singleShot(0, dialog, [this, dialog] { shown(dialog); });
        if (e->type() == QEvent::Paint && id == ids::IDD_SEARCH_RESULTS && painted &&
            qobject_cast<QListView*>(w->parentWidget())) {
            auto call = std::move(painted);
            painted = nullptr;
            call(dialog);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ProfileStore store(dir.filePath(QStringLiteral("Albumora.store")).toStdString());
    ProfileStore::SetCurrent(&store);
    for (int n = 1; n <= kSearchHistorySize; ++n)
        WriteProfileString(kSearchSection, SearchHistoryValueName(n).c_str(),
                           ("query " + std::to_string(n) + "\n1062\n1012\n0\n0\n1053").c_str());

    OutlineTree tree;
    GenerateSearchOutline(tree, 1000000);
    SearchResultList results(tree);
    TrackedItemList pending(tree);
    Watch watch;
    app.installEventFilter(&watch);

    // OK to the results on screen, through the Search command.
    for (int round = 0; round < 3; ++round) {
        CSearchCommands commands(tree, results, pending);
        QElapsedTimer fromOk;
        double ms = -1;
        watch.shown = [&](QDialog* search) {
            search->findChild<QComboBox*>(QStringLiteral("ctl1082"))
                ->setEditText(QString::fromLatin1(kRareWord));
            auto* ok = search->findChild<QAbstractButton*>(QStringLiteral("ctl1"));
            fromOk.start();
            ok->click();
        };
        watch.painted = [&](QDialog* shown) {
            ms = Ms(fromOk);
            QTimer::singleShot(0, shown, &QDialog::reject);
        };
        commands.OnSearch();
        std::printf("  found %zu items\n", results.size());
        Print("OK in the search dialog to the results showing (1,000 hits)", ms, 500);
    }

    // The results dialog with every item of the outline.
    ItemList everything;
    tree.ForEachPreOrder(
        [&](HTREEITEM h, int, const std::string&, const CItemData*) { everything.push_back(h); });
    results.Replace(everything);
    for (int round = 0; round < 3; ++round) {
        double ms = -1;
        QElapsedTimer opening;
        opening.start();
        CSearchResultsDialog dialog(true, tree, results, pending);
        watch.painted = [&](QDialog* shown) {
            ms = Ms(opening);
            QTimer::singleShot(0, shown, &QDialog::reject);
        };
        dialog.Run();
        std::printf("  %d rows, scroll width %d px\n", dialog.Model()->rowCount(),
                    dialog.ScrollWidth());
        Print("the results dialog opening with 1,000,000 rows", ms, 1000);
    }

    // The history write on its own.
    std::vector<SearchHistoryRow> rows;
    for (const SearchHistoryEntry& e : ReadSearchHistory())
        rows.push_back({e.text, e});
    std::rotate(rows.begin(), rows.begin() + 1, rows.end());
    QElapsedTimer writing;
    writing.start();
    WriteSearchHistory(rows);
    Print("writing the history of 20 searches (one store write)", Ms(writing), 50);
    ProfileStore::SetCurrent(nullptr);
    return 0;
}
