#pragma once
// Asks where a dragged branch goes when it is dropped on the first item of the outline: above
// it, as the new first item, or below it (the default).

#include "Dialog.h"

class CDropDialog : public Dialog {
    Q_OBJECT
public:
    explicit CDropDialog(QWidget* parent = nullptr);

    bool below = true; // in: the choice shown; out after OK: the choice made

protected:
    bool DoDataExchange(bool saveAndValidate) override;
    void OnHelp() override;
};
