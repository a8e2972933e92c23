#pragma once
// The program's main window: dialogs and message boxes are owned by it and centred over it.

class QWidget;

// The window set by the frame; until then the application's active window (may be null).
QWidget* AfxGetMainWnd();
void AfxSetMainWnd(QWidget* window);

// The owner for a new modal window: the modal window open now (a dialog asking a question
// stays under its message box), else the main window.
QWidget* AfxGetModalOwner();
