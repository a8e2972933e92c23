/*
 * Carries out the outline pane's editing commands and decides when each is available. A command
 * takes the selected item, asks a dialog where the user has a choice, and passes the change to the
 * edits object instead of altering the tree itself. The tree can change while a modal dialog is
 * open, so an item handle held across one is checked again before use. Copy and Cut fill the
 * clipboard that Paste later reads.
 */
#include "OutlineCommands.h"

#include "AlbumoraTreeView.h"
#include "EditItemDialog.h"
#include "Ids.h"
#include "Text.h"
#include "MessageBox.h"
#include "OutlineEdits.h"
#include "PasteDialog.h"
#include "ResourceStrings.h"
#include "WaitCursor.h"

namespace {

// Moves the strings out of the dialog, so call it once, after the dialog's last use.
CItemData TextsOf(CEditItemDialog& dialog) {
    CItemData texts(std::move(dialog.caption), std::move(dialog.location));
    texts.title = std::move(dialog.title);
    return texts;
}

} // namespace

COutlineCommands::COutlineCommands(CAlbumoraTreeView& pane, OutlineEdits& edits)
    : pane_(pane), edits_(edits) {
    using namespace ids;
    // Wraps a rule on the tree as an update handler. The rule pointer is copied into the handler,
    // which outlives this constructor, and the tree is looked up at each update.
    const auto when = [this](bool (*rule)(const OutlineTree&)) {
        return [this, rule](CmdUI& ui) { ui.Enable(rule(Tree())); };
    };
    OnCommand(
        ID_OUTLINE_ADDABOVE, [this] { OnAddAbove(); }, when(CanAddAbove));
    OnCommand(
        ID_OUTLINE_ADDBELOW, [this] { OnAddBelow(); }, when(CanAddBelow));
    OnCommand(
        ID_OUTLINE_EDIT, [this] { OnEdit(); }, when(HasSelection));
    OnCommand(
        ID_OUTLINE_INDENT, [this] { OnIndent(); }, when(CanIndent));
    OnCommand(
        ID_OUTLINE_UNINDENT, [this] { OnUnindent(); }, when(CanUnindent));
    OnCommand(
        ID_OUTLINE_DELETE, [this] { DeleteSelectedItem(true); }, when(HasSelection));
    OnCommand(
        ID_OUTLINE_EXPANDALL, [this] { ExpandAll(true); }, when(HasItems));
    OnCommand(
        ID_OUTLINE_COLLAPSEALL, [this] { ExpandAll(false); }, when(HasItems));
    OnCommand(
        ID_EDIT_CUT, [this] { OnCut(); }, when(HasSelection));
    OnCommand(
        ID_EDIT_COPY, [this] { OnCopy(); }, when(HasSelection));
    // Paste depends on the clipboard and not on the tree, so it has its own handler and stays
    // available in an empty outline.
    OnCommand(
        ID_EDIT_PASTE, [this] { OnPaste(); },
        [this](CmdUI& ui) { ui.Enable(!clipboard_.IsEmpty()); });
}

OutlineTree& COutlineCommands::Tree() const {
    return edits_.Tree();
}

void COutlineCommands::OnAddAbove() {
    const HTREEITEM selected = Tree().GetSelectedItem();
    if (selected == TVI_NONE)
        return;
    CEditItemDialog dialog(ids::IDS_ADD);
    if (dialog.DoModal() != ids::IDOK || !Tree().IsValid(selected))
        return;
    // The place is worked out after the dialog closes, so it fits the tree as it is then.
    edits_.Add(AddAbovePlace(Tree(), selected), TextsOf(dialog));
}

void COutlineCommands::OnAddBelow() {
    const HTREEITEM selected = Tree().GetSelectedItem();
    // Without a selection only the first item of an empty outline can be added.
    if (selected == TVI_NONE && Tree().GetCount() != 0)
        return;
    CEditItemDialog dialog(ids::IDS_ADD);
    if (dialog.DoModal() != ids::IDOK)
        return;
    if (selected != TVI_NONE) {
        if (Tree().IsValid(selected))
            edits_.Add(BelowPlace(Tree(), selected), TextsOf(dialog));
    } else if (Tree().GetCount() == 0) {
        // The count was tested again after the dialog: if an item has appeared meanwhile, nothing
        // is added.
        edits_.Add(kLastTopLevel, TextsOf(dialog));
    }
}

void COutlineCommands::OnEdit() {
    const HTREEITEM selected = Tree().GetSelectedItem();
    if (selected == TVI_NONE)
        return;
    CEditItemDialog dialog(ids::IDS_EDIT);
    dialog.title = Tree().GetItemText(selected);
    // An item may have no record; the caption and location then keep the dialog's initial values.
    if (const CItemData* record = Tree().GetItemData(selected)) {
        dialog.caption = record->caption;
        dialog.location = record->location;
    }
    if (dialog.DoModal() != ids::IDOK || !Tree().IsValid(selected))
        return;
    edits_.Edit(selected, TextsOf(dialog));
    pane_.ShowSelectedItem();
}

void COutlineCommands::OnIndent() {
    edits_.Indent(Tree().GetSelectedItem());
}

void COutlineCommands::OnUnindent() {
    edits_.Unindent(Tree().GetSelectedItem());
}

void COutlineCommands::DeleteSelectedItem(bool confirm) {
    const HTREEITEM selected = Tree().GetSelectedItem();
    if (selected != TVI_NONE) {
        bool remove = true;
        if (confirm) {
            const QString question = FormatResString(ids::IDS_DELETE_ITEM_QUESTION,
                                                     {DecodeText(Tree().GetItemText(selected))});
            remove = AfxMessageBox(question, MsgIcon::Warning, MsgButtons::YesNo) == IDYES;
        }
        // Checked even without a question, so both ways share one path. After a No the item stays,
        // and the pane is still refreshed below.
        if (remove && Tree().IsValid(selected))
            edits_.Delete(selected);
    }
    pane_.ShowSelectedItem();
}

void COutlineCommands::ExpandAll(bool expand) {
    WaitCursor wait;
    pane_.setUpdatesEnabled(false);
    // Read before the branches open or close, because collapsing can move the selection.
    const HTREEITEM selected = Tree().GetSelectedItem();
    if (expand)
        pane_.ExpandAll();
    else
        pane_.CollapseAll();
    pane_.setUpdatesEnabled(true);
    if (expand) {
        if (selected != TVI_NONE)
            pane_.scrollTo(pane_.IndexOf(selected));
    } else {
        // Closing a branch that held the selection has moved it to the branch's top item.
        pane_.ShowSelectedItem();
    }
}

void COutlineCommands::OnCut() {
    const HTREEITEM selected = Tree().GetSelectedItem();
    if (selected == TVI_NONE)
        return;
    edits_.Cut(selected, clipboard_);
    pane_.ShowSelectedItem();
}

void COutlineCommands::OnCopy() {
    const HTREEITEM selected = Tree().GetSelectedItem();
    if (selected != TVI_NONE)
        clipboard_.CopyBranch(Tree(), selected);
}

void COutlineCommands::OnPaste() {
    if (clipboard_.IsEmpty())
        return;
    const HTREEITEM selected = Tree().GetSelectedItem();
    ItemPlace place = kFirstTopLevel;
    if (selected != TVI_NONE) {
        bool below = true;
        // Only the first top-level item raises the question of above or below; with any other
        // selected item the branch goes below it. Cancel pastes nothing. Choosing above keeps the
        // first top-level place set earlier, which is directly above this item.
        if (selected == Tree().GetRootItem()) {
            CPasteDialog dialog;
            if (dialog.DoModal() != ids::IDOK || !Tree().IsValid(selected))
                return;
            below = dialog.below;
        }
        if (below)
            place = BelowPlace(Tree(), selected);
    }
    edits_.Paste(place, clipboard_);
    pane_.viewport()->update();
}
