#pragma once
// The main window's splitter: the outline pane on the left, the picture pane on the right.
// Commands are offered to each pane in turn, so a pane's command works whichever pane has the
// focus. The divider can also be moved from the keyboard (Move Split).

#include "CommandTarget.h"

#include <QList>
#include <QSplitter>

class CPaneSplitter : public QSplitter, public CommandTarget {
    Q_OBJECT
public:
    explicit CPaneSplitter(QWidget* parent = nullptr);
    ~CPaneSplitter() override;

    // The panes, in column order; each is also a command target.
    void AddPane(QWidget* pane, CommandTarget* target);
    QWidget* Pane(int column) const;

    bool OnCmdMsg(int id, CmdUI* ui) override;

    int PaneClientWidth(int column) const;
    void SetColumnWidths(int outline, int picture);
    bool FocusInPane(int column) const;
    void ActivateNextPane(bool previous);
    int ActivePane() const { return active_; }
    // The outline pane's width the last time both panes showed; 0 before they ever did.
    int KeptOutlineWidth() const { return keptOutlineWidth_; }

    // Keyboard tracking of the divider: arrows move it, Enter keeps it, Escape puts it back.
    void StartTracking();
    bool IsTracking() const { return tracking_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusChanged(QWidget* old, QWidget* now);
    void StopTracking(bool keep);
    void MoveDividerTo(int left);
    int ColumnOf(const QWidget* w) const;

    QList<QWidget*> panes_;
    QList<CommandTarget*> targets_;
    int active_ = -1;
    bool tracking_ = false;
    QList<int> savedSizes_;
    int keptOutlineWidth_ = 0;
};
