/*
 * Hands out a function that asks the X server for three lock indicators when Qt runs on xcb, and
 * an empty one otherwise, which must be tested before it is called.
 */
#include "KeyboardLocks.h"

#include <QGuiApplication>

#ifdef ALBUMORA_HAVE_X11
#include <X11/XKBlib.h>
#endif

// The X server's lock indicators, by name, so a keyboard map that orders them otherwise reads
// right.
LockReader DisplayLockReader() {
#ifdef ALBUMORA_HAVE_X11
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return {};
    return [display](bool& caps, bool& num, bool& scroll) {
        auto read = [display](const char* name, bool& on) {
            // True looks the atom up without creating it, so an unknown name gives None.
            const Atom atom = XInternAtom(display, name, True);
            Bool state = False;
            if (atom == None ||
                !XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr))
                return false;
            on = state != False;
            return true;
        };
        // Plain & instead of && reads all three even after one fails.
        return read("Caps Lock", caps) & read("Num Lock", num) & read("Scroll Lock", scroll);
    };
#else
    return {};
#endif
}
