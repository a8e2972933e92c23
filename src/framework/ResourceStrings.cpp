/*
 * Fetches UTF-8 resource strings by id and cuts command prompts at their first newline.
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
    // Without a newline the whole prompt is status text.
    return nl < 0 ? prompt : prompt.left(nl);
}

QString PromptTipText(int commandId) {
    const QString prompt = LoadResString(commandId);
    const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
    // For "Open\nOpen file" nl is 4, so the tip starts at 5.
    return nl < 0 ? QString() : prompt.mid(nl + 1);
}
