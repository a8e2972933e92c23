/*
 * Fills message formats in a single pass over the format, so percent signs inside an argument are
 * copied as plain text.
 */
#include "PrintfText.h"

#include "ResourceStrings.h"

QString PrintfText(const QString& format, const QStringList& args) {
    QString out;
    out.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A percent sign ending the format has no letter after it and is copied.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar kind = format[i + 1];
        if (kind == QLatin1Char('%')) {
            out += kind;
            ++i;
        } else if (kind == QLatin1Char('s') || kind == QLatin1Char('d') ||
                   kind == QLatin1Char('u')) {
            if (next < args.size())
                out += args[next];
            // Counts even when arguments have run out: "%s/%d" with only "3" gives "3/".
            ++next;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString PrintfResString(int id, const QStringList& args) {
    return PrintfText(LoadResString(id), args);
}
