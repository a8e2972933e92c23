#pragma once
// The outline pane on a tree of its own, as the outline's widget tests use it: for each test a
// fresh tree, its edits and the pane, shown; for the run the sandbox's settings store.

#include "AlbumoraTreeView.h"
#include "ModalDriver.h"
#include "OutlineEdits.h"
#include "OutlineTree.h"
#include "ProfileStore.h"

#include <QObject>
#include <QTest>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace fixture {

// A page the pane asked to show: title, caption, location.
using Page = std::tuple<std::string, std::string, std::string>;

class OutlinePaneTest : public QObject {
protected:
    void OpenStore() {
        store = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
        ProfileStore::SetCurrent(store.get());
    }

    // A fresh tree, edits that count the changes, and the pane, shown; the pages it shows are
    // kept in pages when recordPages is set.
    void MakePane(bool recordPages = true) {
        outline = std::make_unique<OutlineTree>();
        modified = 0;
        edits = std::make_unique<OutlineEdits>(*outline, [this] { ++modified; });
        view = std::make_unique<CAlbumoraTreeView>(*outline);
        view->SetEdits(edits.get());
        view->resize(300, 400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get(), 30000));
        pages.clear();
        if (recordPages)
            view->SetPageShower(
                [this](const std::string& t, const std::string& c, const std::string& l) {
                    pages.emplace_back(t, c, l);
                });
        ModalDriver::ClearLog();
    }

    // The pane goes before the edits and the tree it shows.
    void DropPane() {
        view.reset();
        edits.reset();
        outline.reset();
    }

    std::unique_ptr<ProfileStore> store;
    std::unique_ptr<OutlineTree> outline;
    std::unique_ptr<OutlineEdits> edits;
    std::unique_ptr<CAlbumoraTreeView> view;
    std::vector<Page> pages;
    int modified = 0;
};

} // namespace fixture
