/*
 * Runs the e-mail dialog over the pending list and, when asked, hands the message to the mail
 * command. A send looks for the command, builds the message and checks its attachments before it
 * disables the windows and waits. The dialog's rows become the pending list before the send, which
 * only reads it.
 */
#include "EmailSender.h"

#include "EmailDialog.h"
#include "Ids.h"
#include "MailClient.h"
#include "MailMessage.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "ResourceStrings.h"
#include "Shell.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace {

// The setter for tests and the send share this one value; a changed wait stays until it is set
// again.
int& HandOverMs() {
    static int ms = kMailHandOverMs;
    return ms;
}

// The program's windows refuse input while the mail command has the message, and come back
// as they were; the main window is made active again.
class DisabledWindows {
public:
    DisabledWindows() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Only windows that accept input now are noted, so one that was already disabled does
            // not come back enabled.
            if (w->isVisible() && w->isEnabled()) {
                w->setEnabled(false);
                disabled_.append(w);
            }
        }
    }
    ~DisabledWindows() {
        for (const QPointer<QWidget>& w : disabled_) {
            // A window can be destroyed during the wait; its QPointer is then null and it is
            // passed over.
            if (w)
                w->setEnabled(true);
        }
        if (QWidget* owner = AfxGetModalOwner(); owner && owner->isVisible()) {
            owner->activateWindow();
            owner->raise();
        }
    }
    DisabledWindows(const DisabledWindows&) = delete;
    DisabledWindows& operator=(const DisabledWindows&) = delete;

private:
    QList<QPointer<QWidget>> disabled_;
};

void SayFailure(const QString& reason) {
    AfxMessageBox(FormatResString(ids::IDS_MAIL_FAILED, {reason}), MsgIcon::Warning);
}

} // namespace

void SetMailHandOverMsForTesting(int milliseconds) {
    HandOverMs() = milliseconds;
}

bool SendPendingPictures(const OutlineTree& tree, const ItemList& pending) {
    static bool sending = false; // a second send from inside the wait is refused
    if (pending.empty() || sending)
        return false;
    const QString name = MailCommandName();
    if (!IsMailCommandAvailable()) {
        // Send E-Mail was pressed: the user must not wait for a message that never comes.
        SayFailure(FormatResString(ids::IDS_MAIL_NOT_FOUND, {name}));
        return false;
    }
    std::optional<WaitCursor> wait(std::in_place);
    const MailMessage message = BuildPictureMessage(tree, pending);
    const std::vector<std::string> args = MailCommandArguments(message);
    const std::string missing = FirstMissingAttachment(message);
    // The wait cursor ends here, before a message box can show, and not at the end of the
    // function.
    wait.reset();
    if (!missing.empty()) {
        // The mail command would refuse the whole message; the user is told which file.
        SayFailure(FormatResString(ids::IDS_MAIL_FILE_MISSING,
                                   {QFile::decodeName(QByteArray::fromStdString(missing))}));
        return false;
    }

    HandOverResult result;
    {
        // The block ends before the result is looked at, so the windows accept input again when a
        // failure message shows.
        sending = true;
        DisabledWindows disabled;
        result = RunProcessForAWhile(MailCommandPath(), args, HandOverMs());
        sending = false;
    }
    switch (result.kind) {
    case HandOverResult::StillRunning:
        return true;
    case HandOverResult::Finished:
        if (result.exitCode == 0)
            return true;
        SayFailure(
            FormatResString(ids::IDS_MAIL_EXIT_CODE, {name, QString::number(result.exitCode)}));
        return false;
    case HandOverResult::Stopped:
        SayFailure(FormatResString(ids::IDS_MAIL_STOPPED, {name}));
        return false;
    case HandOverResult::NotStarted:
        // Leaves the switch for the message below, the same one a command that was not found gets.
        break;
    }
    SayFailure(FormatResString(ids::IDS_MAIL_NOT_FOUND, {name}));
    return false;
}

int EmailPictures(const OutlineTree& tree, TrackedItemList& pending, const ItemList& newItems) {
    CEmailDialog dialog(tree, newItems, pending.Items());
    const int result = dialog.DoModal();
    // With another result, such as Cancel, the pending list stays as it was. The list is replaced
    // before the send because the send reads it from pending.
    if (result == ids::IDOK || result == ids::IDC_EMAIL_SEND)
        pending.Replace(dialog.Items());
    if (result == ids::IDC_EMAIL_SEND)
        SendPendingPictures(tree, pending.Items());
    return result;
}
