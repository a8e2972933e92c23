#pragma once
// The .abm file: an item count, then each item in pre-order with its level, its title,
// caption and picture location, and three reserved zero words.

#include "OutlineTree.h"

class ArchiveReader;
class ArchiveWriter;

enum class OutlineReadResult { Ok, FormatError };

// Writes every item of the tree, through the archive's buffer: into memory, a device, or a sink
// that takes a buffer at a time (so a save needs no copy of the whole file). No recursion over
// the depth.
void WriteOutline(const OutlineTree& tree, ArchiveWriter& ar);

// Appends the stored items to the tree (emptied by the caller before), then selects the first
// item read. A stream that ends too early, a short string or a level below 1 is a format
// error; the items read so far stay and the caller empties the tree. From a reader that holds
// its bytes, the tree takes them over and keeps its texts in them (no copy); the reader is
// then at its end.
OutlineReadResult ReadOutline(OutlineTree& tree, ArchiveReader& ar);
