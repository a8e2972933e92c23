#pragma once
// Asks where a pasted branch goes when the first item of the outline is selected: above it,
// as the new first item, or below it (the default).

#include "Dialog.h"

class CPasteDialog : public Dialog {
    Q_OBJECT
public:
    explicit CPasteDialog(QWidget* parent = nullptr);

    bool below = true; // in: the choice shown; out after OK: the choice made

protected:
    bool DoDataExchange(bool saveAndValidate) override;
    void OnHelp() override;
};
