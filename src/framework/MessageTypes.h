#pragma once
// The kinds of a message box: its icon, its buttons and the answers it gives.

#include <QString>

enum class MsgIcon { Warning, Information, Question, Error };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };

// Texts for the buttons of a question, in place of Yes, No and Cancel (empty: the usual
// text), and the answer of its default button (0: the first button).
struct MsgLabels {
    QString yes, no, cancel;
    int defaultAnswer = 0;
};

// Results (IDOK 1 and IDCANCEL 2 as in ids::).
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The answer of a box closed without a button: Cancel where there is one, else No, else OK.
constexpr int EscapeAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
        return 1;
    case MsgButtons::YesNo:
        return IDNO;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
        break;
    }
    return 2;
}
