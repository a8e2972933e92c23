#pragma once
// The outline pane: the left pane of the main window. It shows the document's outline tree
// through OutlineModel, keeps the tree's selection and expanded flags and the view's in step,
// shows the selected item in the picture pane, renames items in place and offers the
// "&Outline" menu as its context menu. Items are moved by dragging them with the left button
// (COutlineDrag), and picture files dropped from the file manager become items. It is the
// first command target of the route.

#include "CommandTarget.h"
#include "ItemList.h"
#include "OutlineItemView.h"
#include "OutlineModel.h"
#include "OutlineTree.h"

#include <functional>
#include <memory>
#include <vector>

class COutlineCommands;
class COutlineDrag;
class CPictureImport;
class OutlineEdits;
class CPictureFileCommands;
class LocationEdits;
class QLineEdit;
class QMenu;
class QMouseEvent;

class CAlbumoraTreeView : public COutlineItemView, public CommandTarget {
    Q_OBJECT
public:
    // Shows the tree, which outlives the pane.
    explicit CAlbumoraTreeView(OutlineTree& tree, QWidget* parent = nullptr);
    ~CAlbumoraTreeView() override;

    OutlineTree& Tree() { return tree_; }
    OutlineModel& Model() { return *model_; }
    // Shows the selected item (or the empty page) in the picture pane.
    void ShowSelectedItem();

    // Where the selected item's page is shown: title, caption and picture location; three
    // empty texts show the empty page.
    using PageShower = std::function<void(const std::string& title, const std::string& caption,
                                          const std::string& location)>;
    void SetPageShower(PageShower show) { showPage_ = std::move(show); }

    // The frame calls this after every New and Open.
    void OnInitialUpdate();

    // The document's modified flag is set through this after an item is renamed.
    void SetModifiedCallback(std::function<void()> callback) { modified_ = std::move(callback); }
    // The popup shown on a right click (the main menu's "&Outline" popup); not owned.
    void SetContextMenu(QMenu* menu) { contextMenu_ = menu; }
    // The next target of the route after this pane's own commands.
    void SetDocument(CommandTarget* document) { document_ = document; }
    // The document's edits: with them the pane offers the editing commands (Add, Edit,
    // Indent, Delete, Cut, Copy, Paste, ...) and renames in place through them.
    void SetEdits(OutlineEdits* edits);
    COutlineCommands* Commands() const { return commands_.get(); }
    // The document's location edits: with them the pane offers the picture file commands
    // (Specify Picture Editing Program, Edit, Copy, Delete and Rename Picture File).
    void SetPictureFileEdits(LocationEdits* edits);

    // A feature's commands (search, ...) routed through the pane after its own, before the
    // document's; not owned.
    void AddCommandTarget(CommandTarget* target) { features_.push_back(target); }
    void RemoveCommandTarget(CommandTarget* target) { std::erase(features_, target); }

    // Import Pictures and dropped picture files; null without the document's edits.
    CPictureImport* Import() const { return import_.get(); }
    // The drag of an item inside the pane.
    COutlineDrag& Drag() const { return *drag_; }

    // The item drawn as the target of a drag (TVI_NONE for none); while there is one, the
    // selected item is drawn as a plain row, so only the target shows highlighted.
    void SetDropHighlight(HTREEITEM item);
    HTREEITEM DropHighlight() const { return dropHighlight_; }

    bool OnCmdMsg(int id, CmdUI* ui) override;

    // Open or close every branch at once: the tree's flags are set first and the view lays
    // itself out once.
    void ExpandAll();
    void CollapseAll();
    // Opens the item's whole branch (the number pad's "*"): every flag in the tree, the view
    // down to its deepest level.
    void ExpandBranch(HTREEITEM item);

    // The item view's own recursive openings would lay out the whole depth at once; these
    // names stand for them here and keep to the deepest level.
    void expandAll() { ExpandAll(); }
    void expandRecursively(const QModelIndex& index, int depth = -1);

    QModelIndex IndexOf(HTREEITEM item) const { return model_->IndexOf(item); }
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    HTREEITEM ItemOf(const QModelIndex& index) const { return model_->ItemOf(index); }

    // The column is as wide as the widest row on screen (never narrower than the pane), so a
    // long title can be scrolled to; only the rows on screen are measured.
    void FitColumnToRowsOnScreen();
    void FitColumnLater();

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

protected slots:
    void commitData(QWidget* editor) override;

private:
    void OnTreeSelectionChanged(HTREEITEM newItem);
    void OnTreeExpandedChanged(const QModelIndex& index, bool expanded);
    void ShowContextMenu(const QPoint& viewportPos);
    // After a structure change the tree is the authority on the selection.
    void FollowTreeSelection();
    // The in-place label editor while one is open.
    QLineEdit* LabelEditor() const;
    bool Openable(HTREEITEM item) const; // its children may show: above the deepest level
    // The item itself when it shows, else its closed ancestor that shows in its place.
    HTREEITEM ShownItem(HTREEITEM item) const;
    // Opens the branches from the top item down, each one only while above the deepest level.
    void ExpandBranches(HTREEITEM top, int maxLevel);

    OutlineTree& tree_;
    std::unique_ptr<OutlineModel> model_;
    PageShower showPage_;
    std::function<void()> modified_;
    QMenu* contextMenu_ = nullptr;
    CommandTarget* document_ = nullptr;
    std::vector<CommandTarget*> features_;
    int changing_ = 0; // inside a model change: the view's own moves are not the user's
    bool applyingSelection_ = false; // the tree's selection is being shown, not chosen
    bool fitPending_ = false;
    std::unique_ptr<COutlineCommands> commands_; // the editing commands and the clipboard
    std::unique_ptr<CPictureFileCommands> pictureFiles_;
    std::unique_ptr<CPictureImport> import_;
    std::unique_ptr<COutlineDrag> drag_;
    // A left press on an item waits here: it selects at the release, unless a drag begins.
    std::unique_ptr<QMouseEvent> pendingPress_;
    HTREEITEM pressItem_ = TVI_NONE;
    HTREEITEM dropHighlight_ = TVI_NONE;
};
