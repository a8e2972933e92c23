#pragma once
// A property sheet: a modal dialog with one tab per page and the buttons OK, Cancel, Apply and
// Help. Each page is a dialog built from a child template. A page is initialised the first
// time its tab is chosen; leaving it reads its controls back and may be refused, and then the
// tab does not change and the sheet stays open.

#include "CommandTarget.h"
#include "Dialog.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QPushButton;
class QStackedWidget;
class QTabBar;

// The Apply button's id.
constexpr int kIdApplyNow = 0x3021;

class PropertyPage : public Dialog {
    Q_OBJECT
public:
    // A page on this child template; its tab shows the template's caption.
    explicit PropertyPage(int templateId);

    QString TabCaption() const { return caption_; }
    // Whether the sheet offers its Help button while this page shows.
    bool HasHelp() const { return hasHelp_; }
    void SetHasHelp(bool on) { hasHelp_ = on; }
    bool IsInitialised() const { return initialisedOnce_; }

    // The page becomes the active one; false refuses (the previous page stays).
    virtual bool OnSetActive() { return true; }
    // The user leaves the page, or presses OK while it shows: reads the controls back.
    // Returning false keeps the page showing and the sheet open.
    virtual bool OnKillActive();
    // The help context F1 opens on this page: the template's context.
    virtual int HelpContext() const;

protected:
    // F1 on the page opens its help.
    void OnHelp() override;
    // Enter and Escape belong to the sheet's OK and Cancel.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString caption_;
    bool hasHelp_ = true;
    bool initialisedOnce_ = false;
};

class PropertySheet : public QDialog, public CommandTarget {
    Q_OBJECT
public:
    // The page shown first is selectPage.
    explicit PropertySheet(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);
    ~PropertySheet() override;

    // Adds a page as the next tab; the sheet does not own it (it must outlive the sheet's run).
    void AddPage(PropertyPage* page);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* GetPage(int index) const;
    PropertyPage* GetActivePage() const { return GetPage(active_); }
    int GetActiveIndex() const { return active_; }
    // Changes the tab as the user would: the page left reads its controls back first and may
    // refuse, and then nothing changes. True when the page is now active.
    bool SetActivePage(int index);

    // The sheet's buttons: ids::IDOK, ids::IDCANCEL, kIdApplyNow and kIdHelp; null when removed.
    QPushButton* Button(int id) const;
    void RemoveApplyButton();
    void RemoveHelpButton();
    QTabBar* TabBar() const { return tabs_; }

    // Runs the sheet modally over its owner (the main window when none is given).
    // Returns ids::IDOK or ids::IDCANCEL.
    virtual int DoModal();

protected:
    // Called once before the sheet first shows: centres it and shows the first page.
    virtual bool OnInitDialog();
    // OK: the active page reads its controls back; a refusal keeps the sheet open.
    virtual void OnOK();
    virtual void OnCancel();

    void accept() override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CentreOverOwner();
    void TabChosen(int index);
    void UpdateHelpButton();
    void StepPage(int step);

    QTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QList<QPointer<PropertyPage>> pages_; // a page may go before the sheet (a member of it)
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* help_ = nullptr;
    int active_ = -1;
    int selectPage_ = 0;
    bool switching_ = false;
    bool initialised_ = false;
};
