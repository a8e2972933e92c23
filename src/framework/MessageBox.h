#pragma once
// The program's message box: a text (or a string id), an icon, a button set and an optional
// help context, with the application name "Albumora" as caption, owned by the main window.

#include "MessageTypes.h"

#include <QString>

// A help context other than 0 adds a Help button that opens the help at that context; the
// box stays open.
int AfxMessageBox(const QString& text, MsgIcon icon = MsgIcon::Warning,
                  MsgButtons buttons = MsgButtons::Ok, int helpContext = 0);
// The buttons named for what they do, and the default one chosen (see MsgLabels).
int AfxMessageBox(const QString& text, MsgIcon icon, MsgButtons buttons, const MsgLabels& labels,
                  int helpContext = 0);
int AfxMessageBox(int stringId, MsgIcon icon = MsgIcon::Warning,
                  MsgButtons buttons = MsgButtons::Ok, int helpContext = 0);

// String 57344, "Albumora".
QString AppCaption();

// Properties the message box carries for the test driver: "msgIcon" and "msgButtons"
// (the enum values as int), "helpContext"; each button carries "buttonId".
