/*
 * Builds and runs the modal message boxes and turns the button pressed into a number for the
 * caller. The overloads taking a string id or no labels funnel into the one with labels, which
 * does all the work. There each answer button carries its return value in a "buttonId" property,
 * and that property is read again to pick the default button and, after the box closes, the
 * result.
 */
#include "MessageBox.h"

#include "MainWindow.h"
#include "ResourceStrings.h"
#include "Shell.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr int kAppCaptionId = 57344;

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Warning:
        break;
    }
    // Reached by Warning and by a value that matches no case, so there is an icon for every input.
    return QMessageBox::Warning;
}

} // namespace

QString AppCaption() {
    const QString caption = LoadResString(kAppCaptionId);
    return caption.isEmpty() ? QStringLiteral("Albumora") : caption;
}

int AfxMessageBox(const QString& text, MsgIcon icon, MsgButtons buttons, int helpContext) {
    return AfxMessageBox(text, icon, buttons, MsgLabels{}, helpContext);
}

int AfxMessageBox(const QString& text, MsgIcon icon, MsgButtons buttons, const MsgLabels& labels,
                  int helpContext) {
    // Starts without buttons, so that each one is added below together with its id.
    QMessageBox box(ToQt(icon), AppCaption(), text, QMessageBox::NoButton, AfxGetModalOwner());
    box.setTextFormat(Qt::PlainText); // a file name is never taken for markup
    box.setProperty("msgIcon", static_cast<int>(icon));
    box.setProperty("msgButtons", static_cast<int>(buttons));
    box.setProperty("helpContext", helpContext);

    QList<QAbstractButton*> all;
    auto add = [&box, &labels, &all](QMessageBox::StandardButton which, int id) {
        QAbstractButton* b = box.addButton(which);
        b->setProperty("buttonId", id);
        // The OK button (id 1) has no label of its own here and keeps Qt's text, as does a button
        // whose label is empty.
        const QString& label = id == IDYES ? labels.yes : id == IDNO ? labels.no
                               : id == 2   ? labels.cancel
                                           : QString();
        if (!label.isEmpty())
            b->setText(label);
        all << b;
        return b;
    };
    QAbstractButton* escape = nullptr;
    QAbstractButton* def = nullptr;
    switch (buttons) {
    case MsgButtons::Ok:
        // With a single button, Escape gives the same answer as OK: 1.
        def = escape = add(QMessageBox::Ok, 1);
        break;
    case MsgButtons::OkCancel:
        def = add(QMessageBox::Ok, 1);
        escape = add(QMessageBox::Cancel, 2);
        break;
    case MsgButtons::YesNo:
        def = add(QMessageBox::Yes, IDYES);
        escape = add(QMessageBox::No, IDNO);
        break;
    case MsgButtons::YesNoCancel:
        def = add(QMessageBox::Yes, IDYES);
        add(QMessageBox::No, IDNO);
        escape = add(QMessageBox::Cancel, 2);
        break;
    }
    // An id that is not among the buttons changes nothing: for YesNo, a defaultAnswer of IDNO
    // moves the default to No, while 2 matches neither button and leaves it on Yes.
    for (QAbstractButton* b : all)
        if (labels.defaultAnswer != 0 && b->property("buttonId").toInt() == labels.defaultAnswer)
            def = b;
    if (auto* push = qobject_cast<QPushButton*>(def))
        box.setDefaultButton(push);
    box.setEscapeButton(escape);

    if (helpContext != 0) {
        // Added after the loop above and not put in the list, so Help can't become the default
        // answer.
        QPushButton* help = box.addButton(QMessageBox::Help);
        help->setProperty("buttonId", 9);
        // The Help button opens the help and leaves the question open.
        if (auto* buttonBox = box.findChild<QDialogButtonBox*>())
            QObject::disconnect(help, &QAbstractButton::clicked, buttonBox, nullptr);
        QObject::connect(help, &QAbstractButton::clicked, &box,
                         [helpContext] { OpenHelp(helpContext); });
    }

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked) {
        const int id = clicked->property("buttonId").toInt();
        // 0 is what a button without the property yields and 9 is Help; neither is an answer, so
        // both end in the escape answer below.
        if (id != 0 && id != 9)
            return id;
    }
    // Closed without a button: the escape answer.
    return escape ? escape->property("buttonId").toInt() : 2;
}

int AfxMessageBox(int stringId, MsgIcon icon, MsgButtons buttons, int helpContext) {
    return AfxMessageBox(LoadResString(stringId), icon, buttons, helpContext);
}
