#pragma once
// The walk that copies a branch below a new top, beside the tree's own pre-order step: the
// path from the top down to the level being copied lives on a heap stack, so depth costs
// memory, not call stack.

#include <vector>

// Copies what lies below from to below to, in pre-order: each child is made below its parent's
// copy before its own children. firstChild(s) and nextSibling(s) step through the source, an
// empty (false) source ending a level; make(child, newParent) returns the child's copy, or an
// empty target to leave the child out with its branch (a full outline, a child not copied).
template <class Source, class Target, class FirstChild, class NextSibling, class Make>
void CopyBranchBelow(Source from, Target to, FirstChild&& firstChild, NextSibling&& nextSibling,
                     Make&& make) {
    struct Frame {
        Source next;      // the next source child to copy
        Target newParent; // where its copy goes
    };
    std::vector<Frame> path{{firstChild(from), to}};
    while (!path.empty()) {
        Frame& frame = path.back();
        const Source child = frame.next;
        if (!child) {
            path.pop_back();
            continue;
        }
        frame.next = nextSibling(child);
        const Target copy = make(child, frame.newParent);
        if (!copy)
            continue;
        if (const Source first = firstChild(child))
            path.push_back({first, copy});
    }
}
