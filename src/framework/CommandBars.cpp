/*
 * Builds menus, toolbars and shortcuts from resource tables and ties them to commands by number.
 * Activation goes through Run to the root target. State comes back the other way: Query lets the
 * target fill in a CmdUI, and UpdateAction copies that to the action. Menus are refreshed as they
 * open, toolbars by one shared timer. The number is kept as a property on each action and
 * shortcut, which is how the lookup functions at the end recognise them.
 */
#include "CommandBars.h"

#include "ResourceStrings.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>

namespace {

const char* const kCommandProp = "commandId";
const char* const kGrayedProp = "grayed";
const char* const kPromptedProp = "prompted"; // the action shows a prompt of the moment

// A prompt holds the status text, a line break and the tip: "Removes the picture\nRemove" splits
// into those two parts. Without a line break it is all status text and the tip is empty.
QString StatusPart(const QString& prompt) {
    const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
    return nl < 0 ? prompt : prompt.left(nl);
}
QString TipPart(const QString& prompt) {
    const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
    return nl < 0 ? QString() : prompt.mid(nl + 1);
}

// How often the toolbar asks the route for availability while the program is idle.
constexpr int kToolbarRefreshMs = 100;

} // namespace

CommandRouter::CommandRouter(CommandTarget* root, QObject* parent) : QObject(parent), root_(root) {}

CommandRouter::~CommandRouter() = default;

void CommandRouter::ShowPrompt(int commandId) {
    if (!statusSink_)
        return;
    // A command may word its prompt for the moment ("Undo the last action: Delete").
    const CmdUI ui = Query(commandId);
    statusSink_(ui.HasPrompt() ? StatusPart(ui.Prompt()) : PromptStatusText(commandId));
}

void CommandRouter::ShowIdleMessage() {
    if (!statusSink_)
        return;
    QString idle = LoadResString(kIdleMessageId);
    statusSink_(idle.isEmpty() ? QStringLiteral("Ready") : idle);
}

CmdUI CommandRouter::Query(int commandId) {
    CmdUI ui(commandId);
    // The target may mark the CmdUI as handled or return true; either counts. A command nobody
    // handles is disabled explicitly, and without a root that is every command.
    if (root_ && root_->OnCmdMsg(commandId, &ui))
        ui.SetHandled();
    if (!ui.Handled())
        ui.Enable(false);
    return ui;
}

bool CommandRouter::IsAvailable(int commandId) {
    CmdUI ui = Query(commandId);
    return ui.Handled() && ui.Enabled();
}

bool CommandRouter::Run(int commandId) {
    // 0 stands for "no command", as in CommandIdOf. Availability is not asked here, and shortcuts
    // are not greyed by UpdateAction, so whether the command may run now is left to RunCommand.
    if (!root_ || commandId == 0)
        return false;
    return root_->RunCommand(commandId);
}

QAction* CommandRouter::CreateCommandAction(int commandId, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setData(commandId);
    action->setProperty(kCommandProp, commandId);
    // The router is the context object of both connections, so they end with it even if the action
    // lives on under its own parent.
    connect(action, &QAction::triggered, this, [this, commandId] { Run(commandId); });
    connect(action, &QAction::hovered, this, [this, commandId] { ShowPrompt(commandId); });
    return action;
}

// pos is shared by reference through the recursion. Each call consumes entries up to and including
// its own End, so for Popup, Item, End, Item the inner call takes the first Item and the End, and
// the caller goes on with the last Item. A table without a final End simply stops at its end.
void CommandRouter::FillMenu(QMenu* menu, std::span<const res::MenuEntry> entries,
                             std::size_t& pos) {
    while (pos < entries.size()) {
        const res::MenuEntry& e = entries[pos++];
        switch (e.kind) {
        case res::MenuKind::End:
            return;
        case res::MenuKind::Separator:
            menu->addSeparator();
            break;
        case res::MenuKind::Popup: {
            QMenu* sub = menu->addMenu(QString::fromUtf8(e.text ? e.text : ""));
            WatchMenu(sub);
            FillMenu(sub, entries, pos);
            break;
        }
        case res::MenuKind::Item: {
            QAction* a = CreateCommandAction(e.id, QString::fromUtf8(e.text ? e.text : ""), menu);
            if (e.grayed) {
                // The mark makes UpdateAction keep the item disabled without asking the route,
                // which could otherwise enable it at the next refresh.
                a->setProperty(kGrayedProp, true);
                a->setEnabled(false);
            }
            menu->addAction(a);
            break;
        }
        }
    }
}

QMenuBar* CommandRouter::BuildMenuBar(std::span<const res::MenuEntry> entries, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    std::size_t pos = 0;
    while (pos < entries.size()) {
        const res::MenuEntry& e = entries[pos++];
        // FillMenu uses up a popup's entries together with its End, so this loop sees only the top
        // level. Separators and stray End entries there are passed over.
        if (e.kind == res::MenuKind::Popup) {
            QMenu* menu = bar->addMenu(QString::fromUtf8(e.text ? e.text : ""));
            WatchMenu(menu);
            FillMenu(menu, entries, pos);
        } else if (e.kind == res::MenuKind::Item) {
            bar->addAction(CreateCommandAction(e.id, QString::fromUtf8(e.text ? e.text : ""), bar));
        }
    }
    return bar;
}

QMenuBar* CommandRouter::BuildMenuBar(int menuId, QWidget* parent) {
    return BuildMenuBar(res::Menu(menuId), parent);
}

// index counts top-level popups from 0; nested ones do not count. The caller gets a new menu owned
// by parent, or null when index is negative or too large.
QMenu* CommandRouter::BuildPopupMenu(std::span<const res::MenuEntry> entries, int index,
                                     QWidget* parent) {
    std::size_t pos = 0;
    int seen = 0;
    while (pos < entries.size()) {
        const res::MenuEntry& e = entries[pos++];
        if (e.kind != res::MenuKind::Popup)
            continue;
        if (seen++ == index) {
            auto* menu = new QMenu(QString::fromUtf8(e.text ? e.text : ""), parent);
            WatchMenu(menu);
            FillMenu(menu, entries, pos);
            return menu;
        }
        // Skip this popup with everything nested in it.
        int depth = 1;
        // depth starts at 1 for the popup just read. With one popup nested inside, it goes 1, 2,
        // 1, 0 and pos stands behind the outer End.
        while (pos < entries.size() && depth > 0) {
            const res::MenuKind k = entries[pos++].kind;
            if (k == res::MenuKind::Popup)
                ++depth;
            else if (k == res::MenuKind::End)
                --depth;
        }
    }
    return nullptr;
}

QMenu* CommandRouter::BuildPopupMenu(int menuId, int index, QWidget* parent) {
    return BuildPopupMenu(res::Menu(menuId), index, parent);
}

void CommandRouter::WatchMenu(QMenu* menu) {
    // A second registration would connect the signals twice and refresh the menu twice each time
    // it opens.
    if (!menu || menus_.contains(menu))
        return;
    menus_.append(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this] { ShowIdleMessage(); });
}

void CommandRouter::UpdateAction(QAction* action) {
    // CommandIdOf accepts null, so it can run before the null check. Separators and submenu titles
    // have no number and are left alone.
    const int id = CommandIdOf(action);
    if (!action || id == 0)
        return;
    if (action->property(kGrayedProp).toBool()) {
        action->setEnabled(false);
        return;
    }
    CmdUI ui = Query(id);
    action->setEnabled(ui.Handled() && ui.Enabled());
    // A negative value means the command said nothing about a check mark, and the action keeps
    // what it had. A checkable action toggles itself when clicked, so the next refresh puts the
    // command's own answer back.
    if (ui.Check() >= 0) {
        action->setCheckable(true);
        action->setChecked(ui.Check() != 0);
    }
    if (ui.HasText())
        action->setText(ui.Text());
    // Menu items show their prompt when hovered (ShowPrompt); a button keeps its status tip.
    const bool button = !action->statusTip().isEmpty();
    if (ui.HasPrompt()) {
        if (button)
            action->setStatusTip(StatusPart(ui.Prompt()));
        action->setToolTip(TipPart(ui.Prompt()));
        // Remembers that the texts were replaced. Once the command stops wording its prompt, the
        // branch below restores the standard texts a single time; actions that never had such a
        // prompt are not touched.
        action->setProperty(kPromptedProp, true);
    } else if (action->property(kPromptedProp).toBool()) {
        if (button)
            action->setStatusTip(PromptStatusText(id));
        action->setToolTip(button ? PromptTipText(id) : QString());
        action->setProperty(kPromptedProp, false);
    }
}

void CommandRouter::UpdateMenu(QMenu* menu) {
    if (!menu)
        return;
    // Covers this menu's own items only. A submenu is watched separately and is refreshed when it
    // opens.
    for (QAction* a : menu->actions())
        UpdateAction(a);
}

QToolBar* CommandRouter::BuildToolBar(std::span<const int> buttons, QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(16, 15));
    for (int id : buttons) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        const QString tip = PromptTipText(id);
        QAction* a = CreateCommandAction(id, tip, bar);
        // The picture is found by command number: 120 looks for ":/toolbar/120.png". A button
        // without one gets no icon.
        const QString icon = QStringLiteral(":/toolbar/%1.png").arg(id);
        if (QFile::exists(icon))
            a->setIcon(QIcon(icon));
        a->setToolTip(tip);
        // Besides being shown, a status tip is how UpdateAction tells a button from a menu item.
        a->setStatusTip(PromptStatusText(id));
        bar->addAction(a);
    }
    bar->installEventFilter(this);
    toolbars_.append(bar);
    // The first toolbar starts the timer and later ones share it, since each tick goes through the
    // whole list.
    if (!idleTimer_) {
        idleTimer_ = new QTimer(this);
        idleTimer_->setInterval(kToolbarRefreshMs);
        connect(idleTimer_, &QTimer::timeout, this, &CommandRouter::UpdateToolBars);
        idleTimer_->start();
    }
    // Sets the right state at once, without waiting for the first tick.
    UpdateToolBars();
    return bar;
}

QToolBar* CommandRouter::BuildToolBar(int toolbarId, QWidget* parent) {
    return BuildToolBar(res::Toolbar(toolbarId), parent);
}

void CommandRouter::UpdateToolBars() {
    for (const QPointer<QToolBar>& bar : std::as_const(toolbars_)) {
        // A bar the user switched off is not asked; it is refreshed when it shows again.
        if (!bar || (bar->parentWidget() && bar->isHidden()))
            continue;
        for (QAction* a : bar->actions())
            UpdateAction(a);
    }
}

bool CommandRouter::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the toolbar ends its fly-by prompt.
    if (event->type() == QEvent::Leave && qobject_cast<QToolBar*>(watched))
        ShowIdleMessage();
    // The event is only observed; the toolbar still receives it.
    return QObject::eventFilter(watched, event);
}

QList<QShortcut*> CommandRouter::InstallAccelerators(std::span<const res::Accelerator> table,
                                                     QWidget* window) {
    QList<QShortcut*> made;
    QSet<QString> taken;
    for (const res::Accelerator& accel : table) {
        const QKeySequence key = AcceleratorKey(accel);
        const QString name = key.toString(QKeySequence::PortableText);
        // Qt treats two enabled shortcuts with the same key in one window as ambiguous and
        // activates neither in the normal way, so the first entry in the table wins. Keys are
        // compared in their portable text form, after the modifiers have been combined.
        if (taken.contains(name))
            continue; // an earlier entry has this key
        taken.insert(name);
        auto* shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        shortcut->setProperty(kCommandProp, accel.command);
        const int id = accel.command;
        connect(shortcut, &QShortcut::activated, this, [this, id] { Run(id); });
        made.append(shortcut);
    }
    return made;
}

QList<QShortcut*> CommandRouter::InstallAccelerators(int tableId, QWidget* window) {
    return InstallAccelerators(res::Accelerators(tableId), window);
}

void CommandRouter::UpdateCmdUI() {
    // Refreshes every watched menu, open or not, so that a caller can read current states without
    // showing it. Deleted menus arrive as null, which UpdateMenu ignores.
    for (const QPointer<QMenu>& menu : std::as_const(menus_))
        UpdateMenu(menu);
    UpdateToolBars();
}

int CommandIdOf(const QObject* object) {
    if (!object)
        return 0;
    // An object without the property gives an invalid variant, which converts to 0.
    return object->property(kCommandProp).toInt();
}

QMenu* PopupAt(QMenuBar* bar, int index) {
    if (!bar)
        return nullptr;
    int seen = 0;
    for (QAction* a : bar->actions()) {
        // Plain items on the bar are not counted: with a menu, an item and a menu, index 1 is the
        // second menu.
        if (QMenu* m = a->menu()) {
            if (seen++ == index)
                return m;
        }
    }
    return nullptr;
}

// Searches depth first and returns the first match, going into a submenu before the entries behind
// it. commandId must not be 0, because separators and submenu titles count as 0.
QAction* FindCommandAction(QWidget* menuOrBar, int commandId) {
    if (!menuOrBar)
        return nullptr;
    for (QAction* a : menuOrBar->actions()) {
        if (CommandIdOf(a) == commandId)
            return a;
        if (QMenu* sub = a->menu()) {
            if (QAction* found = FindCommandAction(sub, commandId))
                return found;
        }
    }
    return nullptr;
}

QKeySequence AcceleratorKey(const res::Accelerator& accel) {
    Qt::KeyboardModifiers mods;
    if (accel.modifiers & res::kShift)
        mods |= Qt::ShiftModifier;
    if (accel.modifiers & res::kCtrl)
        mods |= Qt::ControlModifier;
    if (accel.modifiers & res::kAlt)
        mods |= Qt::AltModifier;
    // qtKey already holds a Qt::Key value, so it needs only a cast; the modifier bits come from
    // the table's own flags and are translated one by one above.
    return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(accel.qtKey)));
}
