// How the browser engine draws is chosen from the environment the user started the program
// with, before the application object is made; and whatever was set for this process's window
// system alone is gone again from what a program started from here gets.

#include "EngineSurface.h"

#include <QCoreApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTest>

namespace {

const char kBackend[] = "QT_QUICK_BACKEND";
const char kXcb[] = "QT_XCB_GL_INTEGRATION";
const char kFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// An environment variable as given, or unset when null.
void Set(const char* name, const QByteArray& value) {
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

QByteArray Get(const char* name) {
    return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
}

// What a program started from here finds in its environment under that name, or null.
QByteArray ChildSees(const char* name) {
    QProcess env;
    env.start(QStringLiteral("/usr/bin/env"), {});
    if (!env.waitForFinished(30000))
        return "(env did not finish)";
    const QByteArray prefix = QByteArray(name) + '=';
    for (const QByteArray& line : env.readAllStandardOutput().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

} // namespace

class TestEngineDrawing : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);
        QQuickWindow::setSceneGraphBackend(QString());
    }

    void choosesFromTheUsersEnvironment_data() {
        QTest::addColumn<QByteArray>("backend");
        QTest::addColumn<QByteArray>("xcb");
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<bool>("graphics");
        QTest::addColumn<QByteArray>("xcbWhileStarting");
        QTest::addColumn<QByteArray>("flagsAfter");

        const QByteArray unset;
        QTest::newRow("nothing asked: software, the window system's graphics off")
            << unset << unset << QByteArray("--log-level=3") << false << QByteArray("none")
            << QByteArray("--log-level=3 --disable-gpu");
        QTest::newRow("the user's own window-system graphics are left as they are")
            << unset << QByteArray("xcb_egl") << unset << false << QByteArray("xcb_egl")
            << QByteArray(" --disable-gpu");
        QTest::newRow("software asked for by name")
            << QByteArray("software") << unset << unset << false << QByteArray("none")
            << QByteArray(" --disable-gpu");
        QTest::newRow("the engine already told to leave the graphics processor alone")
            << unset << unset << QByteArray("--disable-gpu") << false << QByteArray("none")
            << QByteArray("--disable-gpu");
        QTest::newRow("a scene graph backend of the user's own: the graphics context")
            << QByteArray("rhi") << unset << QByteArray("--log-level=3") << true << unset
            << QByteArray("--log-level=3");
    }

    void choosesFromTheUsersEnvironment() {
        QFETCH(QByteArray, backend);
        QFETCH(QByteArray, xcb);
        QFETCH(QByteArray, flags);
        QFETCH(bool, graphics);
        QFETCH(QByteArray, xcbWhileStarting);
        QFETCH(QByteArray, flagsAfter);
        Set(kBackend, backend);
        Set(kXcb, xcb);
        Set(kFlags, flags);

        const EngineDrawing drawing = ChooseEngineDrawing();
        QCOMPARE(drawing == EngineDrawing::Graphics, graphics);
        QCOMPARE(ChosenEngineDrawing(), drawing);
        QCOMPARE(Get(kXcb), xcbWhileStarting);
        QCOMPARE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts), graphics);
        QCOMPARE(QQuickWindow::sceneGraphBackend() == QLatin1String("software"), !graphics);

        EngineDrawingSetUp();
        // A program started from here has the window system's graphics as the user gave them.
        QCOMPARE(Get(kXcb), xcb);
        QCOMPARE(ChildSees(kXcb), xcb);
        QCOMPARE(Get(kFlags), flagsAfter);
    }
};

// No application object: the choice is made before there is one.
QTEST_APPLESS_MAIN(TestEngineDrawing)
#include "tst_engine_drawing.moc"
