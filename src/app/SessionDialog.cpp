#include "SessionDialog.h"

#include "AlbumoraApp.h"
#include "AlbumoraDoc.h"

#include "Ids.h"
#include "InstanceRegistry.h"
#include "MainWindow.h"
#include "WindowActivation.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QWindow>

namespace {

constexpr int kSocketRole = Qt::UserRole;

// The entries stand in the order of their titles without regard to letter case.
class SessionItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override {
        const int c = text().compare(other.text(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : text() < other.text();
    }
};

InstanceServer* theServer = nullptr;

void CloseServer() {
    SetOwnInstanceSocket({});
    delete theServer;
    theServer = nullptr;
}

// The title the window manager shows for the window.
QString ShownTitle(const QWidget* window) {
    if (const QWindow* handle = window->windowHandle())
        return handle->title();
    return window->windowTitle();
}

} // namespace

CSessionDialog::CSessionDialog() : Dialog(ids::IDD_SESSION) {
    list_ = ControlAs<QListWidget>(ids::IDC_SESSION_LIST);
    if (list_)
        connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnGoToExisting(); });
    OnCommand(ids::IDC_GO_TO_EXISTING, [this] { OnGoToExisting(); });
    OnCommand(ids::IDC_GO_TO_NEW, [this] { OnOK(); });
    // The time of the user's action goes with the request to come forward.
    QCoreApplication::instance()->installEventFilter(this);
}

bool CSessionDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    if (!list_)
        return true;
    for (const RunningInstance& instance : FindInstances(InstanceFolder(), kInstanceAnswerMs)) {
        auto* item = new SessionItem(instance.title);
        item->setData(kSocketRole, QString::fromStdString(instance.socketPath));
        list_->addItem(item);
    }
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    return true;
}

void CSessionDialog::OnGoToExisting() {
    QListWidgetItem* item = list_ ? list_->currentItem() : nullptr;
    if (!item || !item->isSelected()) {
        OnOK();
        return;
    }
    chosen_ = item->data(kSocketRole).toString().toStdString();
    EndDialog(ids::IDC_GO_TO_EXISTING);
}

void CSessionDialog::keyPressEvent(QKeyEvent* event) {
    // No button is the default: Enter presses the button that has the focus, and elsewhere
    // goes to a new session.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button && button->isEnabled()) {
            button->click();
            return;
        }
        OnOK();
        return;
    }
    Dialog::keyPressEvent(event);
}

bool CSessionDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: // a mnemonic (Alt+G) arrives only as this
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
            userTime_ = static_cast<QInputEvent*>(event)->timestamp();
        break;
    default:
        break;
    }
    return Dialog::eventFilter(watched, event);
}

void RegisterUniqueWindowClass() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    auto* server = new InstanceServer(
        [] {
            const QWidget* window = AfxGetMainWnd();
            return window ? ShownTitle(window) : QString();
        },
        [](std::uint64_t userTime) { BringWindowForward(AfxGetMainWnd(), userTime); });
    // Which album is open here, so that a second start opening it can offer to come here.
    server->SetDocument([] {
        const CAlbumoraApp* app = CAlbumoraApp::Instance();
        const CAlbumoraDoc* doc = app ? app->Document() : nullptr;
        return doc ? QFile::encodeName(doc->GetPathName()).toStdString() : std::string();
    });
    if (!server->Listen(InstanceFolder())) {
        delete server;
        return;
    }
    theServer = server;
    SetOwnInstanceSocket(server->SocketPath());
    // Closed, and its socket removed, while the application still stands.
    qAddPostRoutine(CloseServer);
}
