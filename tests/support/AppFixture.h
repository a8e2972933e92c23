#pragma once
// Starts the real application (frame, panes, browser engine) inside a test, with the sandbox's
// own settings store, and fills or reads its outline.

#include "AlbumoraApp.h"
#include "AlbumoraDoc.h"
#include "AlbumoraHtmlView.h"
#include "Archive.h"
#include "MainFrame.h"
#include "ModalDriver.h"
#include "OutlineFile.h"
#include "PageScript.h"
#include "ProfileStore.h"
#include "Settings.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

namespace fixture {

inline OutlineTree& Tree() { return CAlbumoraApp::Instance()->Document()->Tree(); }

// Adds a top-level item with a record, as the item editor would.
inline HTREEITEM AddItem(const std::string& title, const std::string& caption = {},
                         const std::string& location = {}, HTREEITEM parent = TVI_NONE) {
    HTREEITEM h = Tree().InsertItem(title, parent, TVI_LAST);
    Tree().SetItemData(h, std::make_unique<CItemData>(caption, location));
    return h;
}

// The bytes the outline would be saved as.
inline QByteArray OutlineBytes() {
    std::string bytes;
    ArchiveWriter w(bytes);
    WriteOutline(Tree(), w);
    w.Flush();
    return QByteArray::fromStdString(bytes);
}

inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Writes a value to the store that the application will open.
inline ProfileStore& Store() {
    static ProfileStore store(ProfileStore::DefaultPath("Korvanel"));
    return store;
}

// The messages shown since the log was last cleared.
inline QStringList Messages() {
    QStringList texts;
    for (const ModalRecord& r : ModalDriver::Log())
        texts << (r.kind == QLatin1String("message") ? r.text : r.kind + QLatin1Char(':') + r.title);
    return texts;
}

// The browser engine finishes setting up a pane asynchronously; a pane destroyed before that
// takes the engine down with it, so tests wait until its page answers.
inline void WaitForPicturePane(CAlbumoraApp* app) {
    QVERIFY(page_script::Js(app->Frame()->PicturePane(), QStringLiteral("1"),
                            QWebEngineScript::MainWorld, 20000)
                .isValid());
}

// Counts the program's idle passes while it lives: the timeouts of its repeating idle timer (a
// timer of its own, every 250 ms), seen on their way through the application. A check that the
// idle pass changed nothing holds once a pass has run.
class IdlePasses : public QObject {
public:
    IdlePasses() { QCoreApplication::instance()->installEventFilter(this); }
    ~IdlePasses() override { QCoreApplication::instance()->removeEventFilter(this); }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer)
            if (auto* timer = qobject_cast<QTimer*>(watched);
                timer && !timer->parent() && !timer->isSingleShot() && timer->interval() == 250)
                ++count_;
        return false;
    }

private:
    int count_ = 0;
};

inline std::unique_ptr<CAlbumoraApp> StartApp(const QStringList& args = {}) {
    auto app = std::make_unique<CAlbumoraApp>();
    if (!app->InitInstance(args))
        return {};
    app->Frame()->show();
    WaitForPicturePane(app.get());
    QApplication::setActiveWindow(app->Frame());
    return app;
}

inline void StopApp(std::unique_ptr<CAlbumoraApp>& app) {
    if (!app)
        return;
    app->Document()->SetModifiedFlag(false);
    app->ExitInstance();
    app.reset();
    QCoreApplication::processEvents();
}

} // namespace fixture
