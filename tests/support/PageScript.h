#pragma once
// Asking a browser pane's page from a test: a script's value, the page's title.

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

} // namespace page_script
