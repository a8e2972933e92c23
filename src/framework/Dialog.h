#pragma once
// A modal dialog built from a dialog template: one Qt widget per control, placed in dialog
// units converted with the dialog font's metrics, each findable by its control id. The
// dialog is also a command target, so button clicks can be handled through its command map.

#include "CommandTarget.h"
#include "DialogFit.h"
#include "Resources.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

class QButtonGroup;
class QFont;

// Standard button ids of dialogs and message boxes.
constexpr int kIdHelp = 9;

class Dialog : public QDialog, public CommandTarget {
    Q_OBJECT
public:
    // The template with this id; an unknown id gives an empty dialog.
    explicit Dialog(int templateId, QWidget* parent = nullptr);
    // An explicit template (it must outlive the dialog's construction only).
    explicit Dialog(const res::DialogTemplate* tmpl, QWidget* parent = nullptr);

    // Runs the dialog modally over its owner (the main window when none is given).
    // Returns ids::IDOK, ids::IDCANCEL or the code passed to EndDialog.
    int DoModal();
    void EndDialog(int result);

    int TemplateId() const { return templateId_; }
    // Any control by id; nullptr when none. Static controls without an id (-1) are not found.
    QWidget* Control(int id) const;
    template <class W> W* ControlAs(int id) const { return qobject_cast<W*>(Control(id)); }

    // Dialog units to pixels with this dialog's font.
    int UnitsToPixelsX(int x) const { return (x * baseX_ + 2) / 4; }
    int UnitsToPixelsY(int y) const { return (y * baseY_ + 4) / 8; }
    int BaseUnitX() const { return baseX_; }
    int BaseUnitY() const { return baseY_; }

    // Control helpers for the exchange of values.
    QString ControlText(int id) const;
    void SetControlText(int id, const QString& text);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool on);
    void EnableControl(int id, bool on);
    // Radio buttons: the checked one among first..last (0 when none), and checking one.
    int CheckedRadioButton(int firstId, int lastId) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    // Gives the focus to a control and selects its text (after a refused OK).
    void GotoControl(int id);
    // Adds a string to a list box or combo box, in order when the control sorts.
    void AddString(int id, const QString& text);

    // The dialog font for a template: "MS Sans Serif" 8 is the application's font.
    static QFont TemplateFont(const char* name, int pointSize);

protected:
    // Puts a widget of the dialog's own class (a combo box or list that does more) in the place
    // of a template control: the same id, place, size, tab order, label and state. The
    // template's widget is deleted. Returns the replacement, now a child of the dialog.
    QWidget* ReplaceControl(int id, QWidget* replacement);

    // Called once before the dialog first shows. The default exchanges values into the
    // controls. Returns true to leave the focus to the first control.
    virtual bool OnInitDialog();
    // saveAndValidate false: values into the controls; true: read them back. Returning false
    // refuses OK and the dialog stays open.
    virtual bool DoDataExchange(bool saveAndValidate);
    virtual void OnOK();
    virtual void OnCancel();
    // A push button other than OK, Cancel and Help that the command map does not handle.
    virtual void OnButton(int id);
    // F1 or the Help button.
    virtual void OnHelp();

    void accept() override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build(const res::DialogTemplate* tmpl);
    QWidget* MakeControl(const res::ControlTemplate& c, QWidget*& pendingBuddyLabel,
                         QButtonGroup*& radioGroup);
    void ButtonClicked(int id);
    void CentreOverOwner();

    int templateId_ = 0;
    int baseX_ = 6;
    int baseY_ = 13;
    bool initialised_ = false;
    QHash<int, QWidget*> controls_;
    std::span<const res::ControlTemplate> templateControls_;
    std::vector<FitPlace> fitPlaces_; // in template order
    QSize templateSize_;
    QSize fittedSize_; // the template's size grown for the controls' texts
};

// Places a dialog window over the middle of its owner's window (the main window when it has no
// owner), or of the screen while that is not shown.
void CentreWindowOverOwner(QWidget* window);

// Text of any control kind (line edit, text edit, combo box, label, button, list box
// current item), used by the dialogs and the test driver.
QString WidgetText(const QWidget* w);
void SetWidgetText(QWidget* w, const QString& text);
