#pragma once
// The album's undo history: every change to the outline is one step that Undo takes back and
// Redo does again, in order. The document owns it beside the outline; it needs no widget.
//
// How a step is made. A command changes the outline through a named operation of OutlineEdits
// (Add, Edit, Rename, Indent, Un-indent, Delete, Cut, Paste, and the general Move, Insert and
// SetLocation), and the history follows the edits through their hooks: beginning and ending
// bracket each operation, applied hands it the operation's record (InsertEdit, TextEdit,
// MoveEdit or RemoveEdit), which Record turns into a step. The general operations serve the other
// commands: Move (drag and drop), Insert (Import Pictures, files dropped) and SetLocation with a
// FileChange (Delete and Rename Picture File). A command that cannot go through OutlineEdits makes
// its step itself:
//
//     UndoHistory::Change change(history);  // before touching the outline
//     const HTREEITEM selected = tree.GetSelectedItem();
//     ... change the outline ...
//     auto step = undo::Inserted(tree, "Import Pictures", first, count);
//     step->selectedBefore = selected;
//     doc.AddStep(std::move(step));  // CAlbumoraDoc: History().Add, and the album is modified
//
// with one of the step makers in namespace undo below: items inserted at one place, branches
// removed from one place, a branch moved from one place to another, an item's texts changed
// (with what became of its picture file), or an UndoStep of its own. Between Change and Add the
// history notes every expanded flag the change opened or closed, so that Undo closes or opens it
// again. A change that marks the album modified any other way (the document's SetModifiedFlag)
// empties the history, since its steps would no longer fit the outline.
//
// Handles. A step keeps the handles of the items it acted on. Handles are never reused, and
// Undo and Redo re-create items (a deleted branch put back, a branch moved back) with new
// handles; the step that does so reports each old handle with its new one (HandleMap), and the
// history makes every step follow (ForEachHandle), so a step never follows a stale handle.
//
// What a step keeps: only what it changed. Inserted items keep nothing while they are in the
// outline; removed branches keep their items (records handed over, not copied) in one flat
// array; a move keeps its branch's expanded flags as bits; a texts change keeps the texts that
// are not in the outline. Dropping a step (New, Open, a new change after Undo) releases what it
// keeps at once, without recursion.
//
// The saved state: the history remembers where the album was last saved (MarkSaved, from the
// document's save, New and Open). Undo or Redo back to that place means the album is as saved
// (IsAtSavedState), so the document is not modified; a new change after undoing past the saved
// place makes it unreachable.

#include "KeptBranch.h"
#include "OutlineEdits.h"
#include "OutlineTree.h"
#include "PictureFileChange.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// An expanded flag a change set or cleared, outside the branches it re-created.
struct ExpansionChange {
    HTREEITEM item = TVI_NONE;
    bool before = false;
    bool after = false;
};

// What a step may use while it is taken back or done again.
struct UndoContext {
    OutlineTree& tree;
    // Tells the user what could not be put back beside the outline (a picture file); the
    // outline change is made all the same.
    std::function<void(const QString&)> warn;
};

// One change to the outline that can be taken back and done again.
class UndoStep {
public:
    virtual ~UndoStep() = default;
    // What Undo and Redo call it: "Delete" in "&Undo Delete".
    virtual std::string Name() const = 0;
    // Undo is only called in the state the step left the outline in, and puts it back as it was
    // before; Redo is only called in that earlier state and does the change again, with the
    // same result. Each reports to recreated every item it makes anew in place of an old one
    // (old handle, new handle), and returns the item to select afterwards (TVI_NONE: none). A
    // step may select a neighbour first, so that the selection never passes through nothing.
    virtual HTREEITEM Undo(UndoContext& context, HandleMap& recreated) = 0;
    virtual HTREEITEM Redo(UndoContext& context, HandleMap& recreated) = 0;
    // Visits every handle the step keeps (besides the three fields below), so that the history
    // can make it follow re-created items.
    virtual void ForEachHandle(const std::function<void(HTREEITEM&)>& visit) = 0;
    // The memory the step keeps, itself included.
    virtual std::size_t Bytes() const = 0;

    // Kept up by the history for every step.
    HTREEITEM selectedBefore = TVI_NONE;
    HTREEITEM selectedAfter = TVI_NONE;
    std::vector<ExpansionChange> expansions; // set back after Undo, again after Redo
};

namespace undo {

// The parts of an item's texts a step changed.
enum TextParts : unsigned { kLabel = 1, kCaption = 2, kLocation = 4 };

// count sibling branches, first and those after it, just inserted at one place (Add, Paste,
// Import Pictures, files dropped). Undo takes them out again (and keeps them), Redo puts them
// back. selectedAfter is taken from the outline; set selectedBefore.
std::unique_ptr<UndoStep> Inserted(const OutlineTree& tree, std::string name, HTREEITEM first,
                                   std::size_t count = 1);
// Branches just removed from place (where the first one was: its parent and the sibling before
// it), kept as they were. Undo puts them back and selects the first; Redo takes them out again
// and selects selectedAfter.
std::unique_ptr<UndoStep> Removed(std::string name, ItemPlace place, KeptBranches kept);
// A branch just moved from one place to another (both outside the branch): item is its top now,
// flagsBefore its expanded flags before the move (BranchFlags). Undo moves it back with those
// flags, Redo moves it again, collapsed, as the move did.
std::unique_ptr<UndoStep> Moved(std::string name, HTREEITEM item, ItemPlace from, ItemPlace to,
                                std::vector<bool> flagsBefore);
// An item's texts just changed: parts says which, before holds them as they were (the label in
// title), hadRecord whether the item had a record. file, when given, is what became of its
// picture file; Undo and Redo take it back and do it again, and tell the context's warn when the
// file cannot follow (the texts change all the same).
std::unique_ptr<UndoStep> TextsChanged(std::string name, HTREEITEM item, unsigned parts,
                                       CItemData before, bool hadRecord,
                                       std::unique_ptr<FileChange> file = {});

} // namespace undo

class UndoHistory : private OutlineObserver {
public:
    explicit UndoHistory(OutlineTree& tree);
    ~UndoHistory() override;
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // The names of the steps Undo and Redo would take; empty when there is none.
    std::string UndoName() const;
    std::string RedoName() const;
    // Takes back the last step done, or does the last step taken back again, and selects the
    // item it acted on. False when there was none.
    bool Undo();
    bool Redo();

    // Shows what could not be put back beside the outline; without one nothing shows.
    std::function<void(const QString&)> warn;

    // Brackets a change (nested brackets count as one): expanded flags opened or closed in
    // between are the change's own and go with the step added.
    void Begin();
    void End();
    class Change {
    public:
        explicit Change(UndoHistory& history) : history_(history) { history_.Begin(); }
        ~Change() { history_.End(); }
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

    private:
        UndoHistory& history_;
    };

    // A step just done: the steps that could have been redone are dropped.
    void Add(std::unique_ptr<UndoStep> step);
    // The step of a named operation of OutlineEdits (its applied hook); takes the kept branch
    // and the file change out of the record. An edit that changed nothing adds nothing.
    void Record(OutlineEdit& edit);
    // Items were made anew in place of old ones outside Undo and Redo (a move): every step
    // follows them.
    void Follow(const HandleMap& recreated);

    // The album is saved as it is now.
    void MarkSaved();
    bool IsAtSavedState() const { return savedAt_ == done_; }

    // Drops every step (New, Open, a change the history did not see).
    void Clear();

    std::size_t UndoCount() const { return done_; }
    std::size_t RedoCount() const { return steps_.size() - done_; }
    // The memory the steps keep.
    std::size_t Bytes() const;

private:
    void ExpandedChanged(HTREEITEM item, bool expanded) override;
    void ClearChanges();

    static constexpr std::size_t kNever = ~std::size_t(0);

    OutlineTree& tree_;
    std::vector<std::unique_ptr<UndoStep>> steps_;
    std::size_t done_ = 0;    // steps_[0, done_) are done, the rest taken back
    std::size_t savedAt_ = 0; // done_ when the album was saved; kNever when unreachable
    int recording_ = 0;       // inside Begin and End
    bool applying_ = false;   // inside Undo or Redo
    std::vector<ExpansionChange> changes_;
    std::unordered_map<HTREEITEM, std::size_t> changeIndex_;
};
