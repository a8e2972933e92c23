// The floor of an empty start with the browser engine: a bare QWebEngineView showing an empty
// page, made and shown at once, as a program that has the engine up before its window does
// (bench/start_window.sh).
#include <QApplication>
#include <QWebEngineView>

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.setWindowTitle(QStringLiteral("Floor - Engine page"));
    view.setHtml(QStringLiteral("<html><body></body></html>"));
    view.resize(1000, 700);
    view.show();
    return app.exec();
}
