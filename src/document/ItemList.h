#pragma once
#include "OutlineTree.h"
#include <vector>

// An ordered list of item handles; it does not own the items.
using ItemList = std::vector<HTREEITEM>;
