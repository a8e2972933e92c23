#include "EngineSurface.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QQuickWidget>
#include <QQuickWindow>

namespace {

// The window system's graphics were switched off for this process here, not by the user.
bool graphicsSwitchedOff = false;

const char kSceneGraphBackend[] = "QT_QUICK_BACKEND";
const char kXcbGraphics[] = "QT_XCB_GL_INTEGRATION";
const char kEngineFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// Drawing in software, the engine still asks for a graphics context as it starts and says it
// found none: expected, so not for the terminal. Every other message goes on as before.
QtMessageHandler passOn = nullptr;

void WithoutGraphicsNotices(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    if (type == QtWarningMsg &&
        (message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL")) ||
         message.trimmed() == QLatin1String("No suitable graphics backend found")))
        return;
    if (passOn)
        passOn(type, context, message);
}

} // namespace

EngineDrawing ChooseEngineDrawing() {
    const QByteArray backend = qgetenv(kSceneGraphBackend);
    if (!backend.isEmpty() && backend != "software") {
        // The engine's pages and the windows share the one graphics context.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return EngineDrawing::Graphics;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (!passOn)
        passOn = qInstallMessageHandler(WithoutGraphicsNotices);
    // Without this the engine still makes a graphics context at start that nothing draws with.
    if (!qEnvironmentVariableIsSet(kXcbGraphics)) {
        qputenv(kXcbGraphics, "none");
        graphicsSwitchedOff = true;
    }
    // Nor does the engine look for a graphics processor it will not draw with.
    const QByteArray flags = qgetenv(kEngineFlags);
    if (!flags.contains("--disable-gpu"))
        qputenv(kEngineFlags, flags + " --disable-gpu");
    return EngineDrawing::Software;
}

EngineDrawing ChosenEngineDrawing() {
    return QQuickWindow::sceneGraphBackend() == QLatin1String("software")
               ? EngineDrawing::Software
               : EngineDrawing::Graphics;
}

void EngineDrawingSetUp() {
    // The window system reads it as the application object is made, and keeps what it read.
    if (graphicsSwitchedOff) {
        qunsetenv(kXcbGraphics);
        graphicsSwitchedOff = false;
    }
}

void PrepareEngineSurface(QWidget* widget) {
    if (ChosenEngineDrawing() == EngineDrawing::Software)
        return;
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid())
        return;
    auto* surface = new QQuickWidget(widget);
    surface->setObjectName(QStringLiteral("engineSurface"));
    surface->hide();
}
