#pragma once
// Asks, before picture items are made, whether they go below the selected item as its children,
// and whether their titles are the files' names rather than their whole paths. The first box
// can be changed only when that is possible (an item is selected and is not an open branch); a
// disabled box still shows, and applies, the stored choice.

#include "Dialog.h"

class CImportPicturesDialog : public Dialog {
    Q_OBJECT
public:
    explicit CImportPicturesDialog(bool allowIndent, QWidget* parent = nullptr);

    int indent = 1; // in: the box's state shown; out after OK: the box's state (0 or 1)
    int fileNameTitles = 0; // "Use file names as titles", the same way
    bool AllowIndent() const { return allowIndent_; }

protected:
    bool DoDataExchange(bool saveAndValidate) override;
    void OnHelp() override;

private:
    bool allowIndent_;
};
