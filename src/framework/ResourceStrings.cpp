/*
 * Looks texts up by id, decodes them from UTF-8, and either splits them at the first line break or
 * fills their places in one left-to-right pass.
 */
#include "ResourceStrings.h"

#include "Resources.h"

QString LoadResString(int id) {
    const char* text = res::String(id);
    return text ? QString::fromUtf8(text) : QString();
}

QString PromptStatusText(int commandId) {
    const QString prompt = LoadResString(commandId);
    const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
    return nl < 0 ? prompt : prompt.left(nl);
}

QString PromptTipText(int commandId) {
    const QString prompt = LoadResString(commandId);
    const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
    // Without a line break the tip is empty and PromptStatusText returns the whole text; later
    // breaks stay in the tip.
    return nl < 0 ? QString() : prompt.mid(nl + 1);
}

QString FormatText(const QString& format, const QStringList& values) {
    QString out;
    out.reserve(format.size());
    qsizetype next = 0;
    const auto value = [&values](qsizetype index) {
        return index < values.size() ? values.at(index) : QString();
    };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar kind = format[i + 1];
        if (kind == QLatin1Char('%')) {
            out += kind;
        } else if (kind == QLatin1Char('s') || kind == QLatin1Char('d') ||
                   kind == QLatin1Char('u')) {
            out += value(next++);
        } else if (kind >= QLatin1Char('1') && kind <= QLatin1Char('9')) {
            // One digit is read and next stays put: with values a and b, "%2%s" gives "ba" and
            // "%12" gives "a2".
            out += value(kind.unicode() - u'1');
        } else {
            // A lone "%" is text.
            out += c;
            // Skips the extra step below, so the character after the "%" is still handled in its
            // own turn.
            continue;
        }
        ++i;
    }
    return out;
}

QString FormatResString(int id, const QStringList& values) {
    return FormatText(LoadResString(id), values);
}
