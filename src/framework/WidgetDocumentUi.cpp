/*
 * Passes a document's requests on to the widget layer: both kinds of question end in
 * AfxMessageBox, and the busy calls work Qt's stack of override cursors.
 */
#include "WidgetDocumentUi.h"

#include "FileDialogs.h"
#include "MainWindow.h"
#include "MessageBox.h"

#include <QCursor>
#include <QGuiApplication>

WidgetDocumentUi& WidgetDocumentUi::Instance() {
    // Built on the first call, so nothing depends on the order in which static objects start up.
    static WidgetDocumentUi ui;
    return ui;
}

int WidgetDocumentUi::Message(const QString& text, MsgIcon icon, MsgButtons buttons,
                              int helpContext) {
    return AfxMessageBox(text, icon, buttons, helpContext);
}

int WidgetDocumentUi::Ask(const QString& text, MsgIcon icon, MsgButtons buttons,
                          const MsgLabels& labels) {
    return AfxMessageBox(text, icon, buttons, labels);
}

QString WidgetDocumentUi::ChooseSaveAs(const QString& caption, const QString& proposedPath,
                                       const QString& filter, const QString& defaultExtension) {
    // Only the path goes back to the document; the chooser's result object is dropped here.
    return ChooseSaveFile(AfxGetMainWnd(), caption, proposedPath, filter, defaultExtension).path();
}

void WidgetDocumentUi::BeginBusy() {
    // Each call pushes one cursor, so two nested calls need two EndBusy calls before the normal
    // cursor returns.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void WidgetDocumentUi::EndBusy() {
    QGuiApplication::restoreOverrideCursor();
}
