#pragma once
// Dialog templates give places in dialog units, measured for the original dialog font; the
// desktop's font draws most words wider, and check and radio boxes need room for the style's
// indicator. Here a dialog's controls grow until each shows the whole of its text, and what a
// grown control would cover moves out of its way; everything else keeps its template place.

#include "Resources.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

class QLineEdit;
class QString;
class QWidget;

struct FitPlace {
    QPointer<QWidget> widget;
    res::ControlKind kind = res::ControlKind::Label;
    QRect place;         // the template's place in pixels
    bool hidden = false; // hidden by the template: it takes no room and is never moved
};

// A control's text as it shows: "&Name && more" is "Name & more".
QString WithoutMnemonics(const QString& text);

// Grows every control whose text does not fit: labels, check and radio boxes, buttons and group
// titles to the right, labels of two lines or more downwards. A control that a grown or moved
// one would cover moves right or down, keeping its gap from it, and a group box grows around
// what it holds (which moves with it). Controls that overlap in the template may still overlap.
// Places the widgets and returns the size the dialog needs, at least templateSize.
QSize FitControlsToTexts(const std::vector<FitPlace>& places, QSize templateSize);

// A field without sideways scrolling: typing or pasting takes only what the field can show.
// Text put in by the program is left whole.
void KeepTypingInsideField(QLineEdit* edit);
bool KeepsTypingInsideField(const QLineEdit* edit);
