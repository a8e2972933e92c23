#pragma once
// The outline pane over a small album of its own, as the tests of its shown rows use it:
//   Album { 2004 { June { Beach, Hills }, July }, 2005 { May } }, Other { Page }, Last
// with Album, 2004, June and Other open, so that ten rows show.

#include "AlbumoraDoc.h"
#include "AlbumoraTreeView.h"

#include <QObject>
#include <QTest>
#include <memory>
#include <string>

namespace fixture {

class SmallAlbumPaneTest : public QObject {
protected:
    void MakeSmallAlbumPane() {
        doc = std::make_unique<CAlbumoraDoc>();
        view = std::make_unique<CAlbumoraTreeView>(doc->Tree());
        view->SetEdits(&doc->Edits());
        view->SetDocument(doc.get());
        view->resize(300, 400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get(), 30000));
        OutlineTree& tree = doc->Tree();
        const HTREEITEM album = Add("Album");
        const HTREEITEM y2004 = Add("2004", album);
        const HTREEITEM june = Add("June", y2004);
        Add("Beach", june);
        Add("Hills", june);
        Add("July", y2004);
        const HTREEITEM y2005 = Add("2005", album);
        Add("May", y2005);
        const HTREEITEM other = Add("Other");
        Add("Page", other);
        Add("Last");
        for (HTREEITEM open : {album, y2004, june, other})
            tree.Expand(open, true);
    }

    // The pane goes before the document whose tree it shows.
    void DropSmallAlbumPane() {
        view.reset();
        doc.reset();
    }

    HTREEITEM Add(const std::string& title, HTREEITEM parent = TVI_NONE) {
        const HTREEITEM item = doc->Tree().InsertItem(title, parent);
        doc->Tree().SetItemData(item, std::make_unique<CItemData>("", ""));
        return item;
    }

    // The first item of that title, in outline order.
    HTREEITEM Item(const std::string& title) const {
        HTREEITEM found = TVI_NONE;
        doc->Tree().ForEachPreOrder([&](HTREEITEM h, int, const ItemText&, const CItemData*) {
            if (found == TVI_NONE && doc->Tree().GetItemText(h) == title)
                found = h;
        });
        return found;
    }

    std::unique_ptr<CAlbumoraDoc> doc;
    std::unique_ptr<CAlbumoraTreeView> view;
};

} // namespace fixture
