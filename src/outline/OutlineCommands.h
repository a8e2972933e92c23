#pragma once
// The outline pane's editing commands: Add Above, Add Below, Edit, Indent, Un-indent, Delete,
// Expand All, Collapse All, Cut, Copy and Paste, with their availability. They ask the
// dialogs for what the user wants and the document's edits for every change; the outline
// clipboard lives here, as long as the pane.

#include "CommandTarget.h"
#include "ItemClipboard.h"

class CAlbumoraTreeView;
class OutlineEdits;
class OutlineTree;

class COutlineCommands : public CommandTarget {
public:
    COutlineCommands(CAlbumoraTreeView& pane, OutlineEdits& edits);

    CItemClipboard& Clipboard() { return clipboard_; }

    void OnAddAbove();
    void OnAddBelow();
    void OnEdit();
    void OnIndent();
    void OnUnindent();
    // Removes the selected item with its branch, asking first when confirm is set; the picture
    // pane shows what is selected afterwards whatever the answer.
    void DeleteSelectedItem(bool confirm);
    // Opens (true) or closes every branch, under the wait cursor with redrawing suspended.
    void ExpandAll(bool expand);
    void OnCut();
    void OnCopy();
    void OnPaste();

private:
    OutlineTree& Tree() const;

    CAlbumoraTreeView& pane_;
    OutlineEdits& edits_;
    CItemClipboard clipboard_;
};
