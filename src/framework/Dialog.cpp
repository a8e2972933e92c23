/*
 * Builds a Qt dialog from a resource template and runs it through overridable hooks. The
 * constructor calls Build, which measures the font, has MakeControl turn each template entry into
 * a child widget and then fits the dialog to its texts. On the first show, OnInitDialog loads the
 * controls through DoDataExchange(false). A button click goes to the command map first, then to
 * OnOK, OnCancel, OnHelp or OnButton. OnOK saves through DoDataExchange(true) and ends the dialog
 * unless that refuses. Controls are reached by id through controls_, while fitPlaces_ keeps the
 * template places for fitting again later.
 */
#include "Dialog.h"

#include "DialogFit.h"
#include "MainWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSlider>

namespace {

// Names of dynamic properties set on the controls. AddString reads the sorted mark back and
// eventFilter the want-return mark; ReplaceControl hands the id and the template index on to the
// new widget.
const char* const kControlIdProp = "controlId";
const char* const kTemplateIndexProp = "templateIndex";
const char* const kSortedProp = "sorted";
const char* const kWantReturnProp = "wantReturn";

// True when the text has a mnemonic ("&x"), not counting a doubled "&&".
bool HasMnemonic(const QString& text) {
    // Stops one short of the end, so a trailing "&" is no mnemonic. A doubled one is stepped over
    // as a pair: in "A&&&B" the first two are skipped and the third, before "B", counts.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] != QLatin1Char('&'))
                return true;
            ++i;
        }
    }
    return false;
}

// Decides which kinds can become the buddy of a label before them. It goes by kind alone, so a
// disabled or hidden edit still takes its label.
bool TakesFocus(const res::ControlTemplate& c) {
    switch (c.kind) {
    case res::ControlKind::Label:
    case res::ControlKind::GroupBox:
    case res::ControlKind::Icon:
    case res::ControlKind::Frame:
        return false;
    default:
        return true;
    }
}

} // namespace

Dialog::Dialog(int templateId, QWidget* parent) : Dialog(res::Dialog(templateId), parent) {
    // Stored again after the delegated constructor, because Build returns before setting it when
    // there is no template.
    templateId_ = templateId;
}

Dialog::Dialog(const res::DialogTemplate* tmpl, QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Build(tmpl);
}

QFont Dialog::TemplateFont(const char* name, int pointSize) {
    const QString family = QString::fromUtf8(name ? name : "");
    QFont font = QApplication::font();
    // An empty name counts as the system font too. With a desktop font of 9 points, a template
    // asking for 10 gets 9 * 10 / 8 = 11.25. A font sized in pixels reports a point size of -1 and
    // is left unscaled.
    if (family.isEmpty() || family == QLatin1String("MS Sans Serif") ||
        family == QLatin1String("MS Shell Dlg") || family == QLatin1String("MS Shell Dlg 2")) {
        // The system dialog font: the desktop's own, scaled when the template asks for
        // another size than 8 points.
        if (pointSize > 0 && pointSize != 8 && font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * pointSize / 8.0);
        return font;
    }
    // A font named by the template is taken at exactly the template's size, without the scaling
    // above.
    font.setFamily(family);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

// The order matters: the font has to be set before it is measured, and the base units have to be
// known before MakeControl places anything. Without a template the dialog stays empty.
void Dialog::Build(const res::DialogTemplate* tmpl) {
    if (!tmpl)
        return;
    templateId_ = tmpl->id;
    setProperty("dialogId", tmpl->id);
    setObjectName(QStringLiteral("dlg%1").arg(tmpl->id));
    setWindowTitle(QString::fromUtf8(tmpl->caption ? tmpl->caption : ""));
    setFont(TemplateFont(tmpl->fontName, tmpl->fontSize));

    const QFontMetrics fm(font());
    const int alphabet = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average letter width, rounded to the nearest pixel by adding half of 52: an alphabet 350
    // pixels wide gives 376 / 52 = 7. The lower bound of 1 keeps a font without usable metrics
    // from giving a zero unit.
    baseX_ = std::max(1, (alphabet + 26) / 52);
    baseY_ = std::max(1, fm.height());

    // Has to be set before the loop, and the loop has to go by reference: MakeControl works out a
    // control's index from its address within this table.
    templateControls_ = tmpl->controls;
    QWidget* pendingLabel = nullptr;
    QButtonGroup* radioGroup = nullptr;
    QList<QLabel*> labels;
    QList<QGroupBox*> groups;
    for (const res::ControlTemplate& c : tmpl->controls) {
        QWidget* w = MakeControl(c, pendingLabel, radioGroup);
        if (!w)
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            labels.append(l);
        if (auto* g = qobject_cast<QGroupBox*>(w))
            groups.append(g);
    }
    // Waits until all controls exist, since a label gets its buddy when a later control is made. A
    // plain-text QLabel without a buddy would show its "&" as a character, so the marks are taken
    // out here.
    for (QLabel* l : labels) {
        if (!l->buddy() && l->textFormat() != Qt::RichText && l->pixmap().isNull())
            l->setText(WithoutMnemonics(l->text()));
    }
    // Puts the group boxes beneath their siblings, so that a box listed after the controls it
    // surrounds does not cover them.
    for (QGroupBox* g : groups)
        g->lower();
    // The unfitted size is kept, because showEvent fits again starting from it.
    templateSize_ = QSize(UnitsToPixelsX(tmpl->cx), UnitsToPixelsY(tmpl->cy));
    fittedSize_ = FitControlsToTexts(fitPlaces_, templateSize_);
    setFixedSize(fittedSize_);
    // A modal frame: a title, nothing to size, and a close button only with a system menu.
    if (!(tmpl->style & res::kDlgResizable) && !(tmpl->style & res::kDlgChild)) {
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (tmpl->style & res::kDlgSysMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        setWindowFlags(flags);
    }
}

// Makes one child widget, owned by the dialog, and records it for lookup and fitting. The two
// reference parameters carry state from one control to the next: the label still waiting for its
// buddy and the radio group still open. Returns null for a kind the switch does not know.
QWidget* Dialog::MakeControl(const res::ControlTemplate& c, QWidget*& pendingLabel,
                             QButtonGroup*& radioGroup) {
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    QWidget* w = nullptr;
    bool fixedHeight = false;

    // A control that starts a group ends the radio group before it.
    if (c.style & res::kGroup)
        radioGroup = nullptr;

    switch (c.kind) {
    case res::ControlKind::Label: {
        auto* l = new QLabel(text, this);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setAlignment(((c.style & res::kCenter) ? Qt::AlignHCenter : Qt::AlignLeft) |
                        Qt::AlignTop);
        w = l;
        break;
    }
    case res::ControlKind::GroupBox:
        w = new QGroupBox(text, this);
        break;
    case res::ControlKind::Edit: {
        auto* e = new QLineEdit(text, this);
        if (c.style & res::kPassword)
            e->setEchoMode(QLineEdit::Password);
        if (c.style & res::kReadOnly)
            e->setReadOnly(true);
        // The pattern takes digits alone, without a sign, and also an empty field. The edit owns
        // the validator.
        if (c.style & res::kNumber)
            e->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
        // The choice can be asked back with KeepsTypingInsideField, which is how ReplaceControl
        // passes it to a new field.
        if (!(c.style & res::kAutoHScroll))
            KeepTypingInsideField(e);
        w = e;
        break;
    }
    case res::ControlKind::MultiLineEdit: {
        auto* e = new QPlainTextEdit(text, this);
        e->setTabChangesFocus(true);
        e->setReadOnly(c.style & res::kReadOnly);
        // Without sideways scrolling the lines wrap at the edit's edge; there is no length limit.
        e->setLineWrapMode((c.style & res::kAutoHScroll) ? QPlainTextEdit::NoWrap
                                                          : QPlainTextEdit::WidgetWidth);
        e->setProperty(kWantReturnProp, bool(c.style & res::kWantReturn));
        // Lets eventFilter see Enter before the edit turns it into a new line.
        e->installEventFilter(this);
        w = e;
        break;
    }
    case res::ControlKind::PushButton:
    case res::ControlKind::DefaultPushButton: {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(true);
        if (c.kind == res::ControlKind::DefaultPushButton)
            b->setDefault(true);
        const int id = c.id;
        // The id is captured by value, since the reference to the template entry ends with this
        // call.
        connect(b, &QPushButton::clicked, this, [this, id] { ButtonClicked(id); });
        w = b;
        break;
    }
    case res::ControlKind::CheckBox:
        w = new QCheckBox(text, this);
        break;
    case res::ControlKind::RadioButton: {
        auto* r = new QRadioButton(text, this);
        // The first radio button after a group start opens a new QButtonGroup. Without separate
        // groups, Qt would treat all radio buttons of the dialog as one exclusive set, as they
        // share a parent.
        if (!radioGroup) {
            radioGroup = new QButtonGroup(this);
            radioGroup->setExclusive(true);
        }
        radioGroup->addButton(r);
        w = r;
        break;
    }
    case res::ControlKind::ComboBox:
    case res::ControlKind::DropDownList: {
        auto* box = new QComboBox(this);
        box->setEditable(c.kind == res::ControlKind::ComboBox);
        if (box->isEditable()) {
            // Keeps Enter in the field from adding the typed text to the list.
            box->setInsertPolicy(QComboBox::NoInsert);
            if (!(c.style & res::kAutoHScroll))
                KeepTypingInsideField(box->lineEdit());
        }
        box->setProperty(kSortedProp, bool(c.style & res::kSort));
        fixedHeight = true; // the template's height includes the drop-down list
        w = box;
        break;
    }
    case res::ControlKind::ListBox: {
        auto* list = new QListWidget(this);
        list->setSelectionMode((c.style & res::kMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                             : QAbstractItemView::SingleSelection);
        list->setSortingEnabled(c.style & res::kSort);
        w = list;
        break;
    }
    case res::ControlKind::Slider: {
        // The shape decides the direction: taller than wide is vertical, and a square one is
        // horizontal.
        auto* s = new QSlider(c.cy > c.cx ? Qt::Vertical : Qt::Horizontal, this);
        s->setTickPosition(QSlider::TicksBelow);
        w = s;
        break;
    }
    case res::ControlKind::Icon: {
        auto* l = new QLabel(this);
        // The control's text names its picture; without one, the program icon.
        for (const QString& icon : {QString::fromUtf8(c.text ? c.text : ""),
                                   QStringLiteral(":/icons/albumora.png"),
                                   QStringLiteral(":/icons/128.png")}) {
            // A text that is not a resource path is passed over, and the first picture that exists
            // wins. When none exists the label stays empty.
            if (!icon.startsWith(QLatin1String(":/")))
                continue;
            if (QFile::exists(icon)) {
                l->setPixmap(
                    QPixmap(icon).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                break;
            }
        }
        w = l;
        break;
    }
    case res::ControlKind::Frame: {
        auto* f = new QFrame(this);
        f->setFrameStyle(QFrame::Box | QFrame::Sunken);
        w = f;
        break;
    }
    }
    if (!w)
        return nullptr;

    w->setProperty(kControlIdProp, c.id);
    // Holds only while c is an element of templateControls_ itself; a copy of the entry would give
    // a meaningless difference.
    w->setProperty(kTemplateIndexProp, int(&c - templateControls_.data()));
    // Controls with id -1 cannot be looked up. When an id occurs twice, the first control keeps
    // the entry in controls_, though the second is still made and shown.
    if (c.id != -1) {
        w->setObjectName(QStringLiteral("ctl%1").arg(c.id));
        if (!controls_.contains(c.id))
            controls_.insert(c.id, w);
    }
    int height = UnitsToPixelsY(c.cy);
    // Caps the height at that of the closed box: with 100 pixels from the template and a hint of
    // 24, the box gets 24.
    if (fixedHeight)
        height = std::min(height, w->sizeHint().height());
    if (c.kind == res::ControlKind::Icon)
        w->setGeometry(UnitsToPixelsX(c.x), UnitsToPixelsY(c.y), 32, 32);
    else
        w->setGeometry(UnitsToPixelsX(c.x), UnitsToPixelsY(c.y), UnitsToPixelsX(c.cx), height);
    // The hidden mark comes from the style, as the widget itself is hidden a few steps later.
    fitPlaces_.push_back({w, c.kind, w->geometry(), bool(c.style & res::kHidden)});
    if (c.style & res::kDisabled)
        w->setEnabled(false);
    if (c.style & res::kHidden)
        w->hide();

    // A label with a mnemonic waits for the next control that takes focus, so its key leads there.
    // Icons, frames and labels without a mnemonic in between do not end the wait; another label
    // with one takes over. The cast is sound because pendingLabel is set for labels alone.
    if (c.kind == res::ControlKind::Label && HasMnemonic(text)) {
        pendingLabel = w;
    } else if (TakesFocus(c) && pendingLabel) {
        static_cast<QLabel*>(pendingLabel)->setBuddy(w);
        pendingLabel = nullptr;
    }
    return w;
}

QWidget* Dialog::Control(int id) const {
    if (id == -1)
        return nullptr;
    return controls_.value(id, nullptr);
}

// Reports a control that is absent or of the wrong class, naming what was found instead. qFatal
// ends the program, so callers need no path for going on afterwards.
void Dialog::MissingControl(int id, const char* className) const {
    QWidget* w = Control(id);
    qFatal("Dialog %d has no %s with id %d (%s)", templateId_, className, id,
           w ? w->metaObject()->className() : "no control");
}

// Puts another widget in a control's place and takes ownership of it. The old widget is deleted,
// so pointers to it must not be used afterwards. Its text, list items and signal connections are
// not carried over. A null replacement, or the control itself, changes nothing.
QWidget* Dialog::ReplaceControl(int id, QWidget* replacement) {
    QWidget* old = ControlAs(id);
    if (!replacement || replacement == old)
        return old;
    replacement->setParent(this);
    replacement->setFont(old->font());
    replacement->setGeometry(old->geometry());
    replacement->setProperty(kControlIdProp, id);
    replacement->setProperty(kTemplateIndexProp, old->property(kTemplateIndexProp));
    replacement->setObjectName(old->objectName());
    replacement->setEnabled(old->isEnabled());
    // Asks isHidden, not isVisible: before the dialog is shown no child is visible, and every
    // replacement would end up hidden.
    replacement->setVisible(!old->isHidden());
    // The same place among the children (the first control takes the focus) and in the
    // tab order.
    replacement->stackUnder(old);
    QWidget::setTabOrder(old, replacement);
    // Buddies, the lookup table and the fitting places all have to move to the new widget before
    // the old one is deleted, or they would lose it or point at freed memory.
    for (QLabel* l : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == old)
            l->setBuddy(replacement);
    controls_.insert(id, replacement);
    for (FitPlace& p : fitPlaces_)
        if (p.widget == old)
            p.widget = replacement;
    // A field keeps its template's choice of sideways scrolling.
    auto fieldOf = [](QWidget* w) -> QLineEdit* {
        if (auto* box = qobject_cast<QComboBox*>(w))
            return box->lineEdit();
        return qobject_cast<QLineEdit*>(w);
    };
    if (QLineEdit* was = fieldOf(old); KeepsTypingInsideField(was))
        KeepTypingInsideField(fieldOf(replacement));
    delete old;
    return replacement;
}

// Gives a dialog without a parent the main window as its owner. The flags are passed along because
// setParent would otherwise reset them, and Qt::Dialog keeps it a window of its own. Returns the
// value given to EndDialog.
int Dialog::DoModal() {
    if (!parentWidget()) {
        if (QWidget* owner = AfxGetMainWnd(); owner && owner != this)
            setParent(owner, windowFlags() | Qt::Dialog);
    }
    return exec();
}

// Calls QDialog::done directly and so does not come back through accept or reject. OnOK ends with
// 1 and OnCancel with 2; as both are nonzero, a caller has to compare with 1 and not merely test
// for truth.
void Dialog::EndDialog(int result) {
    QDialog::done(result);
}

// An override that has set the focus itself returns false; true lets showEvent focus the first
// suitable control.
bool Dialog::OnInitDialog() {
    DoDataExchange(false);
    return true;
}

// The argument gives the direction: false fills the controls, true takes their values. Returning
// false on the way out makes OnOK keep the dialog open.
bool Dialog::DoDataExchange(bool) {
    return true;
}

void Dialog::OnOK() {
    if (!DoDataExchange(true))
        return; // refused: the dialog stays open
    EndDialog(1);
}

void Dialog::OnCancel() {
    EndDialog(2);
}

// Receives the ids of buttons that neither the command map nor the fixed cases of ButtonClicked
// took.
void Dialog::OnButton(int) {}

void Dialog::OnHelp() {}

void Dialog::accept() {
    OnOK();
}

// QDialog calls this for Escape and for closing the window, so both end in OnCancel, as the Cancel
// button does. An override of OnCancel must end with EndDialog, since calling reject would lead
// back to it.
void Dialog::reject() {
    OnCancel();
}

void Dialog::ButtonClicked(int id) {
    // The command map comes first, so a handler registered for 1 or 2 runs in place of OnOK or
    // OnCancel.
    if (OnCmdMsg(id, nullptr))
        return;
    switch (id) {
    case 1:
        OnOK();
        break;
    case 2:
        OnCancel();
        break;
    case kIdHelp:
        OnHelp();
        break;
    default:
        OnButton(id);
        break;
    }
}

void Dialog::showEvent(QShowEvent* event) {
    if (!initialised_) {
        // Set before the hooks run, so the setup happens once even when the dialog is hidden and
        // shown again. Centring comes before OnInitDialog, which leaves an override free to move
        // the dialog.
        initialised_ = true;
        CentreOverOwner();
        const bool focusFirst = OnInitDialog();
        // Texts the dialog has put in its controls get their room as the template's do.
        if (const QSize size = FitControlsToTexts(fitPlaces_, templateSize_); size != fittedSize_) {
            fittedSize_ = size;
            // Equal limits mean the size is still fixed, as setFixedSize sets both.
            if (minimumSize() == maximumSize()) {
                setFixedSize(size);
                CentreOverOwner();
            } else {
                // A dialog that sizes itself keeps its place and size, but not below this.
                setMinimumSize(size);
            }
        }
        if (focusFirst) {
            // Goes through the direct children in child order, so a control nested in another
            // widget is not considered.
            for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (w->isEnabled() && !w->isHidden() && (w->focusPolicy() & Qt::TabFocus) &&
                    !qobject_cast<QLabel*>(w)) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
    }
    QDialog::showEvent(event);
}

void Dialog::CentreOverOwner() {
    if (!isWindow())
        return; // a page inside a sheet: the sheet places it
    CentreWindowOverOwner(this);
}

// Centres on the parent's top-level window, or on the main window when there is no parent. If that
// owner is absent, hidden or the window itself, the primary screen's free area serves. An owner at
// (100, 100) sized 800 by 600 has its centre at (499, 399), so a 300 by 200 window goes to (349,
// 299).
void CentreWindowOverOwner(QWidget* window) {
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : AfxGetMainWnd();
    QRect area;
    if (owner && owner != window && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center().x() - window->width() / 2,
                     area.center().y() - window->height() / 2);
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        OnHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    // A multi-line edit without "want return" leaves Enter to the default button.
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QPlainTextEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (edit && !edit->property(kWantReturnProp).toBool() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ControlModifier)) {
            // With no default button that is enabled and visible, Enter is still swallowed and
            // adds no line. Ctrl+Enter is not caught here and goes on to the edit.
            for (QPushButton* b : findChildren<QPushButton*>()) {
                if (b->isDefault() && b->isEnabled() && b->isVisible()) {
                    b->click();
                    return true;
                }
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString Dialog::ControlText(int id) const {
    return WidgetText(ControlAs(id));
}

void Dialog::SetControlText(int id, const QString& text) {
    SetWidgetText(ControlAs(id), text);
}

bool Dialog::IsChecked(int id) const {
    return ControlAs<QAbstractButton>(id)->isChecked();
}

void Dialog::SetChecked(int id, bool on) {
    ControlAs<QAbstractButton>(id)->setChecked(on);
}

void Dialog::EnableControl(int id, bool on) {
    ControlAs(id)->setEnabled(on);
}

// Returns the first checked id in the range, or 0 when none is checked. The ids are walked by
// number, so the buttons have to be numbered without gaps.
int Dialog::CheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id) {
        if (IsChecked(id))
            return id;
    }
    return 0;
}

void Dialog::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id) {
        auto* b = ControlAs<QAbstractButton>(id);
        QButtonGroup* group = b->group();
        const bool exclusive = group && group->exclusive();
        // An exclusive group refuses to uncheck its checked button, so the rule is lifted for each
        // change. That lets a checkId outside the range clear them all.
        if (exclusive)
            group->setExclusive(false);
        b->setChecked(id == checkId);
        if (exclusive)
            group->setExclusive(true);
    }
}

// Selects the whole text along with the focus, so that typing replaces it.
void Dialog::GotoControl(int id) {
    QWidget* w = ControlAs(id);
    w->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    else if (auto* box = qobject_cast<QComboBox*>(w); box && box->lineEdit())
        box->lineEdit()->selectAll();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        pe->selectAll();
}

void Dialog::AddString(int id, const QString& text) {
    QWidget* w = ControlAs(id);
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        list->addItem(text);
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        if (!box->property(kSortedProp).toBool()) {
            box->addItem(text);
            return;
        }
        // Finds the place behind the last entry that sorts before or equal, ignoring case: "pear"
        // added to "apple", "Pear" goes to index 2. This relies on the entries being in order
        // already. A list box needs no such search, as it sorts by itself.
        int at = 0;
        while (at < box->count() && box->itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
            ++at;
        box->insertItem(at, text);
    } else {
        MissingControl(id, "list or combo box");
    }
}

// Gives one text for any supported kind: the current row for a list, the value as digits for a
// slider. Null, an unsupported kind or a list without a current row gives an empty text.
QString WidgetText(const QWidget* w) {
    if (!w)
        return {};
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* pe = qobject_cast<const QPlainTextEdit*>(w))
        return pe->toPlainText();
    if (auto* box = qobject_cast<const QComboBox*>(w))
        return box->currentText();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    if (auto* list = qobject_cast<const QListWidget*>(w))
        return list->currentItem() ? list->currentItem()->text() : QString();
    if (auto* s = qobject_cast<const QSlider*>(w))
        return QString::number(s->value());
    return {};
}

void SetWidgetText(QWidget* w, const QString& text) {
    if (!w)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
        pe->setPlainText(text);
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        // A box that cannot be edited takes a text only from its list. For an unknown one findText
        // gives -1, which leaves nothing selected.
        if (box->isEditable())
            box->setEditText(text);
        else
            box->setCurrentIndex(box->findText(text));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        const auto found = list->findItems(text, Qt::MatchExactly);
        list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    } else if (auto* s = qobject_cast<QSlider*>(w)) {
        // A text that is not a number becomes 0, and the slider then holds the value within its
        // own range.
        s->setValue(text.toInt());
    }
}
