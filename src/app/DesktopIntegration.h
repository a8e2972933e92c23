#pragma once
// Makes the desktop know .abm files as Albumora documents: a desktop entry, a MIME type and
// the program's icon in the user's data folder. Run at every start; a file is rewritten only
// when its content changes.

#include <QString>

// Returns true when anything had to be written.
bool RegisterDocumentType();

// The data folder used ($XDG_DATA_HOME, default ~/.local/share).
QString UserDataFolder();
