#pragma once
// Rename Picture File (template 140): shows the picture file's name and asks for a new one.
// OK refuses a blank or unchanged name and renames the file itself; the dialog closes only
// once the file has its new name. A name taken by another file is refused: nothing is
// replaced.

#include "Dialog.h"

#include <QString>
#include <string>

class CRenameFileDialog : public Dialog {
    Q_OBJECT
public:
    // fullPath: the picture's resolved path in drive form; hostPath: the file it names.
    CRenameFileDialog(std::string fullPath, std::string hostPath, QWidget* parent = nullptr);

    const std::string& Folder() const { return folder_; } // up to and with the last backslash
    // After OK: the new location (folder and new name, in UTF-8) and the file's new host path.
    const std::string& ResultPath() const { return resultPath_; }
    const std::string& ResultHostPath() const { return resultHostPath_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;

private:
    void Refuse(const QString& message);

    std::string fullPath_;
    std::string hostPath_;
    std::string folder_;
    std::string oldName_;
    QString newName_;
    std::string resultPath_;
    std::string resultHostPath_;
};
