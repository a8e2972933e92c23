#pragma once
// Menus, toolbar buttons and keyboard shortcuts built from the resource tables, all bound to
// one command route. Every item carries its command id; before a menu opens and on idle for
// the toolbar, each item asks the route for its availability (enabled, check, text). An item,
// button or shortcut runs its command through the route only when the route says it is
// available, so a disabled command's shortcut does nothing.

#include "CommandTarget.h"
#include "Resources.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <span>

class QAction;
class QKeySequence;
class QMenu;
class QMenuBar;
class QShortcut;
class QTimer;
class QToolBar;
class QWidget;

// String 57345: the idle text of the status bar.
constexpr int kIdleMessageId = 57345;

class CommandRouter : public QObject {
    Q_OBJECT
public:
    // root starts the route (normally the main frame); it is not owned.
    explicit CommandRouter(CommandTarget* root = nullptr, QObject* parent = nullptr);
    ~CommandRouter() override;

    CommandTarget* Root() const { return root_; }

    // Where command prompts and the idle text go (normally the status bar's message pane).
    using StatusSink = std::function<void(const QString&)>;
    void SetStatusSink(StatusSink sink) { statusSink_ = std::move(sink); }
    void ShowPrompt(int commandId); // the text before "\n" of the command's string
    void ShowIdleMessage();         // "Ready"

    // Availability through the route. A command that no target handles is disabled.
    CmdUI Query(int commandId);
    bool IsAvailable(int commandId);
    // Runs the command only when it is available; true when it ran.
    bool Run(int commandId);

    // Menus. Items show their text with "&" mnemonics and the shortcut text after "\t"; the
    // key itself is bound only by the accelerator table.
    QMenuBar* BuildMenuBar(std::span<const res::MenuEntry> entries, QWidget* parent = nullptr);
    QMenuBar* BuildMenuBar(int menuId, QWidget* parent = nullptr);
    // The index-th popup of a menu resource as a menu of its own (for context menus).
    QMenu* BuildPopupMenu(std::span<const res::MenuEntry> entries, int index,
                          QWidget* parent = nullptr);
    QMenu* BuildPopupMenu(int menuId, int index, QWidget* parent = nullptr);
    // An action bound to the route; used by the builders and for items added later
    // (the recent-file entries).
    QAction* CreateCommandAction(int commandId, const QString& text, QObject* parent);
    // Refresh a menu's items before it opens and restore the idle text when it closes.
    void WatchMenu(QMenu* menu);
    void UpdateMenu(QMenu* menu);
    void UpdateAction(QAction* action);

    // Toolbar: buttons left to right, 0 a separator. Icons come from ":/toolbar/<id>.png";
    // tooltip and status tip from the command's prompt. Refreshed on idle.
    QToolBar* BuildToolBar(std::span<const int> buttons, QWidget* parent = nullptr);
    QToolBar* BuildToolBar(int toolbarId, QWidget* parent = nullptr);
    void UpdateToolBars();

    // Shortcuts in table order on a window; when a key appears twice the first entry wins.
    // Returns the shortcuts made (one per distinct key).
    QList<QShortcut*> InstallAccelerators(std::span<const res::Accelerator> table, QWidget* window);
    QList<QShortcut*> InstallAccelerators(int tableId, QWidget* window);

    // Refresh every watched menu and every toolbar at once.
    void UpdateCmdUI();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillMenu(QMenu* menu, std::span<const res::MenuEntry> entries, std::size_t& pos);

    CommandTarget* root_;
    StatusSink statusSink_;
    QList<QPointer<QMenu>> menus_;
    QList<QPointer<QToolBar>> toolbars_;
    QTimer* idleTimer_ = nullptr;
};

// The command id an action or shortcut carries; 0 when none.
int CommandIdOf(const QObject* actionOrShortcut);
// The index-th popup of a menu bar (the second is the outline pane's context menu).
QMenu* PopupAt(QMenuBar* bar, int index);
// The first action with this command id in a menu, menu bar or toolbar, searching submenus.
QAction* FindCommandAction(QWidget* menuOrBar, int commandId);
// The key of an accelerator entry.
QKeySequence AcceleratorKey(const res::Accelerator& accel);
