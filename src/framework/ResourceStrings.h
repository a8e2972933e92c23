#pragma once
// Strings of the resource table as QString, the two halves of a command's prompt, and the
// table's messages filled with values.

#include <QString>
#include <QStringList>

// The string with this id; empty when the table has none.
QString LoadResString(int id);
// A command's prompt "status text\ntooltip": the status-bar part and the tooltip part.
QString PromptStatusText(int commandId);
QString PromptTipText(int commandId);

// A message of the table with its places filled. "%s", "%d" and "%u" take the next value in
// order (numbers come as their text); "%1" to "%9" take that value, as often as they stand;
// "%%" is "%". A place with no value is left empty, and a value is never read as a format.
QString FormatText(const QString& format, const QStringList& values);
// The same with the string of this id.
QString FormatResString(int id, const QStringList& values);
