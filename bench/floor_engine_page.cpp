// The floor of an empty start with the browser engine: a bare QWebEngineView showing an empty
// page, made and shown at once, as a program that has the engine up before its window does
// (bench/start_window.sh). Drawing through the shared graphics context; with "software", drawing
// in software without any graphics set-up, as the program does by default.
#include <QApplication>
#include <QQuickWindow>
#include <QWebEngineView>
#include <cstring>

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "software") == 0) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    } else {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    QApplication app(argc, argv);
    QWebEngineView view;
    view.setWindowTitle(QStringLiteral("Floor - Engine page"));
    view.setHtml(QStringLiteral("<html><body></body></html>"));
    view.resize(1000, 700);
    view.show();
    return app.exec();
}
