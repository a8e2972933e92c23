#include "BrowseForFolder.h"

#include "Drives.h"
#include "MainWindow.h"

#include <QFileDialog>

QString BrowseForFolder(const QString& title, QWidget* owner) {
    // Qt's own chooser, so it looks the same everywhere and tests can answer it.
    QFileDialog dialog(owner ? owner : AfxGetModalOwner(), title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setDirectory(QString::fromStdString(HomeFolder()));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}
