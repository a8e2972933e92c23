#pragma once
// What a document asks of the person using it: it reports a failed open or save, asks the
// save-changes question, asks for a name to save as, and shows that it is busy while it reads
// or writes. The widget layer answers with its message boxes, file chooser and wait cursor
// (WidgetDocumentUi); so the document itself needs no widget.

#include "MessageTypes.h"

#include <QString>

class DocumentUi {
public:
    virtual ~DocumentUi() = default;

    // Shows a message; returns the answer (IDOK 1, IDCANCEL 2, IDYES, IDNO).
    virtual int Message(const QString& text, MsgIcon icon, MsgButtons buttons, int helpContext) = 0;
    // A question whose buttons are named for what they do; the default button is the one
    // labels.defaultAnswer names. Without its own form, the plain message.
    virtual int Ask(const QString& text, MsgIcon icon, MsgButtons buttons, const MsgLabels& labels) {
        (void)labels;
        return Message(text, icon, buttons, 0);
    }
    // The Save As chooser: the chosen path, empty when the user cancelled. defaultExtension
    // has no dot ("abm").
    virtual QString ChooseSaveAs(const QString& caption, const QString& proposedPath,
                                 const QString& filter, const QString& defaultExtension) = 0;
    // The document is busy between the two calls; they nest.
    virtual void BeginBusy() {}
    virtual void EndBusy() {}
};

// Busy for the life of a scope; nothing when there is no interface.
class BusyScope {
public:
    explicit BusyScope(DocumentUi* ui) : ui_(ui) {
        if (ui_)
            ui_->BeginBusy();
    }
    ~BusyScope() {
        if (ui_)
            ui_->EndBusy();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    DocumentUi* ui_;
};
