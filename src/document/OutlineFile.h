#pragma once
// The .abm file: an item count, then each item in pre-order with its level, its title,
// caption and picture location, and three reserved zero words.

#include "OutlineTree.h"

class ArchiveReader;
class ArchiveWriter;

enum class OutlineReadResult { Ok, FormatError };

// Writes every item of the tree. No recursion over the depth.
void WriteOutline(const OutlineTree& tree, ArchiveWriter& ar);

// Appends the stored items to the tree (emptied by the caller before), then selects the first
// item read. A stream that ends too early, a short string or a level below 1 is a format
// error; the items read so far stay and the caller empties the tree.
OutlineReadResult ReadOutline(OutlineTree& tree, ArchiveReader& ar);
