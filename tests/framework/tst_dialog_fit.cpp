// Every dialog and property page of the program shows the whole of every control's text, at
// the desktop's font and a larger one; the run's device pixel ratio comes from the test's
// environment (QT_SCALE_FACTOR), so the same table runs at 1, 1.5 and 2.
#include "Dialog.h"
#include "Ids.h"
#include "PropertySheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using K = res::ControlKind;

// The text as drawn: a mnemonic's "&" is not shown, "&&" shows one "&".
QString Shown(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // The bounds test comes first, so a single "&" at the very end is dropped without
            // reading past the text. "R&&D" gives "R&D": one "&" is added and ++i steps over the
            // second. "&Next" gives "Next".
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                out += QLatin1Char('&'), ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The width of a text as drawn; only a label with a buddy draws a mnemonic.
int Advance(const QWidget* w, const QString& text) {
    // The cast gives null for anything but a QLabel, so buttons, titles and line edits are
    // measured with their mnemonics taken out. A label without a buddy is measured as it stands:
    // "A&B" counts three characters there and two elsewhere.
    auto* label = qobject_cast<const QLabel*>(w);
    const QString drawn = label && !label->buddy() ? text : Shown(text);
    // Rounded up, so a text 40.2 pixels wide counts as 41 and does not pass in a room of 40.
    return int(std::ceil(QFontMetricsF(w->font()).horizontalAdvance(drawn)));
}

int LineHeight(const QWidget* w) {
    return int(std::ceil(QFontMetricsF(w->font()).height()));
}

QStyleOptionButton ButtonOption(const QAbstractButton* b) {
    // initFrom copies only what any widget has, such as its state, rectangle and font metrics. The
    // text and the default-button features are added by hand because a style may set aside room
    // for a default button's frame; without them the contents rectangle could come out larger than
    // the real one.
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    if (auto* push = qobject_cast<const QPushButton*>(b)) {
        if (push->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
    }
    return opt;
}

// What does not fit of one control's text, or empty when all of it shows.
QString TextFault(const res::ControlTemplate& c, QWidget* w) {
    // A fault is named by the template's text, but the measuring below uses the widget's own text,
    // which the dialog's start-up may have changed.
    const QString name = QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.text));
    const QRect inside = w->rect();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QRect room = label->contentsRect();
        const QString text = label->text();
        // A label 8 units high is held to one line. One of 16 units or more, or one with a line
        // break in its text, may wrap and is judged by the size of the wrapped block.
        const bool multiLine =
            text.contains(QLatin1Char('\n')) || c.cy >= 2 * 8; // two lines of eight dialog units
        if (!multiLine) {
            if (Advance(label, text) > room.width() || LineHeight(label) > room.height())
                return QStringLiteral("%1 needs %2x%3, has %4x%5")
                    .arg(name)
                    .arg(Advance(label, text))
                    .arg(LineHeight(label))
                    .arg(room.width())
                    .arg(room.height());
            return {};
        }
        // The rectangle is as wide as the label and far taller than any text here, so only the
        // width makes lines break. Lines break between words, so a single word wider than the
        // label makes the block wider than the room; that is why the width is tested along with
        // the height.
        const QRect need = label->fontMetrics().boundingRect(
            QRect(0, 0, room.width(), 100000), int(label->alignment()) | Qt::TextWordWrap,
            label->buddy() ? Shown(text) : text);
        if (need.height() > room.height() || need.width() > room.width())
            return QStringLiteral("%1 wraps to %2x%3, has %4x%5")
                .arg(name)
                .arg(need.width())
                .arg(need.height())
                .arg(room.width())
                .arg(room.height());
        return {};
    }
    if (auto* push = qobject_cast<QPushButton*>(w)) {
        const QStyleOptionButton opt = ButtonOption(push);
        // The style tells how much is left for the text inside the button's border, so the
        // button's full size is not taken as its room.
        const QRect room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, push);
        if (Advance(push, push->text()) > room.width() || LineHeight(push) > room.height())
            return QStringLiteral("%1 needs %2, has %3x%4")
                .arg(name)
                .arg(Advance(push, push->text()))
                .arg(room.width())
                .arg(room.height());
        return {};
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        // Both classes derive from QAbstractButton, so the static cast holds. The radio flag then
        // picks the pair of style elements to ask for, the text's place and the indicator's.
        auto* b = static_cast<QAbstractButton*>(w);
        const bool radio = qobject_cast<QRadioButton*>(w);
        const QStyleOptionButton opt = ButtonOption(b);
        const QRect room = b->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
        const QRect indicator = b->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, b);
        if (!inside.contains(indicator))
            return QStringLiteral("%1: indicator outside").arg(name);
        if (Advance(b, b->text()) > room.width() || LineHeight(b) > room.height() ||
            !inside.contains(room.adjusted(0, 0, -1, -1).intersected(inside)))
            return QStringLiteral("%1 needs %2x%3 beside the indicator, has %4x%5")
                .arg(name)
                .arg(Advance(b, b->text()))
                .arg(LineHeight(b))
                .arg(room.width())
                .arg(room.height());
        return {};
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (group->title().isEmpty())
            return {};
        // initFrom knows nothing of a group box, so the title, its alignment and the parts to lay
        // out are filled in here; the style places the title from them.
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.lineWidth = 1;
        opt.textAlignment = group->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                           QStyle::SC_GroupBoxLabel, group);
        if (label.width() < Advance(group, group->title()) || !inside.contains(label))
            return QStringLiteral("%1: title %2 wide at %3, box %4 wide")
                .arg(name)
                .arg(Advance(group, group->title()))
                .arg(label.x())
                .arg(inside.width());
        return {};
    }
    // Edits, lists and the other classes have no fixed text to measure, so they pass here. The
    // table test types into the editable fields instead.
    return {};
}

// Owns what Build makes. Members are destroyed last to first, so a page goes before the sheet it
// was added to; a page that is a child of the sheet then takes itself off its parent and is not
// deleted twice. The sheet is null for a dialog that stands alone.
struct Built {
    std::unique_ptr<PropertySheet> sheet;
    std::unique_ptr<Dialog> dialog;
    Dialog* Get() const { return dialog.get(); }
};

// A page is built inside a sheet, as the settings are; any other template stands alone.
Built Build(const res::DialogTemplate& t) {
    Built b;
    if (t.style & res::kDlgChild) {
        // The raw pointer is kept because the unique_ptr holds the page as a Dialog, while AddPage
        // is given the PropertyPage itself.
        auto* page = new PropertyPage(t.id);
        b.dialog.reset(page);
        b.sheet = std::make_unique<PropertySheet>(QStringLiteral("Settings"));
        b.sheet->AddPage(page);
    } else {
        b.dialog = std::make_unique<Dialog>(t.id);
    }
    return b;
}

QRect TemplatePlace(const Dialog& d, const res::ControlTemplate& c, const QWidget* w) {
    // Each of the four numbers is converted by itself, so the right edge is the sum of two
    // converted values and not the conversion of x + cx. Expected places have to be worked out
    // this way to match to the pixel.
    QRect r(d.UnitsToPixelsX(c.x), d.UnitsToPixelsY(c.y), d.UnitsToPixelsX(c.cx),
            d.UnitsToPixelsY(c.cy));
    // The template's height counts the opened list, so a combo box of 60 units is expected to be
    // only as high as its size hint. A height already below the hint is kept.
    if (qobject_cast<const QComboBox*>(w))
        r.setHeight(std::min(r.height(), w->sizeHint().height())); // the list drops below
    // An icon is expected to be 32 by 32 pixels at every font; the cx and cy of its template entry
    // are not used.
    if (c.kind == K::Icon)
        r.setSize(QSize(32, 32));
    return r;
}

// The dialog's controls in the order of its template.
QList<QWidget*> InTemplateOrder(const Dialog& d) {
    QList<QWidget*> controls;
    // Only direct children that carry a templateIndex count. Widgets inside a control, such as the
    // line edit of a combo box, would otherwise shift the pairing with the template.
    for (QWidget* w : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->property("templateIndex").isValid())
            controls << w;
    // The order of a widget's children changes when one is raised or replaced, so the index
    // decides and not the order in which they are found.
    std::sort(controls.begin(), controls.end(), [](const QWidget* a, const QWidget* b) {
        return a->property("templateIndex").toInt() < b->property("templateIndex").toInt();
    });
    return controls;
}

// 200 characters typed into a line edit, as a user types them.
const QString kLongTyping = QString(QStringLiteral("Wide words and more ")).repeated(10);

} // namespace

// The table test walks the program's own templates at two font sizes. The other tests build small
// templates of their own, with sizes chosen so that growing, staying put or refusing letters can
// be checked control by control.
class TestDialogFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The run's scale is the one its environment asks for.
        const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
        // An unset or empty variable stands for a scale of 1; "1.5" must give a ratio of 1.5. A
        // value that is not a number turns into 0 and fails the comparison.
        const double expected = scale.isEmpty() ? 1.0 : scale.toDouble();
        QWidget probe;
        QCOMPARE(probe.devicePixelRatioF(), expected);
        // Kept before any test changes the font. If the comparison above fails, this line is not
        // reached, but Qt Test then runs none of the test functions either.
        desktopFont = QApplication::font();
    }
    // Runs after each row, also after one that failed and returned early, so an enlarged font does
    // not reach the next row.
    void cleanup() { QApplication::setFont(desktopFont); }

    void everyControlShowsItsWholeText_data() {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<double>("fontScale");
        // Gives two rows for each template. The id is part of the row's name, so two dialogs with
        // the same caption can still be told apart in the output.
        for (const res::DialogTemplate& t : res::AllDialogs()) {
            for (double scale : {1.0, 1.5}) {
                const QString row = QStringLiteral("%1 %2 at %3x font")
                                        .arg(t.id)
                                        .arg(QString::fromUtf8(t.caption))
                                        .arg(scale);
                QTest::newRow(row.toUtf8().constData()) << t.id << scale;
            }
        }
    }
    void everyControlShowsItsWholeText() {
        QFETCH(int, templateId);
        QFETCH(double, fontScale);
        QFont font = desktopFont;
        font.setPointSizeF(desktopFont.pointSizeF() * fontScale);
        // Must come before Build, because a dialog takes its pixel sizes from the font in force
        // when it is made. The size is worked out from desktopFont and not from the current font,
        // so 10 points give 15 at the larger scale on any row.
        QApplication::setFont(font);
        const res::DialogTemplate& t = *res::Dialog(templateId);
        Built built = Build(t);
        Dialog& d = *built.Get();
        // Shown as the user sees it: the dialog's own start-up runs first.
        QWidget* window = built.sheet ? static_cast<QWidget*>(built.sheet.get()) : &d;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, 30000));
        // Read after the window is shown, so it is the size that start-up left. Control geometry
        // is relative to the dialog, hence the origin at (0, 0), also for a page inside a sheet.
        const QRect client(QPoint(0, 0), d.size());

        // Faults are gathered and reported together at the end, so one run lists all that is wrong
        // with a dialog and not just the first control.
        QStringList faults;
        struct Placed {
            const res::ControlTemplate* c;
            QWidget* w;
            QRect was;
        };
        std::vector<Placed> placed;
        const QList<QWidget*> controls = InTemplateOrder(d);
        // The loop below pairs widgets and template entries by position alone, and controls.at()
        // must not run past the list, so the counts have to agree first.
        QCOMPARE(controls.size(), qsizetype(t.controls.size()));
        int index = 0;
        for (const res::ControlTemplate& c : t.controls) {
            QWidget* w = controls.at(index++);
            QCOMPARE(w->property("controlId").toInt(), c.id);
            // Entries with id -1 share that id, so they cannot be looked up one by one; position
            // is all that ties them to their widgets.
            if (c.id != -1)
                QCOMPARE(d.Control(c.id), w);
            // Stored before hidden controls are skipped, so the list has one entry for each
            // template entry. The later loops test kHidden themselves.
            placed.push_back({&c, w, TemplatePlace(d, c, w)});
            if (c.style & res::kHidden)
                continue;
            // Moved only right or down, never made smaller, and inside the dialog.
            const QRect now = w->geometry();
            const QRect was = placed.back().was;
            if (now.x() < was.x() || now.y() < was.y() || now.width() < was.width() ||
                now.height() < was.height())
                faults << QStringLiteral(
                              "\"%1\" moved or shrank from (%2,%3 %4x%5) to (%6,%7 %8x%9)")
                              .arg(QString::fromUtf8(c.text))
                              .arg(was.x())
                              .arg(was.y())
                              .arg(was.width())
                              .arg(was.height())
                              .arg(now.x())
                              .arg(now.y())
                              .arg(now.width())
                              .arg(now.height());
            if (!client.contains(now) && c.kind != K::ComboBox && c.kind != K::DropDownList)
                faults << QStringLiteral("\"%1\" reaches outside the dialog")
                              .arg(QString::fromUtf8(c.text));
            if (const QString fault = TextFault(c, w); !fault.isEmpty())
                faults << fault;
        }
        // No two controls overlap that the template keeps apart.
        for (std::size_t i = 0; i < placed.size(); ++i) {
            // Starting at i + 1 looks at each pair once and never compares a control with itself.
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                const Placed& a = placed[i];
                const Placed& b = placed[j];
                if ((a.c->style | b.c->style) & res::kHidden)
                    continue;
                // Controls that already overlap in the template, such as a group box and the
                // buttons inside it, are meant to and are passed over.
                if (a.was.intersects(b.was))
                    continue;
                // Rectangles intersect only when they share a pixel: one that covers x 0 to 9 and
                // one that starts at 10 may touch without a fault.
                if (a.w->geometry().intersects(b.w->geometry()))
                    faults << QStringLiteral("\"%1\" overlaps \"%2\"")
                                  .arg(QString::fromUtf8(a.c->text), QString::fromUtf8(b.c->text));
            }
        }

        // Single-line fields scroll sideways only where the template says so; multi-line
        // fields take any length.
        for (const Placed& p : placed) {
            // Hidden, read-only and disabled fields take no typing, so an empty result there would
            // say nothing about scrolling.
            if (p.c->style & (res::kHidden | res::kReadOnly | res::kDisabled))
                continue;
            // For a combo box without an editable field lineEdit() is null; edit then stays null,
            // the cast to QPlainTextEdit fails too, and the control is passed over.
            QLineEdit* edit = qobject_cast<QLineEdit*>(p.w);
            if (auto* box = qobject_cast<QComboBox*>(p.w))
                edit = box->lineEdit();
            if (edit) {
                edit->clear();
                // Typed key by key and not set as a whole, because a field that does not scroll
                // refuses single letters as they are typed; text set by the program is kept whole.
                QTest::keyClicks(edit, kLongTyping);
                const bool scrolls = p.c->style & res::kAutoHScroll;
                if (scrolls && edit->text() != kLongTyping)
                    faults << QStringLiteral("control %1 kept %2 of %3 characters")
                                  .arg(p.c->id)
                                  .arg(edit->text().size())
                                  .arg(kLongTyping.size());
                // Such a field must take some letters but not all: at least 3, fewer than 200, and
                // no wider than its room. The lower bound catches a field that refuses everything.
                if (!scrolls) {
                    QStyleOptionFrame opt;
                    opt.initFrom(edit);
                    opt.rect = edit->rect();
                    // A line edit without a frame gets a line width of 0, so the style does not
                    // take a frame off the room that is there.
                    opt.lineWidth =
                        edit->hasFrame()
                            ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit)
                            : 0;
                    const QRect room =
                        edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
                    // Letters that do not fit are refused; a narrower one later may still fit.
                    if (edit->text().size() < 3 || edit->text().size() >= kLongTyping.size() ||
                        Advance(edit, edit->text()) > room.width())
                        faults << QStringLiteral("control %1 holds \"%2\", %3 wide in %4")
                                      .arg(p.c->id)
                                      .arg(edit->text())
                                      .arg(Advance(edit, edit->text()))
                                      .arg(room.width());
                }
            } else if (auto* multi = qobject_cast<QPlainTextEdit*>(p.w)) {
                multi->clear();
                QTest::keyClicks(multi, kLongTyping);
                // Puts the large insert after the typed text, so the result can be compared with
                // one plain sum: 200 characters typed and 70000 inserted, 70200 in all.
                multi->moveCursor(QTextCursor::End);
                multi->insertPlainText(QString(70000, QLatin1Char('x')));
                if (multi->toPlainText() != kLongTyping + QString(70000, QLatin1Char('x')))
                    faults << QStringLiteral("control %1 kept %2 characters")
                                  .arg(p.c->id)
                                  .arg(multi->toPlainText().size());
            }
        }
        if (!faults.isEmpty())
            QFAIL(qPrintable(faults.join(QStringLiteral("\n   "))));
    }

    // A control that grows moves what it would cover and nothing else; the dialog grows to
    // hold it.
    void growingMovesOnlyWhatItWouldCover() {
        // The gaps matter. The check box ends at 7 + 40 = 47 and "Next" starts at 50, so 3 units
        // must be kept; the note ends at 24 + 16 = 40 and "Below" starts at 44, so 4 units must be
        // kept. "Apart" starts at 100, clear of both.
        const res::ControlTemplate controls[] = {
            {K::CheckBox, 1001, "A check box whose words are far too many for it", 7, 7, 40, 10,
             res::kNone},
            {K::PushButton, 1002, "&Next", 50, 6, 40, 14, res::kNone},
            {K::Label, 1003,
             "A long note that takes more lines than its place has room for, and more, and "
             "more, and yet more of them",
             7, 24, 83, 8 * 2, res::kNone},
            {K::PushButton, 1004, "&Below", 7, 44, 40, 14, res::kNone},
            {K::PushButton, 1005, "&Apart", 100, 44, 30, 14, res::kNone},
        };
        const res::DialogTemplate t = {150, "Grow", 140, 64, "MS Sans Serif", 8, controls};
        Dialog d(&t);
        auto place = [&](int i) {
            const res::ControlTemplate& c = controls[i];
            return QRect(d.UnitsToPixelsX(c.x), d.UnitsToPixelsY(c.y), d.UnitsToPixelsX(c.cx),
                         d.UnitsToPixelsY(c.cy));
        };
        QWidget* check = d.Control(1001);
        QWidget* next = d.Control(1002);
        QWidget* note = d.Control(1003);
        QWidget* below = d.Control(1004);
        QWidget* apart = d.Control(1005);
        // The check box grows right and keeps its place and height.
        QCOMPARE(check->pos(), place(0).topLeft());
        QCOMPARE(check->height(), place(0).height());
        QVERIFY(check->width() > place(0).width());
        // The button beside it moves right, keeping the template's gap, on its own row.
        QCOMPARE(next->x() - check->geometry().right(), place(1).x() - place(0).right());
        QCOMPARE(next->y(), place(1).y());
        QCOMPARE(next->size(), place(1).size());
        // The note grows down and keeps its width; the button below it moves down.
        QCOMPARE(note->geometry().topLeft(), place(2).topLeft());
        QCOMPARE(note->width(), place(2).width());
        QVERIFY(note->height() > place(2).height());
        // QRect::bottom() is one less than top plus height. The same offset stands on both sides,
        // so the gaps compare exactly.
        QCOMPARE(below->y() - note->geometry().bottom(), place(3).y() - place(2).bottom());
        QCOMPARE(below->x(), place(3).x());
        // A control clear of both stays where the template puts it.
        QCOMPARE(apart->geometry(), place(4));
        // The dialog holds them all.
        for (QWidget* w : {check, next, note, below, apart})
            QVERIFY(QRect(QPoint(0, 0), d.size()).contains(w->geometry()));
        // Both directions have to grow: the check box pushes its row past the template's 140
        // units, and the note pushes the button below it past the 64.
        QVERIFY(d.width() > d.UnitsToPixelsX(t.cx));
        QVERIFY(d.height() > d.UnitsToPixelsY(t.cy));
    }

    // What fits already is left exactly where the template puts it, and so is the dialog.
    void whatFitsStaysWhereTheTemplatePutsIt() {
        const res::ControlTemplate controls[] = {
            {K::Label, -1, "&Name:", 7, 7, 60, 8, res::kNone},
            {K::Edit, 1000, "", 70, 5, 100, 12, res::kAutoHScroll},
            {K::GroupBox, -1, "Look", 7, 22, 170, 40, res::kNone},
            {K::RadioButton, 1001, "&Up", 14, 32, 80, 10, res::kGroup},
            {K::DefaultPushButton, 1, "OK", 120, 66, 50, 14, res::kNone},
        };
        const res::DialogTemplate t = {150, "Fits", 180, 84, "MS Sans Serif", 8, controls};
        Dialog d(&t);
        // Counts along with the widgets, which come in template order, so controls[i] is the entry
        // each one was made from. The table has no combo box or icon, so the plain conversion is
        // the whole expected place.
        int i = 0;
        for (QWidget* w : InTemplateOrder(d)) {
            const res::ControlTemplate& c = controls[i++];
            QRect r(d.UnitsToPixelsX(c.x), d.UnitsToPixelsY(c.y), d.UnitsToPixelsX(c.cx),
                    d.UnitsToPixelsY(c.cy));
            QCOMPARE(w->geometry(), r);
        }
        QCOMPARE(d.size(), QSize(d.UnitsToPixelsX(t.cx), d.UnitsToPixelsY(t.cy)));
    }

    // A field of the dialog's own class in the place of a template field keeps the
    // template's choice of sideways scrolling.
    void aReplacedFieldKeepsItsScrolling() {
        // The two entries differ only in id, row and kAutoHScroll, so any difference in what the
        // fields accept comes from that style.
        const res::ControlTemplate controls[] = {
            {K::ComboBox, 1001, "", 7, 7, 80, 60, res::kNone},
            {K::ComboBox, 1002, "", 7, 27, 80, 60, res::kAutoHScroll},
        };
        const res::DialogTemplate t = {150, "Fields", 100, 50, "MS Sans Serif", 8, controls};
        // The using-declaration makes ReplaceControl callable from the test, which is not a member
        // of the dialog.
        struct Own : Dialog {
            explicit Own(const res::DialogTemplate* t) : Dialog(t) {}
            using Dialog::ReplaceControl;
        } d(&t);
        for (int id : {1001, 1002}) {
            auto* box = new QComboBox;
            // A combo box has a line edit only once it is editable, so this comes before the box
            // is handed over and the scrolling rule can reach the field.
            box->setEditable(true);
            QCOMPARE(d.ReplaceControl(id, box), box);
        }
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d, 30000));
        auto* fixed = d.ControlAs<QComboBox>(1001);
        auto* scrolling = d.ControlAs<QComboBox>(1002);
        QTest::keyClicks(fixed->lineEdit(), kLongTyping);
        QTest::keyClicks(scrolling->lineEdit(), kLongTyping);
        QVERIFY(fixed->currentText().size() > 3);
        QVERIFY(fixed->currentText().size() < kLongTyping.size());
        QCOMPARE(scrolling->currentText(), kLongTyping);
        // What the program puts in is kept whole, and typing at its end takes nothing more.
        fixed->setEditText(kLongTyping);
        QCOMPARE(fixed->currentText(), kLongTyping);
        // Moves the cursor to the end without selecting. With the text selected, typing would
        // replace it and not try to add to it.
        fixed->lineEdit()->end(false);
        QTest::keyClicks(fixed->lineEdit(), QStringLiteral("xyz"));
        QCOMPARE(fixed->currentText(), kLongTyping);
        // Deleting is always possible.
        QTest::keyClick(fixed->lineEdit(), Qt::Key_Backspace);
        // The 199 characters left are still far wider than the field, so a change that makes the
        // text shorter must pass even when the result does not fit.
        QCOMPARE(fixed->currentText(), kLongTyping.chopped(1));
    }

private:
    // Set once in initTestCase. It is the base for each row's font size and what cleanup goes back
    // to, so no test may change it.
    QFont desktopFont;
};

QTEST_MAIN(TestDialogFit)
#include "tst_dialog_fit.moc"
