/*
 * Remembers the main window and picks the owner for new modal windows.
 */
#include "MainWindow.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget>& MainWnd() {
    // QPointer turns null when the widget is destroyed, so a closed window is not handed out.
    static QPointer<QWidget> window;
    return window;
}
} // namespace

QWidget* AfxGetMainWnd() {
    if (MainWnd())
        return MainWnd();
    return QApplication::activeWindow();
}

void AfxSetMainWnd(QWidget* window) {
    MainWnd() = window;
}

QWidget* AfxGetModalOwner() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return AfxGetMainWnd();
}
