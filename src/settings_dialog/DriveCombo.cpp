/*
 * Reads the drive table afresh for each fill and builds the entries first, so that the selection
 * follows from the entries the box has received.
 */
#include "DriveCombo.h"

#include "Dialog.h"
#include "Drives.h"

#include <QComboBox>

QStringList CDriveCombo::DriveEntries() {
    QStringList entries;
    const DriveTable table = DriveTable::Current();
    for (const auto& [letter, folder] : table.Drives()) {
        (void)folder;
        const QChar upper = QChar::fromLatin1(letter).toUpper();
        // Keys that are not letters from A to Z get no entry.
        if (upper >= QLatin1Char('A') && upper <= QLatin1Char('Z'))
            entries << QString(upper) + QStringLiteral(":\\");
    }
    return entries;
}

void CDriveCombo::FillWithDrives() {
    if (!box_ || !qobject_cast<Dialog*>(box_->parentWidget()))
        return;
    box_->clear();
    // -1 is Qt's index for no selection and stays if there are no drives.
    int drive = -1;
    for (const QString& entry : DriveEntries()) {
        box_->addItem(entry);
        if (entry.startsWith(QLatin1Char('C')))
            drive = box_->count() - 1;
    }
    if (drive < 0 && box_->count() > 0)
        drive = 0;
    box_->setCurrentIndex(drive);
}
