#pragma once
// How the browser engine's pages reach the screen, and the window's surface for it.
//
// By default the engine paints its pages in software into memory, and they are shown as plain
// widgets are. That needs no graphics set-up at all: on a machine that draws in software anyway
// (a virtual display, a remote session, a graphics driver without acceleration) making the
// graphics context alone takes longer than showing the whole window, and a still picture is
// shown no slower without it. A user who asks Qt for a scene graph backend of their own
// (QT_QUICK_BACKEND, for example "rhi") gets the engine drawing through the shared graphics
// context as before.
//
// Drawing through the graphics context, the engine draws through a scene widget, on the
// graphics surface the window system has for it. A window made without that surface is made
// anew when the engine's widgets come in (they come once the engine has started, and a window
// may be on screen by then): under a new window id, and a modal dialog then loses its hold on
// the other windows.

class QWidget;

enum class EngineDrawing {
    Software, // into memory, shown as plain widgets are
    Graphics, // through the shared graphics context and a scene widget
};

// Chooses how the engine draws and sets it up. Call before the application object is made.
EngineDrawing ChooseEngineDrawing();

// How the engine draws: in software once the scene graph is set to software (as chosen above,
// or by the user), else through the graphics context.
EngineDrawing ChosenEngineDrawing();

// Call once the application object has been made: what was set in the environment for this
// process's window system alone is taken back, so programs started from here (a picture's
// editor, the mail program) get the environment the user gave.
void EngineDrawingSetUp();

// Gives the window that widget will be part of the engine's surface from the start: a scene
// widget of the engine's kind, never shown, that draws nothing and starts no engine. Drawing
// in software (or without a shared context) the engine needs none, as plain widgets do not.
void PrepareEngineSurface(QWidget* widget);
