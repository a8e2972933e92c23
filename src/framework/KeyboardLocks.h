#pragma once
// The keyboard's lock states as the display server tells them.

#include <functional>

// Reads Caps Lock, Num Lock and Scroll Lock; false when they cannot be read.
using LockReader = std::function<bool(bool& caps, bool& num, bool& scroll)>;

// The reader for the display the program runs on; empty where it does not tell.
LockReader DisplayLockReader();
