#pragma once
// The drive combo box of the Pictures page: one "C:\"-style entry per drive letter of the
// drive table, in alphabetical order, bound to the page's combo box control.

#include <QStringList>

class QComboBox;

class CDriveCombo {
public:
    // Binds to the dialog's combo box.
    void Attach(QComboBox* box) { box_ = box; }
    QComboBox* Box() const { return box_; }

    // Fills the box with the drives, "%c:\" each, and selects the entry for C:, or the first
    // entry when there is no C:. Only a combo box on a dialog is filled.
    void FillWithDrives();

    // The entries for the drive table as it is now.
    static QStringList DriveEntries();

private:
    QComboBox* box_ = nullptr;
};
