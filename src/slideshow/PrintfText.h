#pragma once
// The string table's "%s" and "%d" formats filled in order, as the program's messages use
// them. A text put in is never read as a format itself.

#include <QString>
#include <QStringList>

// Each "%s", "%d" or "%u" takes the next argument (numbers come as their text); "%%" is "%".
// A format with more places than arguments leaves the rest empty.
QString PrintfText(const QString& format, const QStringList& args);
// The same with the string of this id.
QString PrintfResString(int id, const QStringList& args);
