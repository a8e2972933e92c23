#pragma once
// The browser engine draws through a scene widget, on the graphics surface the window system
// has for it. A window made without that surface is made anew when the engine's widgets come
// in (they come once the engine has started, and a window may be on screen by then): under a
// new window id, and a modal dialog then loses its hold on the other windows.

class QWidget;

// Gives the window that widget will be part of the engine's surface from the start: a scene
// widget of the engine's kind, never shown, that draws nothing and starts no engine. Without
// graphics (no shared context) the engine draws in software, as plain widgets do, and nothing
// is needed.
void PrepareEngineSurface(QWidget* widget);
