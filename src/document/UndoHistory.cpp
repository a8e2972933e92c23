/*
 * Records each change to the outline as a step that can be taken back and made again. The steps
 * stand in one list, and done_ splits it: those before it are in effect, those from it on wait for
 * Redo. Record turns a finished edit into the matching step, and Add joins to it the expansion
 * changes the tree reported since Begin. Undo and Redo let the step change the tree, then set the
 * expansion flags and the selection. Items put back into the tree get new handles, so after such a
 * change Follow rewrites the old handles in every step, or later steps would point at items that
 * are gone.
 */
#include "UndoHistory.h"

#include <utility>

namespace {

// A text of at most kInPlace bytes counts as 0, because the sizeof of the object that holds it
// already covers it; a longer one adds its size.
std::size_t HeapBytes(const ItemText& text) {
    return text.size() > ItemText::kInPlace ? text.size() : 0;
}

// Passes both handles by reference, so that Follow can overwrite them where they are stored.
void VisitPlace(ItemPlace& place, const std::function<void(HTREEITEM&)>& visit) {
    visit(place.parent);
    visit(place.after);
}

// Branches that go in and out of the outline at one place: inserted by the step (Undo takes
// them out) or removed by it (Undo puts them back).
class BranchesStep : public UndoStep {
public:
    BranchesStep(std::string name, bool inserted, ItemPlace place, HTREEITEM first,
                 std::size_t count, KeptBranches kept)
        : name_(std::move(name)), inserted_(inserted), place_(place), first_(first), count_(count),
          kept_(std::move(kept)) {}

    std::string Name() const override { return name_; }
    // An inserting step and a removing step are mirror images: Undo of one does what Redo of the
    // other does. Each direction expects the state the other left, with the branches either in the
    // tree (first_ set) or in kept_.
    HTREEITEM Undo(UndoContext& context, HandleMap& recreated) override {
        return inserted_ ? TakeOut(context.tree, selectedBefore) : PutIn(context.tree, recreated);
    }
    HTREEITEM Redo(UndoContext& context, HandleMap& recreated) override {
        return inserted_ ? PutIn(context.tree, recreated) : TakeOut(context.tree, selectedAfter);
    }
    void ForEachHandle(const std::function<void(HTREEITEM&)>& visit) override {
        VisitPlace(place_, visit);
        visit(first_);
    }
    std::size_t Bytes() const override {
        return sizeof(*this) + name_.capacity() + expansions.capacity() * sizeof(ExpansionChange) +
               kept_.Bytes();
    }

private:
    // The selection moves while the branches are still in the tree, so removing them does not take
    // the selected item away when select lies outside them. The old top's handle is dropped
    // afterwards, as it names nothing until PutIn sets a new one.
    HTREEITEM TakeOut(OutlineTree& tree, HTREEITEM select) {
        if (tree.IsValid(select))
            tree.SelectItem(select);
        kept_ = TakeBranches(tree, first_, count_);
        first_ = TVI_NONE;
        return select;
    }
    // The tops are counted before kept_ is handed over, so count_ does not depend on what
    // PutBranches leaves in it. The returned selectedAfter may still be a handle from before the
    // branches were taken out; the history maps it through recreated.
    HTREEITEM PutIn(OutlineTree& tree, HandleMap& recreated) {
        const std::size_t tops = kept_.Tops();
        first_ = PutBranches(tree, kept_, place_, &recreated);
        count_ = tops;
        return inserted_ ? selectedAfter : first_;
    }

    std::string name_;
    bool inserted_;
    ItemPlace place_;   // where the first branch goes while they are out
    HTREEITEM first_;   // the first branch's top while they are in
    std::size_t count_; // branches in the run
    KeptBranches kept_; // while they are out
};

// A branch moved from one place to another. Each move makes the branch anew, so item_ changes with
// every Undo and Redo. Only Undo passes flagsBefore_; Redo passes no flags and asks for the branch
// to be revealed instead.
class MovedStep : public UndoStep {
public:
    MovedStep(std::string name, HTREEITEM item, ItemPlace from, ItemPlace to,
              std::vector<bool> flagsBefore)
        : name_(std::move(name)), item_(item), from_(from), to_(to),
          flagsBefore_(std::move(flagsBefore)) {}

    std::string Name() const override { return name_; }
    HTREEITEM Undo(UndoContext& context, HandleMap& recreated) override {
        return Move(context.tree, from_, recreated, &flagsBefore_, false);
    }
    HTREEITEM Redo(UndoContext& context, HandleMap& recreated) override {
        return Move(context.tree, to_, recreated, nullptr, true);
    }
    // The places count too: a parent or neighbour named in them may itself be recreated by another
    // step.
    void ForEachHandle(const std::function<void(HTREEITEM&)>& visit) override {
        visit(item_);
        VisitPlace(from_, visit);
        VisitPlace(to_, visit);
    }
    // The flags are counted as packed bits, eight to a byte: a capacity of 64 flags adds 8 bytes.
    std::size_t Bytes() const override {
        return sizeof(*this) + name_.capacity() + expansions.capacity() * sizeof(ExpansionChange) +
               flagsBefore_.capacity() / 8;
    }

private:
    // When the branch could not be recreated, item_ keeps its handle and is still returned as the
    // item to select.
    HTREEITEM Move(OutlineTree& tree, ItemPlace place, HandleMap& recreated,
                   const std::vector<bool>* flags, bool reveal) {
        const HTREEITEM moved = RecreateBranch(tree, item_, place, &recreated, flags, reveal);
        if (moved != TVI_NONE)
            item_ = moved;
        return item_;
    }

    std::string name_;
    HTREEITEM item_; // the branch's top where it is now
    ItemPlace from_;
    ItemPlace to_;
    std::vector<bool> flagsBefore_;
};

// The texts of one item: the step keeps the parts that are not in the outline now and swaps
// them with the outline's at each Undo and Redo, so both directions keep every byte.
class TextsStep : public UndoStep {
public:
    // other is the state not in the outline now, at first the texts from before the change;
    // otherRecord tells whether the item had a record in that state.
    TextsStep(std::string name, HTREEITEM item, unsigned parts, CItemData other, bool otherRecord,
              std::unique_ptr<FileChange> file)
        : name_(std::move(name)), item_(item), parts_(parts), other_(std::move(other)),
          otherRecord_(otherRecord), file_(std::move(file)) {}

    std::string Name() const override { return name_; }
    HTREEITEM Undo(UndoContext& context, HandleMap&) override {
        Swap(context.tree);
        if (file_)
            Tell(context, file_->Undo());
        return item_;
    }
    HTREEITEM Redo(UndoContext& context, HandleMap&) override {
        Swap(context.tree);
        if (file_)
            Tell(context, file_->Redo());
        return item_;
    }
    void ForEachHandle(const std::function<void(HTREEITEM&)>& visit) override { visit(item_); }
    std::size_t Bytes() const override {
        return sizeof(*this) + name_.capacity() + expansions.capacity() * sizeof(ExpansionChange) +
               HeapBytes(other_.title) + HeapBytes(other_.caption) + HeapBytes(other_.location) +
               (file_ ? file_->Bytes() : 0);
    }

private:
    // An empty message means the file went where it should. The warn callback may be unset, and
    // then a failure is not reported.
    static void Tell(UndoContext& context, const QString& message) {
        if (!message.isEmpty() && context.warn)
            context.warn(message);
    }

    // Exchanges the outline's state with the kept one, so running it twice restores the start.
    // Example: a change gave an item its first record, so otherRecord_ is false. Undo finds a
    // record, takes it off and sets otherRecord_ to true; Redo finds none, puts it back and sets
    // it to false. An item that is no longer in the tree is left alone, and the kept state stays
    // as it is.
    void Swap(OutlineTree& tree) {
        if (!tree.IsValid(item_))
            return;
        if (parts_ & undo::kLabel) {
            ItemText now = tree.GetItemText(item_);
            tree.SetItemText(item_, other_.title);
            other_.title = std::move(now);
        }
        CItemData* record = tree.GetItemData(item_);
        const bool recordNow = record != nullptr;
        // Both states have a record, or neither has. Only the texts named in parts_ are exchanged;
        // with no record on either side just the label has changed.
        if (recordNow == otherRecord_) {
            if (record && (parts_ & undo::kCaption))
                record->caption.swap(other_.caption);
            if (record && (parts_ & undo::kLocation))
                record->location.swap(other_.location);
            // The texts were swapped through the record's pointer, which the tree cannot notice by
            // itself.
            tree.NoteRecordChanged(item_);
            return;
        }
        // One state has a record and the other has none, so the whole record comes or goes,
        // whatever parts_ says of caption and location.
        if (otherRecord_) {
            // The record the item had comes back; the step keeps its empty texts.
            auto back = std::make_unique<CItemData>();
            back->caption.swap(other_.caption);
            back->location.swap(other_.location);
            tree.SetItemData(item_, std::move(back));
        } else {
            // The record the change made goes; the step keeps its texts.
            other_.caption.swap(record->caption);
            other_.location.swap(record->location);
            // The texts must be out of the record before this, since the tree gives it up here and
            // record may not be used afterwards.
            tree.SetItemData(item_, nullptr);
        }
        otherRecord_ = recordNow;
    }

    std::string name_;
    HTREEITEM item_;
    unsigned parts_;
    CItemData other_; // the label in title
    bool otherRecord_;
    std::unique_ptr<FileChange> file_;
};

} // namespace

namespace undo {

// Call it while the new branches are in the tree: their place is read from the neighbours of
// first. With no sibling before it the place is TVI_FIRST, so that Redo puts the run at the start
// of its level.
std::unique_ptr<UndoStep> Inserted(const OutlineTree& tree, std::string name, HTREEITEM first,
                                   std::size_t count) {
    const HTREEITEM previous = tree.GetPrevSiblingItem(first);
    const ItemPlace place{tree.GetParentItem(first), previous != TVI_NONE ? previous : TVI_FIRST};
    auto step =
        std::make_unique<BranchesStep>(std::move(name), true, place, first, count, KeptBranches());
    // Record writes the edit's own selection over this one.
    step->selectedAfter = tree.GetSelectedItem();
    return step;
}

// The step starts with its branches out, held in kept, so there is no first handle until Undo puts
// them in.
std::unique_ptr<UndoStep> Removed(std::string name, ItemPlace place, KeptBranches kept) {
    const std::size_t tops = kept.Tops();
    return std::make_unique<BranchesStep>(std::move(name), false, place, TVI_NONE, tops,
                                          std::move(kept));
}

std::unique_ptr<UndoStep> Moved(std::string name, HTREEITEM item, ItemPlace from, ItemPlace to,
                                std::vector<bool> flagsBefore) {
    return std::make_unique<MovedStep>(std::move(name), item, from, to, std::move(flagsBefore));
}

std::unique_ptr<UndoStep> TextsChanged(std::string name, HTREEITEM item, unsigned parts,
                                       CItemData before, bool hadRecord,
                                       std::unique_ptr<FileChange> file) {
    return std::make_unique<TextsStep>(std::move(name), item, parts, std::move(before), hadRecord,
                                       std::move(file));
}

} // namespace undo

// Listens to the tree for expansion changes. The tree must outlive the history, whose destructor
// calls it again.
UndoHistory::UndoHistory(OutlineTree& tree) : tree_(tree) {
    tree_.AddObserver(this);
}

UndoHistory::~UndoHistory() {
    tree_.RemoveObserver(this);
}

// With three steps and done_ at 2, Undo names steps_[1] and Redo names steps_[2].
std::string UndoHistory::UndoName() const {
    return CanUndo() ? steps_[done_ - 1]->Name() : std::string();
}

std::string UndoHistory::RedoName() const {
    return CanRedo() ? steps_[done_]->Name() : std::string();
}

bool UndoHistory::Undo() {
    if (!CanUndo())
        return false;
    UndoStep& step = *steps_[done_ - 1];
    // Expansion changes made from here on come from the step itself; ExpandedChanged ignores them
    // while this is set.
    applying_ = true;
    UndoContext context{tree_, warn};
    HandleMap recreated;
    HTREEITEM target = step.Undo(context, recreated);
    // target was copied before Follow rewrote the step's handles, so it has to be mapped
    // separately.
    if (!recreated.empty()) {
        Follow(recreated);
        target = recreated(target);
    }
    // The flags the change set go back, last first, before the selection shows.
    for (auto it = step.expansions.rbegin(); it != step.expansions.rend(); ++it)
        if (tree_.IsValid(it->item))
            tree_.Expand(it->item, it->before);
    // A target that is no longer in the tree leaves nothing selected.
    tree_.SelectItem(tree_.IsValid(target) ? target : TVI_NONE);
    --done_;
    applying_ = false;
    return true;
}

bool UndoHistory::Redo() {
    if (!CanRedo())
        return false;
    UndoStep& step = *steps_[done_];
    applying_ = true;
    UndoContext context{tree_, warn};
    HandleMap recreated;
    HTREEITEM target = step.Redo(context, recreated);
    if (!recreated.empty()) {
        Follow(recreated);
        target = recreated(target);
    }
    // Forward order and the after flags, the reverse of what Undo does.
    for (const ExpansionChange& change : step.expansions)
        if (tree_.IsValid(change.item))
            tree_.Expand(change.item, change.after);
    tree_.SelectItem(tree_.IsValid(target) ? target : TVI_NONE);
    ++done_;
    applying_ = false;
    return true;
}

// Calls may nest; only the outermost one starts with an empty list of changes.
void UndoHistory::Begin() {
    if (recording_++ == 0)
        ClearChanges();
}

// Whatever no step has taken by the outermost End is thrown away, so Record or Add has to come
// before it. An End without a Begin does nothing.
void UndoHistory::End() {
    if (recording_ > 0 && --recording_ == 0)
        ClearChanges();
}

// Both go together, because changeIndex_ holds positions in changes_.
void UndoHistory::ClearChanges() {
    changes_.clear();
    changeIndex_.clear();
}

// Keeps one entry for each item: the flag before its first change and the flag after its last. A
// collapsed item that is opened and closed again ends with false for both, and Add leaves it out.
void UndoHistory::ExpandedChanged(HTREEITEM item, bool expanded) {
    if (recording_ == 0 || applying_)
        return;
    auto [it, fresh] = changeIndex_.try_emplace(item, changes_.size());
    if (fresh)
        changes_.push_back({item, !expanded, expanded});
    else
        changes_[it->second].after = expanded;
}

void UndoHistory::Add(std::unique_ptr<UndoStep> step) {
    if (!step)
        return;
    for (const ExpansionChange& change : changes_)
        if (change.before != change.after)
            step->expansions.push_back(change);
    ClearChanges();
    // Example: saved with 5 steps done, then undone to 3. A new step replaces steps 4 and 5, so no
    // Undo or Redo can reach the saved state again. Saved at 3 or earlier, it stays within reach.
    if (savedAt_ != kNever && savedAt_ > done_)
        savedAt_ = kNever; // the saved state was among the steps dropped now
    // Drops the undone steps: after a new change they can no longer be redone.
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    ++done_;
}

// Moves the old texts, file change, flags and removed branches out of the edit into the step, so
// an edit can be recorded only once. An edit that changed nothing adds no step.
void UndoHistory::Record(OutlineEdit& edit) {
    if (!edit.changed)
        return;
    std::string name = edit.name.empty() ? EditName(edit.kind) : edit.name;
    std::unique_ptr<UndoStep> step;
    // Each kind is made by one record type only, so the kind names the record.
    switch (edit.kind) {
    case OutlineEditKind::Add:
    case OutlineEditKind::Paste:
    case OutlineEditKind::Insert:
        step =
            undo::Inserted(tree_, std::move(name), edit.item, static_cast<InsertEdit&>(edit).tops);
        break;
    case OutlineEditKind::Edit:
    case OutlineEditKind::Rename:
    case OutlineEditKind::Location: {
        auto& text = static_cast<TextEdit&>(edit);
        // A text edit swaps all three texts; a rename touches only the label and a location change
        // only the location, so the other texts stay as the outline has them.
        unsigned parts = undo::kLabel | undo::kCaption | undo::kLocation;
        if (edit.kind == OutlineEditKind::Rename)
            parts = undo::kLabel;
        else if (edit.kind == OutlineEditKind::Location)
            parts = undo::kLocation;
        step = undo::TextsChanged(std::move(name), edit.item, parts, std::move(text.oldTexts),
                                  text.hadRecord, std::move(text.file));
        break;
    }
    case OutlineEditKind::Indent:
    case OutlineEditKind::Unindent:
    case OutlineEditKind::Move: {
        auto& move = static_cast<MoveEdit&>(edit);
        // The moved branch's items have new handles: every earlier step follows them.
        Follow(move.recreated);
        step = undo::Moved(std::move(name), edit.item, move.before, move.after,
                           std::move(move.flagsBefore));
        // This selection was noted before the move and may lie in the moved branch. Follow has not
        // seen it, as the new step is not in steps_ yet.
        edit.selectedBefore = move.recreated(edit.selectedBefore);
        break;
    }
    case OutlineEditKind::Delete:
    case OutlineEditKind::Cut: {
        auto& remove = static_cast<RemoveEdit&>(edit);
        // Without the removed branches Undo would have nothing to put back, so no step is made.
        if (!remove.removed)
            return;
        step = undo::Removed(std::move(name), remove.before, std::move(*remove.removed));
        remove.removed.reset();
        break;
    }
    }
    if (!step)
        return;
    step->selectedBefore = edit.selectedBefore;
    step->selectedAfter = edit.selectedAfter;
    Add(std::move(step));
}

// Undone steps are rewritten as well as done ones, since Redo will use their handles.
void UndoHistory::Follow(const HandleMap& recreated) {
    if (recreated.empty())
        return;
    const auto follow = [&recreated](HTREEITEM& h) { h = recreated(h); };
    for (const std::unique_ptr<UndoStep>& step : steps_) {
        follow(step->selectedBefore);
        follow(step->selectedAfter);
        for (ExpansionChange& change : step->expansions)
            follow(change.item);
        step->ForEachHandle(follow);
    }
    if (!changes_.empty()) {
        // The index is keyed by handle, so it is built again from the rewritten entries; their
        // positions stay the same.
        changeIndex_.clear();
        for (std::size_t i = 0; i < changes_.size(); ++i) {
            follow(changes_[i].item);
            changeIndex_[changes_[i].item] = i;
        }
    }
}

// Stores a count of done steps, so undoing and redoing back to that count returns to the saved
// state.
void UndoHistory::MarkSaved() {
    savedAt_ = done_;
}

// No position counts as saved afterwards until MarkSaved sets one. The list's spare room is given
// up too, as Bytes counts capacity and not just the steps in use.
void UndoHistory::Clear() {
    steps_.clear();
    steps_.shrink_to_fit();
    done_ = 0;
    savedAt_ = kNever;
    ClearChanges();
}

// Counts the list's slots, used or spare, and what each step reports for itself, including steps
// that wait for Redo.
std::size_t UndoHistory::Bytes() const {
    std::size_t bytes = steps_.capacity() * sizeof(steps_[0]);
    for (const std::unique_ptr<UndoStep>& step : steps_)
        bytes += step->Bytes();
    return bytes;
}
