#pragma once
// The folder chooser: folders only, starting at the top of the user's own files (the home
// folder), nothing chosen at first, the title above the folders.

#include <QString>

class QWidget;

// The chosen folder's host path, of any length; empty when the user cancels.
QString BrowseForFolder(const QString& title, QWidget* owner);
