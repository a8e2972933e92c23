#pragma once
// The hourglass for the life of a scope; nested ones stack, and the last one out restores
// the normal cursor.

#include <QCursor>
#include <QGuiApplication>

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Sets the wait cursor again after something (a message box) changed it.
    void Restore() { QGuiApplication::changeOverrideCursor(Qt::WaitCursor); }
};
