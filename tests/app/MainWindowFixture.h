#pragma once
// What the tests of the real main window share: the application started once for the test
// case, its frame and panes, a fresh album holding an outline written in notation, the focus in
// one pane and keys pressed where the focus is. A test class derives from QObject and this.

#include "../document/OutlineNotation.h"
#include "AlbumoraTreeView.h"
#include "AppFixture.h"
#include "Ids.h"
#include "PaneSplitter.h"

#include <QKeySequence>

namespace fixture {

class MainWindowFixture {
protected:
    std::unique_ptr<CAlbumoraApp> app;
    CMainFrame* frame() { return app->Frame(); }
    CAlbumoraTreeView* outline() { return frame()->OutlinePane(); }
    HTREEITEM Item(const char* label) { return notation::Find(Tree(), label); }

    // Starts the application with its window active; for initTestCase.
    void Open() {
        app = StartApp();
        QVERIFY(app);
        QVERIFY(QTest::qWaitForWindowActive(frame(), 30000));
    }
    void Close() { StopApp(app); }
    // Every answer given was asked for, and nothing was shown without one; for cleanup.
    static void NoModalLeft() {
        QCOMPARE(ModalDriver::PendingAnswers(), 0);
        QCOMPARE(ModalDriver::UnexpectedCount(), 0);
    }

    // A fresh album holding outline, as if just opened.
    void Start(const QString& outline) {
        app->Document()->SetModifiedFlag(false);
        QVERIFY(frame()->RunCommand(ids::ID_FILE_NEW));
        notation::Build(Tree(), outline);
        app->Document()->SetModifiedFlag(false);
    }
    void Focus(bool picture) {
        frame()->activateWindow();
        QWidget* pane = picture ? static_cast<QWidget*>(frame()->PicturePane())
                                : static_cast<QWidget*>(outline());
        pane->setFocus();
        QTRY_VERIFY(frame()->Splitter()->FocusInPane(picture ? 1 : 0));
    }
    // The first key of the sequence (such as "Ctrl+Z"), pressed in the widget with the focus.
    static void Key(const QString& keys) {
        const QKeyCombination key = QKeySequence(keys)[0];
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    }
};

} // namespace fixture
