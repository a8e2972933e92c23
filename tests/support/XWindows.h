#pragma once
// Driving the real program from outside, as a user would: xdotool for keys and windows of the
// X server the test runs in. Shared by the whole-program journeys in tests/e2e.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace e2e {

// Runs xdotool with these arguments; what it printed, trimmed.
inline QString Xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The visible windows whose name matches the pattern, as X window ids.
inline QStringList FindWindows(const QString& namePattern) {
    const QString ids = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--name"), namePattern});
    return ids.isEmpty() ? QStringList() : ids.split(QLatin1Char('\n'));
}

// The first of them, or empty.
inline QString FindWindow(const QString& namePattern) {
    return FindWindows(namePattern).value(0);
}

// The first visible window whose name matches, within the timeout; empty when none came.
inline QString WaitForWindow(const QString& namePattern, int timeoutMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        const QString id = FindWindow(namePattern);
        if (!id.isEmpty())
            return id;
        QThread::msleep(100);
    }
    return {};
}

// True once no visible window's name matches, within the timeout.
inline bool WaitForWindowGone(const QString& namePattern, int timeoutMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (FindWindow(namePattern).isEmpty())
            return true;
        QThread::msleep(100);
    }
    return false;
}

} // namespace e2e
