#pragma once
// Test driver for modal windows: answers the next modal dialog, message box or file chooser
// with a queued function and records every modal window it saw. A timer polls
// QApplication::activeModalWidget(), so the answers run inside the modal's own loop.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QTimer;
class QWidget;

struct ModalRecord {
    QString kind; // "message", "dialog", "file" or "other"
    QString title;
    QString text;        // a message box's text
    int icon = -1;       // MsgIcon value of a message box
    int buttons = -1;    // MsgButtons value of a message box
    int helpContext = 0; // a message box's help context
    int dialogId = 0;    // a template dialog's id
    QStringList buttonTexts;
    bool answered = false; // false: no answer was queued and the window was closed
};

class ModalDriver : public QObject {
    Q_OBJECT
public:
    using AnswerFn = std::function<void(QWidget* modal)>;

    static ModalDriver& Instance();

    // Queue an answer for the next modal window.
    static void Answer(AnswerFn answer);
    static int PendingAnswers();
    static const QList<ModalRecord>& Log();
    static void ClearLog();
    // A modal shown with no answer queued is recorded and closed (rejected).
    static int UnexpectedCount();

private:
    ModalDriver();
    void Poll();

    QTimer* timer_;
    std::deque<AnswerFn> answers_;
    QList<ModalRecord> log_;
    QPointer<QWidget> current_; // the modal last handed out, until it hides
    // Modals whose answer is still running: one that opens another modal and is active again
    // once that one closes is not a new modal.
    QList<QPointer<QWidget>> answering_;
    int depth_ = 0;
};

// Presses a message box button by result id (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7, help 9);
// works for the program's message boxes and Qt's own. False when the box has no such button.
bool PressMessageBoxButton(QWidget* modal, int idButton);
// Presses a template dialog's button by control id.
bool PressDialogButton(QWidget* modal, int id);
// Sets a control's text (edit, combo box, list selection, ...) by control id.
bool SetControlText(QWidget* modal, int id, const QString& text);
bool SetControlChecked(QWidget* modal, int id, bool on);
// A control of a modal window by id.
QWidget* FindControl(QWidget* modal, int id);
// Fills a file chooser's name (one path, or several for a multi-select chooser), chooses
// the 1-based filter when given, and accepts.
bool AnswerFileDialog(QWidget* modal, const QStringList& paths, int filterIndex = 0);
