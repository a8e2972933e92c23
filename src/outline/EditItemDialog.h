#pragma once
// The item editor: the one dialog in which an item's title, picture location and caption are
// typed. Add Above and Add Below open it to add (mode IDS_ADD), Edit to change (IDS_EDIT). It
// holds the three texts by value, as the outline's bytes; the command copies them in before
// and out after, and the dialog never sees the outline.

#include "Dialog.h"

#include <QString>
#include <string>

class CEditItemDialog : public Dialog {
    Q_OBJECT
public:
    // mode is the string id of the caption: ids::IDS_ADD or ids::IDS_EDIT.
    explicit CEditItemDialog(int mode, QWidget* parent = nullptr);

    int Mode() const { return mode_; }

    // In before DoModal, out after OK. A title or caption whose text the user left as it was
    // keeps its bytes; the picture location is read back only when its field was changed
    // (typed into or filled by Browse), so a stored program-folder form survives.
    std::string title;
    std::string caption;
    std::string location;

    // The picture field's location for a stored one: the program-folder form resolved to
    // the program's folder, every other location as it is. The field shows it as a person
    // reads it (a local file as its host path) and OK stores what was typed in drive form.
    static std::string ShownLocation(const std::string& location);
    // The example lines under the picture field: a file in the user's home folder, and a
    // web address.
    static QString ExampleText();

protected:
    bool DoDataExchange(bool saveAndValidate) override;
    void OnButton(int id) override;
    void OnHelp() override;

private:
    void OnBrowse();

    int mode_;
    bool filling_ = false;
    bool pictureModified_ = false;
    QString shownTitle_;
    QString shownCaption_;
    QString shownPicture_;
};
