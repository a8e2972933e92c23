/*
 * Keeps the page list, the tab bar and the widget stack in step, with active_ as the index that
 * decides which page is current. A tab click is first undone and then queued, after which it takes
 * the same route as keyboard stepping: SetActivePage, where the page being left and the page being
 * entered can each refuse. Code that moves the tab bar itself sets switching_ around the call, so
 * that TabChosen ignores the resulting signal. Pages need adding before the first show, which
 * picks the starting page.
 */
#include "PropertySheet.h"

#include "Ids.h"
#include "MainWindow.h"
#include "Shell.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

PropertyPage::PropertyPage(int templateId) : Dialog(templateId) {
    if (const res::DialogTemplate* t = res::Dialog(templateId))
        caption_ = QString::fromUtf8(t->caption ? t->caption : "");
    // A child of the sheet, placed by the sheet's layout, never by the dialog's own centring.
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_Moved);
}

bool PropertyPage::OnKillActive() {
    return DoDataExchange(true);
}

int PropertyPage::HelpContext() const {
    return ids::HelpContextOfDialog(TemplateId());
}

void PropertyPage::OnHelp() {
    OpenHelp(HelpContext());
}

void PropertyPage::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter arrives with KeypadModifier set, so a test for no modifiers alone would
    // miss it.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
                  event->key() == Qt::Key_Enter)) {
        // An ignored key event travels up the parent widgets until it reaches
        // PropertySheet::keyPressEvent.
        event->ignore(); // on to the sheet
        return;
    }
    Dialog::keyPressEvent(event);
}

void PropertyPage::showEvent(QShowEvent* event) {
    // The sheet asks OnKillActive only of pages with this flag, so a page that was never shown is
    // not read back.
    initialisedOnce_ = true;
    Dialog::showEvent(event);
}

PropertySheet::PropertySheet(const QString& caption, QWidget* parent, int selectPage)
    : QDialog(parent), selectPage_(selectPage) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("sheetTabs"));
    tabs_->setDrawBase(true);
    tabs_->setExpanding(false);
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("sheetPages"));
    stack_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);

    auto makeButton = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setProperty("controlId", id);
        b->setObjectName(QStringLiteral("ctl%1").arg(id));
        b->setAutoDefault(true);
        return b;
    };
    ok_ = makeButton(ids::IDOK, tr("OK"));
    ok_->setDefault(true);
    cancel_ = makeButton(ids::IDCANCEL, tr("Cancel"));
    apply_ = makeButton(kIdApplyNow, tr("&Apply"));
    apply_->setEnabled(false);
    help_ = makeButton(kIdHelp, tr("Help"));
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (PropertyPage* page = GetActivePage())
            page->OnKillActive();
    });
    connect(help_, &QPushButton::clicked, this, [this] {
        if (PropertyPage* page = GetActivePage())
            OpenHelp(page->HelpContext());
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {ok_, cancel_, apply_, help_})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(tabs_);
    layout->addWidget(stack_, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The sheet takes the layout's size hint and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(tabs_, &QTabBar::currentChanged, this, &PropertySheet::TabChosen);

    // The keys of the desktop's tabbed dialogs step through the pages.
    const QKeySequence next[] = {QKeySequence(Qt::CTRL | Qt::Key_Tab),
                                 QKeySequence(Qt::CTRL | Qt::Key_PageDown)};
    // Shift turns Tab into Backtab on some platforms, so both spellings are registered.
    const QKeySequence previous[] = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                     QKeySequence(Qt::CTRL | Qt::Key_PageUp)};
    for (const QKeySequence& key : next)
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] { StepPage(1); });
    for (const QKeySequence& key : previous)
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] { StepPage(-1); });
}

PropertySheet::~PropertySheet() {
    // The pages belong to whoever made them: let go of them before the stack is deleted.
    disconnect(tabs_, nullptr, this, nullptr);
    for (const QPointer<PropertyPage>& page : pages_) {
        // A page deleted earlier reads as null here, and one since moved to another parent is left
        // alone.
        if (page && page->parentWidget() == stack_) {
            stack_->removeWidget(page);
            page->setParent(nullptr);
        }
    }
}

// Position in pages_ is also the tab index, so both must grow together. The stack becomes the
// page's parent, which the destructor undoes.
void PropertySheet::AddPage(PropertyPage* page) {
    if (!page)
        return;
    pages_.append(page);
    stack_->addWidget(page);
    // The first tab added to an empty bar becomes current and emits currentChanged, which must not
    // count as a user's choice.
    switching_ = true;
    tabs_->addTab(page->TabCaption());
    switching_ = false;
}

// Gives null for an index out of range and for a page already deleted; active_ starts at -1, so
// there is no active page before the first show.
PropertyPage* PropertySheet::GetPage(int index) const {
    return index >= 0 && index < pages_.size() ? pages_.at(index) : nullptr;
}

QPushButton* PropertySheet::Button(int id) const {
    switch (id) {
    case ids::IDOK:
        return ok_;
    case ids::IDCANCEL:
        return cancel_;
    case kIdApplyNow:
        return apply_;
    case kIdHelp:
        return help_;
    default:
        return nullptr;
    }
}

void PropertySheet::RemoveApplyButton() {
    delete apply_;
    // Button() then reports null for this id, and a second call deletes null, which does nothing.
    apply_ = nullptr;
}

void PropertySheet::RemoveHelpButton() {
    delete help_;
    help_ = nullptr;
}

// Nothing is committed until both pages agree. If the next page refuses, the current one has
// already read its controls back but stays active.
bool PropertySheet::SetActivePage(int index) {
    PropertyPage* next = GetPage(index);
    if (!next)
        return false;
    if (index == active_)
        return true;
    if (PropertyPage* current = GetActivePage(); current && current->IsInitialised()) {
        if (!current->OnKillActive()) {
            switching_ = true;
            tabs_->setCurrentIndex(active_);
            switching_ = false;
            return false;
        }
    }
    // During this call active_ still names the page being left, so GetActivePage() does not yet
    // return the new one.
    if (!next->OnSetActive()) {
        switching_ = true;
        tabs_->setCurrentIndex(active_);
        switching_ = false;
        return false;
    }
    active_ = index;
    switching_ = true;
    tabs_->setCurrentIndex(index);
    switching_ = false;
    stack_->setCurrentWidget(next);
    UpdateHelpButton();
    return true;
}

void PropertySheet::TabChosen(int index) {
    if (switching_)
        return;
    // The tab stays where it was until the page being left lets go; that page may ask the
    // user something first, which is done once the tab bar has finished with the click.
    switching_ = true;
    tabs_->setCurrentIndex(active_);
    switching_ = false;
    // The queued call runs from the event loop with this sheet as its context, so it is dropped if
    // the sheet is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, index] { SetActivePage(index); }, Qt::QueuedConnection);
}

void PropertySheet::StepPage(int step) {
    const int count = GetPageCount();
    // Adding count keeps the remainder from going negative: with 3 pages, stepping back from 0
    // gives (0 - 1 + 3) % 3 = 2, and stepping on from 2 gives 6 % 3 = 0.
    if (count > 1)
        SetActivePage((active_ + step + count) % count);
}

void PropertySheet::UpdateHelpButton() {
    if (help_)
        help_->setEnabled(GetActivePage() && GetActivePage()->HasHelp());
}

int PropertySheet::DoModal() {
    if (!parentWidget()) {
        // Passing the window flags keeps the sheet a separate window; setParent without them would
        // embed it in the owner.
        if (QWidget* owner = AfxGetMainWnd(); owner && owner != this)
            setParent(owner, windowFlags() | Qt::Dialog);
    }
    return exec();
}

bool PropertySheet::OnInitDialog() {
    CentreOverOwner();
    // An unusable selectPage falls back to the first page: 5 in a sheet of three gives 0. With no
    // pages at all, active_ stays -1.
    const int first = GetPage(selectPage_) ? selectPage_ : 0;
    if (PropertyPage* page = GetPage(first)) {
        active_ = first;
        switching_ = true;
        tabs_->setCurrentIndex(first);
        switching_ = false;
        stack_->setCurrentWidget(page);
        page->OnSetActive();
    }
    UpdateHelpButton();
    return true;
}

// Only the active page is read here, since the others were read when the user left them.
void PropertySheet::OnOK() {
    if (PropertyPage* page = GetActivePage(); page && page->IsInitialised()) {
        if (!page->OnKillActive())
            return; // refused: the sheet stays open on that page
    }
    done(ids::IDOK);
}

void PropertySheet::OnCancel() {
    done(ids::IDCANCEL);
}

// QDialog would finish with its own Accepted code; going through OnOK makes exec() return
// ids::IDOK and lets the page refuse.
void PropertySheet::accept() {
    OnOK();
}

// Escape and the window's close button arrive here through QDialog, so they end like the Cancel
// button.
void PropertySheet::reject() {
    OnCancel();
}

void PropertySheet::showEvent(QShowEvent* event) {
    // A dialog can be shown more than once, for instance after being hidden, but its set-up must
    // run only the first time.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void PropertySheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        if (PropertyPage* page = GetActivePage())
            OpenHelp(page->HelpContext());
        return;
    }
    QDialog::keyPressEvent(event);
}

void PropertySheet::CentreOverOwner() {
    // The size must be settled first, because the centred position depends on it.
    adjustSize();
    CentreWindowOverOwner(this);
}
