#pragma once
// Bringing a top-level window of this program forward when another process asks for it.

#include <cstdint>

class QWidget;

// Brings the window forward, or its active modal dialog when it shows one: restores it when
// minimised, raises it and activates it. userTime is the time of the user's click or key press
// that asked for it (on X11 the X server's time, 0 when unknown); the window manager lets a
// window come forward for a recent user action instead of only marking it.
void BringWindowForward(QWidget* window, std::uint64_t userTime);
