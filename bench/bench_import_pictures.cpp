// Timings of Import Pictures in the real outline pane, from the moment the chooser has closed
// with 10,000 files (and a few): the paths in drive form and sorted, the option dialog (answered at
// once), the items made and the pane painted. Into an empty album, and into an album of 100,000
// items below and after a selected item. Runs without a display (offscreen) with a settings store
// of its own, and prints one line per figure.
#include "AlbumoraTreeView.h"
#include "BenchSupport.h"
#include "Drives.h"
#include "GenerateOutline.h"
#include "OutlineEdits.h"
#include "PictureImport.h"
#include "PictureItems.h"
#include "ProfileStore.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// What a chooser returns for 10,000 camera files in one folder: whole host paths, in no order.
std::vector<std::string> ChosenFiles(int count) {
    const std::string folder = HomeFolder() + "/Pictures/Summer holiday 2023";
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, i % 3 ? "IMG_%05d.JPG" : "img_%05d.jpg", i);
        paths.push_back(folder + "/" + name);
    }
    std::shuffle(paths.begin(), paths.end(), std::mt19937(5));
    return paths;
}

// Answers the next option dialog with OK as soon as it shows.
void AcceptNextDialog() {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->accept();
            poll->deleteLater();
        }
    });
    poll->start(0);
}

void Scenario(const char* name, int albumItems, bool select, bool indent, int files = 10'000,
              bool expandAll = false) {
    OutlineTree tree;
    int modified = 0;
    OutlineEdits edits(tree, [&] { ++modified; });
    CAlbumoraTreeView view(tree);
    view.SetEdits(&edits);
    view.resize(320, 900);
    view.show();
    if (albumItems > 0) {
        tree.BeginBulkChange();
        GenerateOutline(tree, albumItems, 3);
        tree.EndBulkChange();
    }
    if (expandAll)
        view.ExpandAll();
    if (select) {
        // A collapsed top-level item with children, in the middle of the album.
        HTREEITEM item = tree.GetRootItem();
        for (int i = 0; item && i < 2000; ++i)
            item = tree.GetNextSiblingItem(item);
        while (item && !tree.ItemHasChildren(item))
            item = tree.GetNextSiblingItem(item);
        tree.SelectItem(item);
    }
    ::WriteProfileInt("Settings", "Indent", indent ? 1 : 0);
    Paint(view.viewport());
    const std::vector<std::string> chosen = ChosenFiles(files);

    std::printf("%s (%zu items in the album%s)\n", name, tree.GetCount(),
                expandAll ? ", all expanded" : "");
    char line[128];
    {
        QElapsedTimer t;
        t.start();
        std::vector<std::string> locations = PictureLocations(chosen);
        const double drive = Ms(t);
        t.restart();
        SortPicturePaths(locations);
        const double sort = Ms(t);
        std::snprintf(line, sizeof line, "  %d paths in drive form", files);
        Print(line, drive, 1000);
        std::snprintf(line, sizeof line, "  sorting them (locale %s)",
                      qPrintable(QLocale().name()));
        Print(line, sort, 1000);
    }
    AcceptNextDialog();
    QElapsedTimer t;
    t.start();
    const InsertEdit edit = view.Import()->CreatePictureItems(chosen, false);
    Paint(view.viewport());
    std::snprintf(line, sizeof line, "  the whole import, the dialog answered at once");
    Print(line, Ms(t), 1000);
    std::printf("  (%zu items made, %zu in the album, %d change)\n", edit.created.size(),
                tree.GetCount(), modified);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("ALBUMORA_PROFILE", settings.filePath(QStringLiteral("bench.store")).toUtf8());
    QApplication app(argc, argv);
    ProfileStore store(ProfileStore::DefaultPath("Korvanel"));
    ProfileStore::SetCurrent(&store);

    Scenario("Into an empty album", 0, false, true);
    Scenario("Below a collapsed item", 100'000, true, true);
    Scenario("After a collapsed item", 100'000, true, false);
    Scenario("After a collapsed item", 1'000'000, true, false);
    Scenario("Three pictures after a collapsed item", 1'000'000, true, false, 3);
    Scenario("Thirty-three pictures after a collapsed item", 1'000'000, true, false, 33);
    Scenario("Below an item", 100'000, true, true, 10'000, true);
    Scenario("Three pictures below an item", 100'000, true, true, 3, true);
    Scenario("Thirty-three pictures below an item", 100'000, true, true, 33, true);
    return 0;
}
