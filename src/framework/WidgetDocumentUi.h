#pragma once
// The document's questions answered by the widgets: the program's message boxes over the main
// window, the Save As file chooser and the wait cursor.

#include "DocumentUi.h"

class WidgetDocumentUi : public DocumentUi {
public:
    // One for the process; it holds no state of its own.
    static WidgetDocumentUi& Instance();

    int Message(const QString& text, MsgIcon icon, MsgButtons buttons, int helpContext) override;
    int Ask(const QString& text, MsgIcon icon, MsgButtons buttons, const MsgLabels& labels) override;
    QString ChooseSaveAs(const QString& caption, const QString& proposedPath, const QString& filter,
                         const QString& defaultExtension) override;
    void BeginBusy() override;
    void EndBusy() override;
};
