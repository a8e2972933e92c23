#pragma once
// Driving the real program from outside, as a user would: xdotool for keys and windows of the
// X server the test runs in. Shared by the whole-program journeys in tests/e2e.
//
// Every wait here is on something the test can see (a window, its name, which window is
// active, a file), never a fixed time: keys go to a window only once it is the active one, so
// none is lost to a window that has not yet taken the keyboard, however slow the machine.

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

namespace e2e {

// How long a journey waits for what a user would see come.
constexpr int kWaitMs = 30000;

// Runs xdotool with these arguments; what it printed, trimmed.
inline QString Xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// True once done() holds, within the timeout; this process's own events go on meanwhile.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    return QTest::qWaitFor(done, timeoutMs);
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

// The pattern that matches exactly this window name.
inline QString Exact(const QString& name) {
    return QLatin1Char('^') + QRegularExpression::escape(name) + QLatin1Char('$');
}

// The first visible window whose name matches, within the timeout; empty when none came.
inline QString WaitForWindow(const QString& namePattern, int timeoutMs = kWaitMs) {
    QString id;
    WaitUntil([&] { return !(id = FindWindow(namePattern)).isEmpty(); }, timeoutMs);
    return id;
}

// Where the window is on the screen, as the window manager has placed it.
inline QRect WindowGeometry(const QString& window) {
    const QString out =
        Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    QRect r;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QStringList kv = line.split(QLatin1Char('='));
        if (kv.size() != 2)
            continue;
        const int v = kv[1].toInt();
        if (kv[0] == QLatin1String("X"))
            r.moveLeft(v);
        else if (kv[0] == QLatin1String("Y"))
            r.moveTop(v);
        else if (kv[0] == QLatin1String("WIDTH"))
            r.setWidth(v);
        else if (kv[0] == QLatin1String("HEIGHT"))
            r.setHeight(v);
    }
    return r;
}

// The first visible window whose name matches and whose place passes the test (windows that
// share a title, such as a chooser and the dialog after it), within the timeout; or empty.
inline QString WaitForWindowThat(const QString& namePattern,
                                 const std::function<bool(const QRect&)>& fits,
                                 int timeoutMs = kWaitMs) {
    QString found;
    WaitUntil(
        [&] {
            for (const QString& id : FindWindows(namePattern))
                if (fits(WindowGeometry(id))) {
                    found = id;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

// True once no visible window's name matches, within the timeout.
inline bool WaitForWindowGone(const QString& namePattern, int timeoutMs = kWaitMs) {
    return WaitUntil([&] { return FindWindow(namePattern).isEmpty(); }, timeoutMs);
}

// True once this window (by id) is no longer shown, within the timeout.
inline bool WaitForWindowIdGone(const QString& window, int timeoutMs = kWaitMs) {
    return WaitUntil([&] { return !FindWindows(QStringLiteral(".")).contains(window); },
                     timeoutMs);
}

// The window that has the keyboard (the window manager's active window), or empty.
inline QString ActiveWindow() {
    return Xdotool({QStringLiteral("getactivewindow")});
}

inline QString WindowName(const QString& window) {
    return Xdotool({QStringLiteral("getwindowname"), window});
}

// True once the active window is one of this name, within the timeout.
inline bool WaitForActiveName(const QString& name, int timeoutMs = kWaitMs) {
    return WaitUntil([&] { return WindowName(ActiveWindow()) == name; }, timeoutMs);
}

// The window that holds the X server's keyboard focus, or empty. The window manager makes a
// window active first and the program then takes the focus itself: only from then on do keys
// reach it.
inline QString FocusWindow() {
    return Xdotool({QStringLiteral("getwindowfocus")});
}

// True when the window is the active one and has the keyboard.
inline bool HasKeyboard(const QString& window) {
    return ActiveWindow() == window && FocusWindow() == window;
}

// Makes the window the active one and waits until it has the keyboard; asks again now and
// then, as the window manager may still be busy with a window that has just been mapped (and
// an active window may still wait for the focus). Says what had the keyboard when it fails.
inline bool Activate(const QString& window, int timeoutMs = kWaitMs) {
    if (window.isEmpty())
        return false;
    if (HasKeyboard(window))
        return true;
    const auto ask = [&window] {
        if (ActiveWindow() != window)
            Xdotool({QStringLiteral("windowactivate"), window});
        else
            Xdotool({QStringLiteral("windowfocus"), window});
    };
    QElapsedTimer asked;
    asked.start();
    ask();
    const bool got = WaitUntil(
        [&] {
            if (HasKeyboard(window))
                return true;
            if (asked.elapsed() > 2000) {
                ask();
                asked.restart();
            }
            return false;
        },
        timeoutMs);
    if (!got) {
        const QString active = ActiveWindow(), focus = FocusWindow();
        qWarning("window %s (%s) did not get the keyboard: active %s (%s), focus %s (%s)",
                 qPrintable(window), qPrintable(WindowName(window)), qPrintable(active),
                 qPrintable(WindowName(active)), qPrintable(focus), qPrintable(WindowName(focus)));
    }
    return got;
}

// Presses keys (xdotool's names; several, separated by spaces, go one after the other) in
// the window, once it has the keyboard. The program handles them in order, so keys that stay
// in one window need no wait between them; false when the window did not get the keyboard.
inline bool Keys(const QString& window, const QString& keys) {
    if (!Activate(window))
        return false;
    for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
    return true;
}

// Picks a radio button by its mnemonic (such as "alt+a") in the window. The toolkit answers a
// mnemonic with an animated click that lands a moment later, after keys that may already have
// closed the dialog; Space then clicks the button the mnemonic has just given the focus, at
// once, so the keys that follow see the choice made.
inline bool PickRadioButton(const QString& window, const QString& mnemonic) {
    return Keys(window, mnemonic + QStringLiteral(" space"));
}

// Types text into the window, once it has the keyboard.
inline bool Type(const QString& window, const QString& text) {
    if (!Activate(window))
        return false;
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
    return true;
}

// Answers a file chooser with a full path, typed into its name field, and Enter; true once
// the chooser has closed. The field's completion list may still be open at the first Enter
// and take it: a chooser still open well after it is given Enter once more.
inline bool ChooseFile(const QString& chooser, const QString& path) {
    if (!Keys(chooser, QStringLiteral("ctrl+a")) || !Type(chooser, path))
        return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Keys(chooser, QStringLiteral("Return")))
            return false;
        if (WaitForWindowIdGone(chooser, 10000))
            return true;
    }
    return WaitForWindowIdGone(chooser);
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True once the file holds something (size < 0) or exactly size bytes, within the timeout.
inline bool WaitForFile(const QString& path, qint64 size = -1, int timeoutMs = kWaitMs) {
    return WaitUntil(
        [&] {
            const qint64 now = QFileInfo(path).size();
            return size < 0 ? now > 0 : now == size;
        },
        timeoutMs);
}

// True once the file holds exactly these bytes, within the timeout.
inline bool WaitForFileBytes(const QString& path, const QByteArray& bytes,
                             int timeoutMs = kWaitMs) {
    return WaitUntil([&] { return ReadFile(path) == bytes; }, timeoutMs);
}

} // namespace e2e
