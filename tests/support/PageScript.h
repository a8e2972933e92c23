#pragma once
// Asking a browser pane's page from a test: a script's value, the page's title, and a wait
// until what the page had begun has had its turn.

#include "EventWaits.h"

#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>

namespace page_script {

// The value of a script run in the page (in the given world: the application world also runs
// where the page's own script is off, and sees the same document); an invalid value when no
// answer came within the timeout.
inline QVariant Js(QWebEngineView* view, const QString& code,
                   quint32 world = QWebEngineScript::MainWorld, int timeoutMs = 30000) {
    // The answer may come after the wait gave up: it then has somewhere to go.
    struct Answer {
        QVariant value;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    view->page()->runJavaScript(code, world, [answer](const QVariant& v) {
        answer->value = v;
        answer->done = true;
    });
    if (!QTest::qWaitFor([&] { return answer->done; }, timeoutMs))
        return {};
    return answer->value;
}

inline QVariant Js(QWebEngineView& view, const QString& code,
                   quint32 world = QWebEngineScript::MainWorld, int timeoutMs = 30000) {
    return Js(&view, code, world, timeoutMs);
}

// The page's title, or "<no answer>".
inline QString Title(QWebEngineView* view) {
    const QVariant title = Js(view, QStringLiteral("document.title"), QWebEngineScript::MainWorld,
                              10000);
    return title.isValid() ? title.toString() : QStringLiteral("<no answer>");
}

// True once the page's title is this one, within the timeout.
inline bool WaitForTitle(QWebEngineView* view, const QString& title, int timeoutMs = 15000) {
    return QTest::qWaitFor([&] { return Title(view) == title; }, timeoutMs);
}

// For checks that a page did nothing more: true once the page has drawn three frames since the
// call (what was due in it meanwhile, such as a refresh, has run: the engine runs due tasks
// between frames), the engine has no load under way, and what the engine told this process
// meanwhile has been handled. False when the page went away (it was replaced) or did not
// answer within the timeout. Frames are drawn also where the page's own script is off.
inline bool Settle(QWebEngineView* view, quint32 world = QWebEngineScript::MainWorld,
                   int timeoutMs = 30000) {
    static int rounds = 0;
    const QString flag = QStringLiteral("window.settled%1").arg(++rounds);
    const QString start =
        flag + QStringLiteral(" = false; (function frames(n) {"
                              " requestAnimationFrame(function () {"
                              " if (n > 1) frames(n - 1); else %1 = true; }); })(3);"
                              " true")
                   .arg(flag);
    if (!Js(view, start, world, timeoutMs).toBool())
        return false;
    if (!QTest::qWaitFor([&] { return Js(view, flag + " === true", world, timeoutMs).toBool(); },
                         timeoutMs))
        return false;
    if (!QTest::qWaitFor([&] { return !view->page()->isLoading(); }, timeoutMs))
        return false;
    return fixture::RunQueued(timeoutMs);
}

inline bool Settle(QWebEngineView& view, quint32 world = QWebEngineScript::MainWorld,
                   int timeoutMs = 30000) {
    return Settle(&view, world, timeoutMs);
}

} // namespace page_script
