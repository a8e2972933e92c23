#include "ModalDriver.h"

#include "Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace {

constexpr int kPollMs = 10;

ModalRecord Describe(QWidget* w) {
    ModalRecord r;
    r.title = w->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        r.kind = QStringLiteral("message");
        r.text = box->text();
        if (box->property("msgIcon").isValid()) {
            r.icon = box->property("msgIcon").toInt();
            r.buttons = box->property("msgButtons").toInt();
            r.helpContext = box->property("helpContext").toInt();
        }
        for (QAbstractButton* b : box->buttons())
            r.buttonTexts << b->text();
    } else if (qobject_cast<QFileDialog*>(w)) {
        r.kind = QStringLiteral("file");
    } else if (w->property("dialogId").isValid()) {
        r.kind = QStringLiteral("dialog");
        r.dialogId = w->property("dialogId").toInt();
    } else {
        r.kind = QStringLiteral("other");
    }
    return r;
}

QMessageBox::StandardButton StandardFor(int id) {
    switch (id) {
    case 1:
        return QMessageBox::Ok;
    case 2:
        return QMessageBox::Cancel;
    case 6:
        return QMessageBox::Yes;
    case 7:
        return QMessageBox::No;
    case 9:
        return QMessageBox::Help;
    default:
        return QMessageBox::NoButton;
    }
}

} // namespace

ModalDriver::ModalDriver() : timer_(new QTimer(this)) {
    timer_->setInterval(kPollMs);
    connect(timer_, &QTimer::timeout, this, &ModalDriver::Poll);
    timer_->start();
}

ModalDriver& ModalDriver::Instance() {
    static ModalDriver* driver = new ModalDriver; // lives as long as the application
    return *driver;
}

void ModalDriver::Answer(AnswerFn answer) {
    Instance().answers_.push_back(std::move(answer));
}

int ModalDriver::PendingAnswers() {
    return static_cast<int>(Instance().answers_.size());
}

const QList<ModalRecord>& ModalDriver::Log() {
    return Instance().log_;
}

void ModalDriver::ClearLog() {
    Instance().log_.clear();
}

int ModalDriver::UnexpectedCount() {
    int n = 0;
    for (const ModalRecord& r : Instance().log_)
        n += r.answered ? 0 : 1;
    return n;
}

void ModalDriver::Poll() {
    if (current_ && !current_->isVisible())
        current_ = nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (modal == current_ || answering_.contains(modal))
        return; // already handed out; its answer is still running or it is closing
    // A modal whose answer opened another one (a refused OK's message) is in front again
    // once that one closes; it takes its next answer only when its own has finished.
    answering_.removeAll(nullptr);
    if (answering_.contains(modal))
        return;
    current_ = modal;
    ModalRecord record = Describe(modal);
    if (answers_.empty()) {
        log_.append(record);
        // Nobody expected it: close it so the test does not hang.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    record.answered = true;
    log_.append(record);
    AnswerFn answer = std::move(answers_.front());
    answers_.pop_front();
    // Answer from a timer of its own: Qt does not re-enter a timer's handler, and the answer
    // may open the next modal (a refused OK's message), which this poll must still see.
    QPointer<QWidget> guard(modal);
    QTimer::singleShot(0, this, [this, guard, answer = std::move(answer)] {
        if (!guard)
            return;
        answering_.append(guard);
        answer(guard);
        answering_.removeOne(guard);
        answering_.removeAll(nullptr);
        // A window that is still open after its answer (a refused OK) takes the next one, but
        // only once what the answer queued has run: an answer that presses a button later (a
        // Browse button opening a chooser) must have opened that window first, or the answer
        // meant for it would go to this one.
        QTimer::singleShot(0, this, [this, guard] {
            if (guard && guard == current_ && guard->isVisible() && !answering_.contains(guard))
                current_ = nullptr;
        });
    });
}

QWidget* FindControl(QWidget* modal, int id) {
    if (!modal)
        return nullptr;
    if (auto* dialog = dynamic_cast<Dialog*>(modal))
        return dialog->Control(id);
    for (QWidget* w : modal->findChildren<QWidget*>()) {
        const QVariant v = w->property("controlId");
        if (v.isValid() && v.toInt() == id)
            return w;
    }
    return nullptr;
}

bool PressMessageBoxButton(QWidget* modal, int idButton) {
    if (!modal)
        return false;
    for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
        if (b->property("buttonId").toInt() == idButton) {
            b->click();
            return true;
        }
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (QAbstractButton* b = box->button(StandardFor(idButton))) {
            b->click();
            return true;
        }
    }
    return false;
}

bool PressDialogButton(QWidget* modal, int id) {
    auto* b = qobject_cast<QAbstractButton*>(FindControl(modal, id));
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

bool SetControlText(QWidget* modal, int id, const QString& text) {
    QWidget* w = FindControl(modal, id);
    if (!w)
        return false;
    SetWidgetText(w, text);
    return true;
}

bool SetControlChecked(QWidget* modal, int id, bool on) {
    auto* b = qobject_cast<QAbstractButton*>(FindControl(modal, id));
    if (!b)
        return false;
    b->setChecked(on);
    return true;
}

bool AnswerFileDialog(QWidget* modal, const QStringList& paths, int filterIndex) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || paths.isEmpty())
        return false;
    if (filterIndex >= 1 && filterIndex <= dialog->nameFilters().size())
        dialog->selectNameFilter(dialog->nameFilters().at(filterIndex - 1));
    const QFileInfo first(paths.first());
    dialog->setDirectory(first.absolutePath());
    QString typed;
    if (paths.size() == 1) {
        typed = first.fileName();
    } else {
        for (const QString& p : paths)
            typed += QLatin1Char('"') + QFileInfo(p).fileName() + QStringLiteral("\" ");
    }
    // Type the name as a user would, so the chooser's own checks run on accept.
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(typed.trimmed());
    else
        dialog->selectFile(typed.trimmed());
    // accept() is protected on the chooser; the Open/Save button runs it.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    return true;
}
