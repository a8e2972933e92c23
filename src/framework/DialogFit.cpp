/*
 * Widens or heightens a dialog's controls until their texts fit, then shifts their neighbours so
 * that the template's arrangement survives; separately, it limits what a user types into a line
 * edit to what the field can show. FitControlsToTexts builds a Layout from the template places,
 * lets it grow and settle, applies the resulting rectangles to the widgets and returns the dialog
 * size they require. Sizes are measured with each widget's own font and style, so both must be set
 * beforehand. KeepTypingInsideField puts a FieldValidator in front of the validator the edit
 * already has; the two share the edit's previous text through a dynamic property.
 */
#include "DialogFit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QValidator>

#include <algorithm>
#include <cmath>

namespace {

using K = res::ControlKind;

// Room beyond the measured text, for the rounding of a scaled font's glyphs.
constexpr int kSlack = 2;
// A label this many dialog-unit lines high (eight units each) or more wraps its text.
constexpr int kMultiLineUnits = 16;

// Measures in floating point and rounds up, so a fractional advance such as 41.2 counts as 42
// pixels and the last glyph is not cut.
int TextWidth(const QWidget* w, const QString& shown) {
    return int(std::ceil(QFontMetricsF(w->font()).horizontalAdvance(shown)));
}

// Describes the button to its style at the template's size rather than its current geometry. The
// default flags are carried over because a style may reserve extra room for a default button's
// frame.
QStyleOptionButton ButtonOption(const QAbstractButton* b, const QSize& size) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.rect = QRect(QPoint(0, 0), size);
    opt.text = b->text();
    if (auto* push = qobject_cast<const QPushButton*>(b)) {
        if (push->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
    }
    return opt;
}

// The size a control needs at its place for the whole of its text; the place's own size when
// it fits or has no text.
QSize NeededSize(const FitPlace& p, const QRect& place, int lineHeight) {
    QWidget* w = p.widget;
    QSize need = place.size();
    if (!w)
        return need;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // A picture or an empty label has no text to measure and keeps its template size.
        if (!label->pixmap().isNull() || label->text().isEmpty())
            return need;
        const QMargins frame = label->contentsMargins();
        const int across = frame.left() + frame.right() + 2 * label->margin();
        const int down = frame.top() + frame.bottom() + 2 * label->margin();
        // Only a label with a buddy draws a mnemonic; another shows its text as it is.
        const QString text = label->buddy() ? WithoutMnemonics(label->text()) : label->text();
        // With a line height of 13 the threshold is 16 * 13 / 8 = 26 pixels: a label 13 pixels
        // high grows in width, one 26 high keeps its width, wraps and grows in height.
        const bool multiLine =
            text.contains(QLatin1Char('\n')) || place.height() >= kMultiLineUnits * lineHeight / 8;
        if (!multiLine) {
            need.setWidth(std::max(need.width(), TextWidth(label, text) + across + kSlack));
            return need;
        }
        // At least one pixel, so that a very narrow label still gives a usable rectangle to wrap
        // in. The height of 1 << 20 below leaves the wrapped text practically unlimited downwards.
        const int room = std::max(1, place.width() - across - kSlack);
        const QRect wrapped = label->fontMetrics().boundingRect(
            QRect(0, 0, room, 1 << 20), int(label->alignment()) | Qt::TextWordWrap, text);
        need.setHeight(std::max(need.height(), wrapped.height() + down));
        return need;
    }
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (button && !button->text().isEmpty()) {
        const QStyleOptionButton opt = ButtonOption(button, place.size());
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        int padding = 0;
        if (qobject_cast<QCheckBox*>(w)) {
            contents = QStyle::SE_CheckBoxContents;
        } else if (qobject_cast<QRadioButton*>(w)) {
            contents = QStyle::SE_RadioButtonContents;
        } else {
            // Clear of the button's bevel, as the style pads its own buttons.
            padding = w->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, w);
        }
        // What the style takes for itself, such as the check mark and its gap, is the place's
        // width less the contents' width. A check box 80 wide with 60 for contents has 20 around
        // it; a text of 75 then needs 75 + 20 + 0 + 2 = 97.
        const QRect room = w->style()->subElementRect(contents, &opt, w);
        const int around = place.width() - room.width();
        need.setWidth(std::max(need.width(), TextWidth(button, WithoutMnemonics(button->text())) +
                                                 around + padding + kSlack));
        return need;
    }
    if (auto* group = qobject_cast<QGroupBox*>(w); group && !group->title().isEmpty()) {
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.rect = QRect(QPoint(0, 0), place.size());
        opt.text = group->title();
        opt.lineWidth = 1;
        opt.textAlignment = group->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        // The style tells where the title starts. With a left indent of 9 and a text of 100 the
        // group needs 9 * 2 + 100 + 2 = 120 pixels.
        const QRect title =
            w->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, w);
        const int text = TextWidth(group, WithoutMnemonics(group->title()));
        // The title keeps its indent on both sides.
        need.setWidth(std::max(need.width(), std::max(title.left(), 0) * 2 + text + kSlack));
        return need;
    }
    return need;
}

bool IsContainer(K kind) {
    return kind == K::GroupBox || kind == K::Frame;
}

// One control during the layout. After construction only "now" changes; "was" stays the reference
// for gaps and margins. The parent is an index into the same vector, -1 for none, and boxes that
// are not solid neither move nor push.
struct Box {
    QRect was; // the template's place
    QRect now;
    int parent = -1;
    bool solid = false;
};

// Works on rectangles only and touches no widget's geometry. Box i belongs to places[i], and the
// vector is held by reference, so it must outlive the layout. Grow has to run before the results
// are read.
class Layout {
public:
    explicit Layout(const std::vector<FitPlace>& places) : places_(places) {
        boxes_.resize(places.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            boxes_[i].was = boxes_[i].now = places[i].place;
            boxes_[i].solid = places[i].widget && !places[i].hidden && places[i].place.isValid();
        }
        // Each control's parent is the smallest group or frame around it in the template.
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            if (!boxes_[i].solid)
                continue;
            long long best = -1;
            for (std::size_t j = 0; j < boxes_.size(); ++j) {
                if (i == j || !boxes_[j].solid || !IsContainer(places[j].kind))
                    continue;
                const QRect& outer = boxes_[j].was;
                // Of two identical rectangles only the earlier one may be the parent. Without this
                // each would become the other's parent, and the walk in Inside would never end.
                if (!outer.contains(boxes_[i].was) || (outer == boxes_[i].was && j > i))
                    continue;
                const long long area = 1LL * outer.width() * outer.height();
                if (best < 0 || area < best) {
                    best = area;
                    boxes_[i].parent = int(j);
                }
            }
        }
    }

    // Enlarges every control that needs it before any is pushed, so that collisions are judged
    // with the full text sizes. The top left corner stays; growth goes right and down.
    void Grow(int lineHeight) {
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            if (!boxes_[i].solid)
                continue;
            const QSize need = NeededSize(places_[i], boxes_[i].was, lineHeight);
            if (need.width() > boxes_[i].now.width() || need.height() > boxes_[i].now.height()) {
                boxes_[i].now.setSize(need.expandedTo(boxes_[i].now.size()));
                work_.push_back(int(i));
            }
        }
        Settle();
    }

    // QRect::right() is the last pixel inside. In a template 200 wide, a control ending at 189 has
    // a margin of 200 - 1 - 189 = 10; if it now ends at 219, the dialog becomes 219 + 1 + 10 = 230
    // wide. Controls reaching past the template's edge don't count towards the margin, and the
    // size never shrinks.
    QSize DialogSize(QSize templateSize) const {
        // The template's narrowest margins at the right and the bottom stay.
        int right = templateSize.width(), bottom = templateSize.height();
        for (const Box& b : boxes_) {
            if (!b.solid)
                continue;
            if (b.was.right() < templateSize.width())
                right = std::min(right, templateSize.width() - 1 - b.was.right());
            if (b.was.bottom() < templateSize.height())
                bottom = std::min(bottom, templateSize.height() - 1 - b.was.bottom());
        }
        QSize size = templateSize;
        for (const Box& b : boxes_) {
            if (!b.solid || b.now == b.was)
                continue;
            size = size.expandedTo(QSize(b.now.right() + 1 + right, b.now.bottom() + 1 + bottom));
        }
        return size;
    }

    const QRect& Place(std::size_t i) const { return boxes_[i].now; }
    bool Moved(std::size_t i) const { return boxes_[i].now != boxes_[i].was; }

private:
    // True at any depth of nesting, not just for the direct parent.
    bool Inside(int inner, int outer) const {
        for (int p = boxes_[inner].parent; p >= 0; p = boxes_[p].parent)
            if (p == outer)
                return true;
        return false;
    }

    // Takes everything nested in the box along by the same offset, so a group's interior keeps its
    // arrangement. Each moved box is queued, since it may now hit something else or stick out of
    // its parent.
    void Move(int i, QPoint by) {
        boxes_[i].now.translate(by);
        work_.push_back(i);
        for (std::size_t j = 0; j < boxes_.size(); ++j) {
            if (boxes_[j].solid && Inside(int(j), i)) {
                boxes_[j].now.translate(by);
                work_.push_back(int(j));
            }
        }
    }

    // Pushes second away from first, the way the template separates them.
    void PushApart(int first, int second) {
        const QRect& a = boxes_[first].was;
        const QRect& b = boxes_[second].was;
        const QRect& na = boxes_[first].now;
        const QRect& nb = boxes_[second].now;
        // -1 means that the template doesn't separate the two on that axis. Example: first ended
        // at 49 and second began at 60, a distance of 11; if first now ends at 69 and second still
        // begins at 60, dx = 69 + 11 - 60 = 20 and second moves to 80.
        int dx = -1, dy = -1;
        if (b.left() > a.right())
            dx = na.right() + (b.left() - a.right()) - nb.left();
        if (b.top() > a.bottom())
            dy = na.bottom() + (b.top() - a.bottom()) - nb.top();
        // When either direction would restore the distance, the shorter push wins. Offsets are
        // always positive, so boxes move only right or down.
        if (dx > 0 && (dy <= 0 || dx <= dy))
            Move(second, QPoint(dx, 0));
        else if (dy > 0)
            Move(second, QPoint(0, dy));
    }

    // Handles queued boxes until none is left: each first stretches its parent, then is checked
    // against all the others. Changed boxes are queued again, so effects spread outwards.
    void Settle() {
        int guard = 0;
        // The guard ends the loop after a fixed number of steps even if pushes keep causing new
        // ones; the places reached by then are used.
        while (!work_.empty() && ++guard < 100000) {
            const int a = work_.back();
            work_.pop_back();
            // A group keeps what it holds inside, with the template's margins.
            if (const int p = boxes_[a].parent; p >= 0) {
                Box& outer = boxes_[p];
                const int right = std::max(0, outer.was.right() - boxes_[a].was.right());
                const int bottom = std::max(0, outer.was.bottom() - boxes_[a].was.bottom());
                bool grew = false;
                if (boxes_[a].now.right() + right > outer.now.right()) {
                    outer.now.setRight(boxes_[a].now.right() + right);
                    grew = true;
                }
                if (boxes_[a].now.bottom() + bottom > outer.now.bottom()) {
                    outer.now.setBottom(boxes_[a].now.bottom() + bottom);
                    grew = true;
                }
                // The enlarged group may in turn outgrow its own parent or run into its
                // neighbours.
                if (grew)
                    work_.push_back(p);
            }
            for (std::size_t j = 0; j < boxes_.size(); ++j) {
                const int b = int(j);
                // A group and what it holds overlap by design and must not push each other.
                if (b == a || !boxes_[b].solid || Inside(a, b) || Inside(b, a))
                    continue;
                // Controls that already overlapped in the template are left so. For the rest at
                // least one axis separates them, which PushApart relies on.
                if (boxes_[a].was.intersects(boxes_[b].was) ||
                    !boxes_[a].now.intersects(boxes_[b].now))
                    continue;
                const QRect& ta = boxes_[a].was;
                const QRect& tb = boxes_[b].was;
                // The box further right or down in the template is the one that gives way,
                // whichever of the two was taken from the queue.
                if (tb.left() > ta.right() || tb.top() > ta.bottom())
                    PushApart(a, b);
                else
                    PushApart(b, a);
            }
        }
    }

    const std::vector<FitPlace>& places_;
    std::vector<Box> boxes_;
    // Indices of boxes whose rectangle changed and whose surroundings are still to be checked; an
    // index may be in it more than once.
    std::vector<int> work_;
};

// The width a line edit shows its text in without scrolling it.
int FieldRoom(const QLineEdit* edit) {
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    // Contents 100 wide without text margins leave 100 - 4 - 1 - 1 = 94 pixels for text.
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    room = room.marginsRemoved(edit->textMargins());
    // The edit's own inner margin on each side, and the cursor after the last letter.
    return room.width() - 2 * 2 - 1 - 1;
}

// A password field is measured by its mask character, since that is what it draws.
bool FitsField(const QLineEdit* edit, const QString& text) {
    QString shown = text;
    if (edit->echoMode() == QLineEdit::Password)
        shown.fill(
            QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit)));
    return QFontMetricsF(edit->font()).horizontalAdvance(shown) <= FieldRoom(edit);
}

// Name of the property holding the edit's text as of its last change; the validator compares new
// input with it.
const char* const kTextBeforeProp = "textBeforeEdit";

// Takes of what is typed or pasted as much as the field shows; what it is given otherwise it
// keeps whole. Another validator (digits only) may come first.
class FieldValidator : public QValidator {
public:
    // The edit owns this validator as its QObject parent. The first validator is only pointed to
    // and must live as long as this one is in use.
    FieldValidator(QLineEdit* edit, const QValidator* first)
        : QValidator(edit), edit_(edit), first_(first) {}

    State validate(QString& input, int& pos) const override {
        State state = Acceptable;
        if (first_) {
            // The first validator may change the input and the cursor itself; the width is checked
            // on what it leaves.
            state = first_->validate(input, pos);
            if (state == Invalid)
                return state;
        }
        // Text the program puts in leaves the field unmodified.
        if (!edit_->isModified() || FitsField(edit_, input))
            return state;
        // Validation runs before textChanged is emitted, so the property still holds the text from
        // before this keystroke or paste.
        const QString before = edit_->property(kTextBeforeProp).toString();
        if (input.size() <= before.size())
            return state; // nothing added: a deletion or a replacement as long
        // What was typed or pasted ends at the cursor; its last letters go until it fits.
        const int start = std::max(0, pos - int(input.size() - before.size()));
        // Example: "abcd" becomes "abXYZcd" with the cursor at 5. Three letters were added, so
        // start is 2; Z goes first, then Y, then X, while "ab" and "cd" are never touched.
        while (pos > start && !FitsField(edit_, input)) {
            --pos;
            input.remove(pos, 1);
        }
        // Text that is still too wide and longer than before is Invalid, which makes the line edit
        // refuse the change.
        return FitsField(edit_, input) || input.size() <= before.size() ? state : Invalid;
    }

private:
    QLineEdit* edit_;
    const QValidator* first_;
};

} // namespace

// Drops single ampersands and turns a doubled one into one: "Save && E&xit" gives "Save & Exit". A
// lone ampersand at the end disappears too.
QString WithoutMnemonics(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// Entries without a widget are allowed and skipped; with no widget at all the template size comes
// back unchanged. The first widget's font sets the line height for judging all labels.
QSize FitControlsToTexts(const std::vector<FitPlace>& places, QSize templateSize) {
    if (places.empty())
        return templateSize;
    QWidget* any = nullptr;
    for (const FitPlace& p : places)
        if (p.widget && !any)
            any = p.widget;
    if (!any)
        return templateSize;
    const int lineHeight = QFontMetrics(any->font()).height();
    Layout layout(places);
    layout.Grow(lineHeight);
    // Starts from the template places, not from current geometry, so a widget moved elsewhere is
    // put back. Hidden controls are left alone.
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].widget && !places[i].hidden &&
            places[i].widget->geometry() != layout.Place(i))
            places[i].widget->setGeometry(layout.Place(i));
    }
    return layout.DialogSize(templateSize);
}

// Does nothing on null or when called again for the same edit; otherwise the validator would wrap
// another of its own kind. The cast is dynamic_cast because FieldValidator has no Q_OBJECT macro
// for qobject_cast to use.
void KeepTypingInsideField(QLineEdit* edit) {
    if (!edit || dynamic_cast<const FieldValidator*>(edit->validator()))
        return;
    auto* validator = new FieldValidator(edit, edit->validator());
    // The present text must be stored first, as textChanged reports only later changes. With the
    // validator as the connection's context, the updates stop when it is destroyed.
    edit->setProperty(kTextBeforeProp, edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, validator,
                     [edit](const QString& text) { edit->setProperty(kTextBeforeProp, text); });
    edit->setValidator(validator);
}

// False for null, and also once a different validator has been set on the edit.
bool KeepsTypingInsideField(const QLineEdit* edit) {
    return edit && dynamic_cast<const FieldValidator*>(edit->validator());
}
